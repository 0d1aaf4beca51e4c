# Arbitrary bytes as the shared watermark store and as a user preference file.
ombrel_fuzz(watermark_store_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_fuzz.cpp
  LIBS ombrel_watermark_store
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/store-seeds)
