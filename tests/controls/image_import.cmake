pkg_check_modules(GDKPIXBUF_TEST REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
ombrel_test(image_import_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_import_test.cpp
            LIBS ombrel_imageimport ombrel_pictures PkgConfig::GDKPIXBUF_TEST)
add_dependencies(image_import_test ombrelfeatures_resources)
