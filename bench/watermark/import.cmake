# Importing an export of many watermarks into an empty store, as a ratio to parsing the
# same file and writing its bytes.
add_executable(watermark_import_bench ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
target_link_libraries(watermark_import_bench PRIVATE ombrel_watermark_store benchmark::benchmark)
