# The fax options, the dialing limit, the address-book picker's entries and the fax
# dialogs on the shipped bundle's layouts and strings.
ombrel_test(fax_options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fax_options_test.cpp
            LIBS ombrel_faxsetup)

ombrel_test(address_book_entries_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_book_entries_test.cpp
            LIBS ombrel_faxsetup)
add_dependencies(address_book_entries_test ombrelfeatures_resources)

ombrel_test(fax_dialogs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fax_dialogs_test.cpp
            LIBS ombrel_faxsetup ombrel_toolkit ombrel_graphics)
target_include_directories(fax_dialogs_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit
                                                    ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(fax_dialogs_test ombrelfeatures_resources)

ombrel_test(fax_setup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fax_setup_test.cpp
            LIBS ombrel_faxsetup ombrel_toolkit ombrel_graphics)
target_include_directories(fax_setup_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit
                                                  ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(fax_setup_test ombrelfeatures_resources)

# The Print check of a fax job, through pdehost and the real bundle.
ombrel_test(fax_print_check_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fax_print_check_test.cpp
            LIBS ombrel_print)
target_include_directories(fax_print_check_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(fax_print_check_test PRIVATE PDEHOST="$<TARGET_FILE:pdehost>")
add_dependencies(fax_print_check_test pdehost ombrelfeatures)

# The fax dialogs' layouts, strings, pictures and help pages agree with the code.
ombrel_test(fax_resources_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fax_resources_test.cpp
            LIBS ombrel_faxsetup ombrel_pictures)
add_dependencies(fax_resources_test ombrelfeatures)
