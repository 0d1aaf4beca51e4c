# Any bytes as number text typed or pasted into a spin field, in three locales.
ombrel_fuzz(number_text_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_text_fuzz.cpp
  LIBS ombrel_cf
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/number-seeds)
