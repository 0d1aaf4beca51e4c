# PDF documents read back for display, through poppler's cairo renderer.
pkg_check_modules(POPPLERGLIB REQUIRED IMPORTED_TARGET poppler-glib)
target_sources(ombrel_graphics PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pdf_document.cpp)
target_link_libraries(ombrel_graphics PRIVATE PkgConfig::POPPLERGLIB)
