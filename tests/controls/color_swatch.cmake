# Colour swatches with the toolkit's drag and drop, mouse button, focus and colour picker.
ombrel_test(color_swatch_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/color_swatch_test.cpp
  LIBS ombrel_colorswatch)
target_include_directories(color_swatch_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
