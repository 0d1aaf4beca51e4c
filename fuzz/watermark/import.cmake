# Arbitrary bytes as the import file of ombrel-watermarks, parsed and checked without a
# store; the seeds are an export of the three built-in watermarks, one with a picture
# and a font program, and one the check refuses.
ombrel_fuzz(watermark_import_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_fuzz.cpp
  LIBS ombrel_watermark_store
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/import-seeds)
