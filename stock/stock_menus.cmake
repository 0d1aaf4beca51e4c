# Stock summaries, stock pictures and the stock menus with their command handling, and
# the stock setup dialogs the menus open (which in turn edit through the stock menus).
add_library(ombrel_stockmenus STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stock_summary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stock_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stock_setup.cpp
)
target_include_directories(ombrel_stockmenus PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_stockmenus PUBLIC ombrel_stock ombrel_ticketaccess ombrel_textview
                      ombrel_spincontrol ombrel_viewutils ombrel_image_shift
                      ombrel_imageimport ombrel_ppd ombrel_installedoptions ombrel_settingmaps
                      ombrel_toolkit ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_stockmenus)
