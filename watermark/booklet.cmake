# The booklet dialog, opened by the Paper/Output and Layout/Watermark panels.
add_library(ombrel_booklet STATIC ${CMAKE_CURRENT_LIST_DIR}/booklet_dialog.cpp)
target_include_directories(ombrel_booklet PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_booklet PUBLIC ombrel_spincontrol ombrel_stockmenus ombrel_imageimport
                      ombrel_viewutils ombrel_ticketaccess ombrel_settingmaps
                      ombrel_installedoptions ombrel_toolkit ombrel_print ombrel_cf)

ombrel_bundle_libraries(ombrelfeatures ombrel_booklet)
