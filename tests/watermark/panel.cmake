# The Layout/Watermark panel of the shipped bundle through its entry point, with a store
# of each test's own; the store edits of its menu; the fonts it finds and takes apart;
# the preview documents read back through poppler.
ombrel_test(layout_watermark_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_watermark_panel_test.cpp
  LIBS ombrel_host ombrel_booklet ombrel_watermark_list ombrel_watermark_store ombrel_installedoptions
       ombrel_ppd ombrel_toolkit ombrel_graphics ombrel_print)
target_include_directories(layout_watermark_panel_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(layout_watermark_panel_test ombrelfeatures)

ombrel_test(watermark_list_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/watermark_list_test.cpp
            LIBS ombrel_watermark_list)
target_include_directories(watermark_list_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)

ombrel_test(watermark_font_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/watermark_font_test.cpp
            LIBS ombrel_watermark_font ombrel_type42)

ombrel_test(preview_document_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview_document_test.cpp
            LIBS ombrel_watermark_render ombrel_graphics)
target_include_directories(preview_document_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
