# Arbitrary text typed or pasted as a page list. An open range read page by page is up
# to a million pages, so each run can cost milliseconds (tens under the sanitizers'
# debug build): fewer runs than the others keep the suite within its time.
ombrel_fuzz(page_ranges_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_ranges_fuzz.cpp
  LIBS ombrel_pageranges
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/page_ranges_seeds
  RUNS 4000)
