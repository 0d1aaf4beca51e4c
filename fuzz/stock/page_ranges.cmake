# Arbitrary text typed or pasted as a page list.
ombrel_fuzz(page_ranges_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_ranges_fuzz.cpp
  LIBS ombrel_pageranges
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/page_ranges_seeds)
