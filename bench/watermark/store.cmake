# Saving one watermark into a large store, as a ratio to copying its bytes unparsed.
add_executable(watermark_store_bench ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
target_link_libraries(watermark_store_bench PRIVATE ombrel_watermark_store benchmark::benchmark)
