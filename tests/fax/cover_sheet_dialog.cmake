# The cover sheet setup dialog on the shipped bundle's layouts and strings, played by a
# scripted user, with the picture library in a folder of each test's own.
ombrel_test(cover_sheet_dialog_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_dialog_test.cpp
            LIBS ombrel_faxsetup ombrel_toolkit ombrel_graphics)
target_include_directories(cover_sheet_dialog_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit
                                                           ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(cover_sheet_dialog_test ombrelfeatures_resources)
