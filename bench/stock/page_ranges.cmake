# An open page range read page by page, as a ratio to filling the same pairs directly.
add_executable(stock_page_ranges_bench ${CMAKE_CURRENT_LIST_DIR}/page_ranges_bench.cpp)
target_link_libraries(stock_page_ranges_bench PRIVATE ombrel_pageranges benchmark::benchmark)
