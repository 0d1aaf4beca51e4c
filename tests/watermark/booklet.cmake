# The booklet dialog on the shipped bundle and the sample printers.
ombrel_test(booklet_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/booklet_dialog_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
  LIBS ombrel_booklet ombrel_pluginframe ombrel_pictures)
target_include_directories(booklet_dialog_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit
                                                       ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(booklet_dialog_test ombrelfeatures_resources)
