# Taking a face out of font bytes (a plain sfnt or a TrueType collection), then
# converting it as the Layout/Watermark panel does.
ombrel_fuzz(font_face_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_face_fuzz.cpp
  LIBS ombrel_watermark_font ombrel_type42
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/face-seeds)
