# Opening the current PPD and loading its installed options, as a ratio to bare libcups.
add_executable(ppd_bench ${CMAKE_CURRENT_LIST_DIR}/ppd_bench.cpp)
target_link_libraries(ppd_bench PRIVATE ombrel_ppd ombrel_installedoptions benchmark::benchmark)
target_compile_definitions(ppd_bench PRIVATE OMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
