# Watermarks drawn into bitmaps and PDF pages, and the preview documents' byte buffer; the
# text cases need the DejaVu fonts of scripts/install-deps.
ombrel_test(watermark_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/watermark_render_test.cpp
  LIBS ombrel_watermark_render)
