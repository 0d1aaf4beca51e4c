# A panel switch through the shell of the shipped bundle, as a ratio to a bare copy of the
# same print-settings ticket; the whole dialog opening, as a ratio to bare libcups opening
# the same PPD.
add_executable(panel_switch_bench ${CMAKE_CURRENT_LIST_DIR}/panel_switch_bench.cpp)
target_link_libraries(panel_switch_bench PRIVATE ombrel_host ombrel_toolkit ombrel_print
                      ombrel_cups benchmark::benchmark)
target_compile_definitions(panel_switch_bench PRIVATE
  OMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data" OMBREL_PLUGIN_DIR="${OMBREL_PLUGIN_DIR}")
add_dependencies(panel_switch_bench ombrelfeatures)
