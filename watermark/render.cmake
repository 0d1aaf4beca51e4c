# Drawing watermarks into preview documents, and the buffer the documents pass through.
pkg_check_modules(WM_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(WM_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_library(ombrel_watermark_render STATIC ${CMAKE_CURRENT_LIST_DIR}/watermark_render.cpp)
target_include_directories(ombrel_watermark_render PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_watermark_render PUBLIC ombrel_watermark_store ombrel_graphics
                      PRIVATE PkgConfig::WM_PANGOCAIRO PkgConfig::WM_FONTCONFIG)
