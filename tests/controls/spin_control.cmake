ombrel_test(spin_control_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/spin_control_test.cpp
  LIBS ombrel_spincontrol)
target_include_directories(spin_control_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
