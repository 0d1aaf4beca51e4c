ombrel_test(watermark_store_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/watermark_store_test.cpp
  LIBS ombrel_watermark_store)
# The tool is run end to end.
add_dependencies(watermark_store_test ombrel-watermarks)
