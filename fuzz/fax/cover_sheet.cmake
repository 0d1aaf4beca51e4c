# Arbitrary bytes as the fax options of a ticket (or, when they are no property list, as
# the notes) laid out on cover pages of every width down to one point of text: every
# value is read, and the text flow must end on every line width. The seeds are options
# with a sender, all recipients and a picture, and custom text with long words.
ombrel_fuzz(cover_sheet_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
  LIBS ombrel_fax_cover
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/cover-seeds
  RUNS 3000
  MAX_LEN 4096)
