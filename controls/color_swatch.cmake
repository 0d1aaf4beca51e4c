# Colour swatches: colour wells with the colour picker and drag and drop of colours.
add_library(ombrel_colorswatch STATIC ${CMAKE_CURRENT_LIST_DIR}/color_swatch.cpp)
target_include_directories(ombrel_colorswatch PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_colorswatch PUBLIC ombrel_toolkit ombrel_cf)

ombrel_bundle_libraries(ombrelfeatures ombrel_colorswatch)
