# zelny_add_test(NAME LABEL unit|gui|integration SOURCES ... [LIBS ...])
# One GoogleTest executable per call, registered with ctest under its label.
function(zelny_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(NOT WIN32)
    # On Windows the tests stay beside the programs, as one folder to copy.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Test code is built without optimisation: it halves its build time and
  # keeps it easy to step through; the code under test keeps its flags.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE zelny_core zelny_test_support ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELNY_BIN=${CMAKE_BINARY_DIR}/bin;ZELNY_SOURCE=${CMAKE_SOURCE_DIR}"
    TIMEOUT 300)
  if(T_LABEL STREQUAL "integration")
    # The long ones, waiting on lines, start first when tests run in parallel.
    set_tests_properties(${name} PROPERTIES COST 100)
  endif()
endfunction()
