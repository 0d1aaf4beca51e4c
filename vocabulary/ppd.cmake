# The PPD bridge. libcups marks its PPD functions deprecated; they are the ones this
# system is built on, so their users compile without that warning.
find_package(Cups REQUIRED)
if(NOT TARGET ombrel_cups)
  add_library(ombrel_cups INTERFACE)
  target_link_libraries(ombrel_cups INTERFACE Cups::Cups)
  target_compile_options(ombrel_cups INTERFACE -Wno-deprecated-declarations)
endif()

# Strings out of libcups, shared with the installed options.
add_library(ombrel_ppdtext STATIC ${CMAKE_CURRENT_LIST_DIR}/ppd_text.cpp)
target_link_libraries(ombrel_ppdtext PUBLIC ombrel_cf ombrel_cups)

add_library(ombrel_ppd STATIC ${CMAKE_CURRENT_LIST_DIR}/ppd_bridge.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/ppd_maps.cpp)
target_link_libraries(ombrel_ppd PUBLIC
  ombrel_ppdtext ombrel_pluginframe ombrel_print ombrel_toolkit ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_ppdtext ombrel_ppd)
