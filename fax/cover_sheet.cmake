# Fax cover sheets: the page drawn for the fax and its previews, the cover-sheet entries
# of the fax options, and the library of cover-sheet pictures.
pkg_check_modules(COVER_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
add_library(ombrel_fax_cover STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_render.cpp
)
target_include_directories(ombrel_fax_cover PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_fax_cover PUBLIC ombrel_fax ombrel_watermark_render
                      ombrel_watermark_list ombrel_toolkit
                      PRIVATE PkgConfig::COVER_PANGOCAIRO)

ombrel_bundle_libraries(ombrelfeatures ombrel_fax_cover)
