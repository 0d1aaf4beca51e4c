# The cover sheet setup dialog on the shipped bundle's layouts and strings, played by a
# scripted user, with the picture library in a folder of each test's own.
ombrel_test(cover_sheet_dialog_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_dialog_test.cpp
            LIBS ombrel_faxsetup ombrel_toolkit ombrel_graphics)
target_include_directories(cover_sheet_dialog_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit
                                                           ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(cover_sheet_dialog_test ombrelfeatures_resources)

# examples/fax-cover-sheet.txt played by pdehost with the shipped bundle, its cover page
# read back through poppler's text layout from the preview documents pdehost writes.
pkg_check_modules(COVER_EXAMPLE_POPPLER REQUIRED IMPORTED_TARGET poppler-glib)
ombrel_test(cover_sheet_dialog_example_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_dialog_example_test.cpp
  LIBS ombrel_print ombrel_cf PkgConfig::COVER_EXAMPLE_POPPLER)
target_include_directories(cover_sheet_dialog_example_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(cover_sheet_dialog_example_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(cover_sheet_dialog_example_test pdehost ombrelfeatures)
