# The cover page read back through poppler's text layout and pixels; the text cases need
# the DejaVu fonts of scripts/install-deps.
pkg_check_modules(COVER_TEST_POPPLER REQUIRED IMPORTED_TARGET poppler-glib)
ombrel_test(cover_sheet_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_render_test.cpp
  LIBS ombrel_fax_cover PkgConfig::COVER_TEST_POPPLER)
ombrel_test(cover_sheet_options_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_options_test.cpp
  LIBS ombrel_fax_cover)
ombrel_test(cover_sheet_library_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_library_test.cpp
  LIBS ombrel_fax_cover)
# The administrators' tool is run on the library end to end.
add_dependencies(cover_sheet_library_test ombrel-watermarks)
