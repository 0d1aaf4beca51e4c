# The watermark editor and its font panel on the shipped bundle, played by a scripted user.
ombrel_test(watermark_editor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/watermark_editor_test.cpp
  LIBS ombrel_watermark_editor)
target_include_directories(watermark_editor_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
add_dependencies(watermark_editor_test ombrelfeatures_resources)
