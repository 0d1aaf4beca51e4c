# Arbitrary property lists as stored special-page lists, special pages and stocks.
ombrel_fuzz(page_lists_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_lists_fuzz.cpp
  LIBS ombrel_stock ombrel_image_shift ombrel_ticketaccess
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds)
