# Installed options: their own target, as the accounting bundle builds them too.
add_library(ombrel_installedoptions STATIC ${CMAKE_CURRENT_LIST_DIR}/installed_options.cpp)
target_link_libraries(ombrel_installedoptions PUBLIC
  ombrel_ppdtext ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_installedoptions)
