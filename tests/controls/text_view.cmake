ombrel_test(text_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_view_test.cpp
  LIBS ombrel_textview)
target_include_directories(text_view_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
