# A panel switch of the Paper/Output panel in the shipped bundle, as a ratio to a bare
# copy of the same print-settings ticket.
add_executable(paper_output_switch_bench ${CMAKE_CURRENT_LIST_DIR}/panel_switch_bench.cpp)
target_link_libraries(paper_output_switch_bench PRIVATE ombrel_host ombrel_toolkit ombrel_print
                      benchmark::benchmark)
target_compile_definitions(paper_output_switch_bench PRIVATE
  OMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data" OMBREL_PLUGIN_DIR="${OMBREL_PLUGIN_DIR}")
add_dependencies(paper_output_switch_bench ombrelfeatures)
