# Arbitrary bytes as a window layout: read it, make each window, find and draw its views.
ombrel_fuzz(toolkit_layout_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
  LIBS ombrel_toolkit
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/layout-seeds)
