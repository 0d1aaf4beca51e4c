# Arbitrary bytes as the values of the job attribute that carries the maker's entries to
# the printer's filter; the seed is the form of the first example's ticket.
ombrel_fuzz(features_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/features_fuzz.cpp
  LIBS ombrel_host
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/features-seeds)
