# Files named APART (by file name) are compiled on their own, outside the
# batches of a unity build: they define helpers under the same names as files
# beside them.
function(quorin_unity_apart)
  foreach(f ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# One library per subsystem folder: every .cpp of the folder goes in, so adding a
# window or module is adding its files, not editing a list.
function(quorin_library name)
  cmake_parse_arguments(QL "" "" "DEPS;APART" ${ARGN})
  quorin_unity_apart(${QL_APART})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB _qrc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${_src} ${_hdr} ${_qrc})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${QL_DEPS})
  # The platform library compiles the shared header set; every other library
  # reuses it (they all build with the platform's Qt flags).
  if(name STREQUAL "platform")
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/Precompiled.h)
  else()
    target_precompile_headers(${name} REUSE_FROM platform)
  endif()
endfunction()

# Test executables: one per folder under tests/, every .cpp in it. ctest gets
# one entry per test suite of the program (found by listing the program's
# tests after each link, cmake/QuorinTestSuites.cmake), named
# "<folder>.<Suite>" and labelled with the folder, so the suites of a long
# program run in parallel and `ctest -R desk` or `-L desk` still picks the
# folder's.
function(quorin_test name)
  cmake_parse_arguments(QT "" "" "DEPS;APART" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _src)
    return()
  endif()
  list(TRANSFORM QT_APART PREPEND ${name}/)
  quorin_unity_apart(${QT_APART})
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE testsupport ${QT_DEPS})
  target_precompile_headers(test_${name} REUSE_FROM testsupport)
  set(_suites ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake)
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:test_${name}> -D NAME=${name} -D OUT=${_suites}
            -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D TIMEOUT=600 -P ${PROJECT_SOURCE_DIR}/cmake/QuorinTestSuites.cmake
    BYPRODUCTS ${_suites}
    VERBATIM)
  # Before the first build there is no list yet: one entry says so.
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  file(WRITE ${_include}
    "if(EXISTS [=[${_suites}]=])\n  include([=[${_suites}]=])\nelse()\n"
    "  add_test([=[${name}.NOT_BUILT]=] [=[${name}.NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
