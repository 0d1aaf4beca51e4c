# The Layout/Watermark panel with the store edits of its menu and the font programs it
# stores. Linked whole into the features bundle, so the shell finds its entry point by
# name.
add_library(ombrel_watermark_font STATIC ${CMAKE_CURRENT_LIST_DIR}/watermark_font.cpp)
target_include_directories(ombrel_watermark_font PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_watermark_font PUBLIC ombrel_cf PRIVATE PkgConfig::WM_FONTCONFIG)

add_library(ombrel_watermark_list STATIC ${CMAKE_CURRENT_LIST_DIR}/watermark_list.cpp)
target_include_directories(ombrel_watermark_list PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_watermark_list PUBLIC ombrel_watermark_store ombrel_cf)

add_library(ombrel_watermark_panel STATIC ${CMAKE_CURRENT_LIST_DIR}/layout_watermark_panel.cpp)
target_include_directories(ombrel_watermark_panel PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_watermark_panel PUBLIC ombrel_panelshell ombrel_pluginframe
  ombrel_booklet ombrel_watermark_editor ombrel_watermark_render ombrel_watermark_list ombrel_watermark_font
  ombrel_watermark_store ombrel_type42 ombrel_covers ombrel_stock ombrel_imageimport
  ombrel_viewutils ombrel_ticketaccess ombrel_settingmaps ombrel_installedoptions ombrel_ppd
  ombrel_toolkit ombrel_graphics ombrel_print ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_watermark_panel ombrel_watermark_render
  ombrel_watermark_list ombrel_watermark_font ombrel_watermark_store ombrel_type42)
