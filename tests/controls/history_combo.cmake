ombrel_test(history_combo_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_combo_test.cpp
  LIBS ombrel_historycombo)
target_include_directories(history_combo_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit
                                                      ${PROJECT_SOURCE_DIR}/tests/cf)
