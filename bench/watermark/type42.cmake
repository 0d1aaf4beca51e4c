# The Type 42 converter against lcdf-typetools' ttftotype42 on real fonts.
add_executable(bench_type42 ${CMAKE_CURRENT_LIST_DIR}/type42_bench.cpp)
target_link_libraries(bench_type42 PRIVATE ombrel_type42 benchmark::benchmark)
target_compile_definitions(bench_type42 PRIVATE
  OMBREL_TYPE42_TOOL="$<TARGET_FILE:ombrel-type42>")
add_dependencies(bench_type42 ombrel-type42)
