# Picture files decoded through gdk-pixbuf.
pkg_check_modules(GDKPIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
target_sources(ombrel_graphics PRIVATE ${CMAKE_CURRENT_LIST_DIR}/image.cpp)
target_link_libraries(ombrel_graphics PRIVATE PkgConfig::GDKPIXBUF)
