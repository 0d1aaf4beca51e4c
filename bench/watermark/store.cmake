# Saving one watermark into stores of 10 to 10,000 records, as a ratio to reading and
# atomically rewriting the same file's bytes, with the memory a save adds at its peak.
add_executable(watermark_store_bench ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
target_link_libraries(watermark_store_bench PRIVATE ombrel_watermark_store benchmark::benchmark)
