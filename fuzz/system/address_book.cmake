# Arbitrary bytes as vCard text and as the address-book file.
ombrel_fuzz(vcard_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vcard_fuzz.cpp
  LIBS ombrel_system
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/vcard-seeds)
