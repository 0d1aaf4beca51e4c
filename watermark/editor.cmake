# The watermark editor and its font panel, opened by the Layout/Watermark panel and the
# fax cover sheet dialog.
pkg_check_modules(WED_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_library(ombrel_watermark_editor STATIC
  ${CMAKE_CURRENT_LIST_DIR}/watermark_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_panel.cpp
)
target_include_directories(ombrel_watermark_editor PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_watermark_editor PUBLIC ombrel_watermark_render ombrel_colorswatch
                      ombrel_spincontrol ombrel_inputlimit ombrel_viewutils ombrel_settingmaps
                      ombrel_toolkit ombrel_cf
                      ombrel_graphics PRIVATE PkgConfig::WED_FONTCONFIG)

ombrel_bundle_libraries(ombrelfeatures ombrel_watermark_editor)
