# Group lookups in address books of growing size, as a ratio to parsing the same file.
add_executable(address_book_bench ${CMAKE_CURRENT_LIST_DIR}/address_book_bench.cpp)
target_link_libraries(address_book_bench PRIVATE ombrel_system benchmark::benchmark)
