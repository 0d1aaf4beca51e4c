# The Layout/Watermark panel of the shipped bundle through its entry point, with a store
# of each test's own; the store edits of its menu; the fonts it finds and takes apart;
# the preview documents read back through poppler.
ombrel_test(layout_watermark_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_watermark_panel_test.cpp
  LIBS ombrel_host ombrel_booklet ombrel_watermark_list ombrel_watermark_store ombrel_installedoptions
       ombrel_ppd ombrel_toolkit ombrel_graphics ombrel_print)
target_include_directories(layout_watermark_panel_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(layout_watermark_panel_test ombrelfeatures)
