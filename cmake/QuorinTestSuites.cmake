# Run at build time after a test program is linked: lists its test suites and
# writes a ctest file with one entry per suite (--gtest_filter=Suite.*), so
# ctest runs the suites of one program side by side and a new suite gets its
# entry without anyone listing it. Suites whose every test is disabled (the
# child tests that concurrency tests start as processes of their own) get
# none. Each suite keeps its own database (the suite fixture makes it), so
# entries share nothing but the cluster. TIMEOUT is each entry's timeout in
# seconds before the run's wait scale (cmake/QuorinTestTimeouts.cmake).
#   cmake -D EXE=<program> -D NAME=<entry prefix> -D OUT=<file> -D SOURCE_DIR=<tree> -D TIMEOUT=<s> -P QuorinTestSuites.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}): ${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
set(enabled FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    if(suite AND enabled)
      list(APPEND suites "${suite}")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(enabled FALSE)
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      set(enabled TRUE)
    endif()
  endif()
endforeach()
if(suite AND enabled)
  list(APPEND suites "${suite}")
endif()
set(content "include([=[${SOURCE_DIR}/cmake/QuorinTestTimeouts.cmake]=])\nquorin_scaled_timeout(_quorin_timeout ${TIMEOUT})\n")
foreach(s IN LISTS suites)
  string(APPEND content "add_test([=[${NAME}.${s}]=] [=[${EXE}]=] --gtest_brief=1 [=[--gtest_filter=${s}.*]=])\n")
  string(APPEND content "set_tests_properties([=[${NAME}.${s}]=] PROPERTIES ENVIRONMENT [=[QT_QPA_PLATFORM=offscreen;QUORIN_SOURCE_DIR=${SOURCE_DIR}]=] TIMEOUT \${_quorin_timeout} LABELS ${NAME})\n")
endforeach()
# Rewritten only when it changes, so an unchanged program leaves ctest's view alone.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()
