# ombrel-type42 against lcdf-typetools' ttftotype42, both as whole processes writing a
# file, on real fonts; hex_floor, the least such a tool does, for scale.
add_executable(bench_type42_hex_floor ${CMAKE_CURRENT_LIST_DIR}/hex_floor.cpp)
target_link_options(bench_type42_hex_floor PRIVATE -static-libstdc++ -static-libgcc)

add_executable(bench_type42 ${CMAKE_CURRENT_LIST_DIR}/type42_bench.cpp)
target_link_libraries(bench_type42 PRIVATE ombrel_type42 benchmark::benchmark)
target_compile_definitions(bench_type42 PRIVATE
  OMBREL_TYPE42_TOOL="$<TARGET_FILE:ombrel-type42>"
  OMBREL_HEX_FLOOR="$<TARGET_FILE:bench_type42_hex_floor>")
add_dependencies(bench_type42 ombrel-type42 bench_type42_hex_floor)
