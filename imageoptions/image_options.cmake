# The Image Options panel with its invert-image options, and the Advanced panel with the
# About dialog. Linked whole into the features bundle, so the shell finds their entry
# points by name.
add_library(ombrel_imageoptions STATIC
  ${CMAKE_CURRENT_LIST_DIR}/image_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/invert_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/advanced.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about.cpp
)
target_include_directories(ombrel_imageoptions PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_imageoptions PUBLIC ombrel_panelshell ombrel_pluginframe
  ombrel_spincontrol ombrel_imageimport ombrel_viewutils ombrel_ticketaccess ombrel_settingmaps
  ombrel_installedoptions ombrel_ppd ombrel_toolkit ombrel_print ombrel_system ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_imageoptions)
