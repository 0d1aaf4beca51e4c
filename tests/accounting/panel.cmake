# The Accounting panel through the shipped bundle in the print dialog stand-in, and the
# bundle's layout, strings and pictures.
ombrel_test(accounting_panel_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/accounting_panel_test.cpp
                                          ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp
            LIBS ombrel_host ombrel_toolkit ombrel_graphics ombrel_settingmaps)
add_dependencies(accounting_panel_test accounting accounting_resources)
