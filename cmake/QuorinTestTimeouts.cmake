# Read by ctest itself (the test entries include it), not at configure time:
# a test's timeout is its base in seconds times the tests' wait scale
# QUORIN_TEST_WAIT_SCALE as the run sets it (a positive number, 1 when unset),
# the factor the tests' own waits grow by (tests/support/testwait.h). The
# bases are set for a machine loaded several times over; a timeout only ends
# a test that hangs.
#   quorin_scaled_timeout(<var> <base seconds>)
function(quorin_scaled_timeout out base)
  set(scale "$ENV{QUORIN_TEST_WAIT_SCALE}")
  # Thousandths: the script arithmetic knows integers only.
  set(milli 1000)
  if(scale MATCHES "^([0-9]+)([.]([0-9]*))?$")
    set(whole "${CMAKE_MATCH_1}")
    string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 part)
    math(EXPR milli "${whole} * 1000 + 1${part} - 1000")
    if(milli LESS 1)
      set(milli 1000)
    endif()
  endif()
  math(EXPR seconds "(${base} * ${milli} + 999) / 1000")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
