# The Image Options panel with its invert-image options. Linked whole into the features
# bundle, so the shell finds its entry point by name.
add_library(ombrel_imageoptions STATIC
  ${CMAKE_CURRENT_LIST_DIR}/image_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/invert_image.cpp
)
target_include_directories(ombrel_imageoptions PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_imageoptions PUBLIC ombrel_panelshell ombrel_pluginframe
  ombrel_spincontrol ombrel_imageimport ombrel_viewutils ombrel_ticketaccess ombrel_settingmaps
  ombrel_ppd ombrel_toolkit ombrel_print ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_imageoptions)
