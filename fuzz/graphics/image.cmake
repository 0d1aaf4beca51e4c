# Arbitrary bytes as a picture file of the bundle or of a user's watermark.
ombrel_fuzz(image_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_fuzz.cpp
  LIBS ombrel_graphics
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/image-seeds)
