ombrel_test(input_limit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_limit_test.cpp
  LIBS ombrel_inputlimit)
target_include_directories(input_limit_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
