# Arbitrary property lists as a ticket's fax options and recipient list read back.
ombrel_fuzz(fax_options_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fax_options_fuzz.cpp
  LIBS ombrel_faxsetup
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds)
