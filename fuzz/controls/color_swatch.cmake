# Any bytes as the items of a drag from another application dropped on a colour well, and
# as its data items.
ombrel_fuzz(color_swatch_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/color_swatch_fuzz.cpp
  LIBS ombrel_colorswatch
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/swatch-seeds)
