# A text watermark rendered into the preview document, as a ratio to bare cairo and pango
# drawing the same turned text into a PDF page; a panel switch away from Layout/Watermark
# with a text watermark chosen, as a ratio to a bare copy of the ticket.
pkg_check_modules(BENCH_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
add_executable(bench_watermark_render ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(bench_watermark_render PRIVATE ombrel_watermark_render ombrel_graphics
                      PkgConfig::BENCH_PANGOCAIRO benchmark::benchmark)

add_executable(bench_watermark_panel_switch ${CMAKE_CURRENT_LIST_DIR}/panel_switch_bench.cpp)
target_link_libraries(bench_watermark_panel_switch PRIVATE ombrel_host ombrel_watermark_store
                      ombrel_toolkit ombrel_print benchmark::benchmark)
target_compile_definitions(bench_watermark_panel_switch PRIVATE
  OMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data" OMBREL_PLUGIN_DIR="${OMBREL_PLUGIN_DIR}")
add_dependencies(bench_watermark_panel_switch ombrelfeatures)
