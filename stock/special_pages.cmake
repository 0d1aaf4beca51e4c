# The Special Pages panel and the Covers, Inserts and Exceptions dialogs.
add_library(ombrel_specialpages STATIC ${CMAKE_CURRENT_LIST_DIR}/special_pages_panel.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/special_pages_dialogs.cpp)
target_include_directories(ombrel_specialpages PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_specialpages PUBLIC ombrel_panelshell ombrel_pluginframe
  ombrel_pageranges ombrel_stockmenus ombrel_covers ombrel_stock ombrel_spincontrol
  ombrel_inputlimit ombrel_imageimport ombrel_viewutils ombrel_ticketaccess ombrel_settingmaps
  ombrel_ppd ombrel_toolkit ombrel_print ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_specialpages)
