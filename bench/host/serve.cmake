# The served dialog: from a person's action to the new picture in the page, as a ratio to
# drawing the same window to PNG alone.
find_package(nlohmann_json 3 REQUIRED)
add_executable(serve_bench ${CMAKE_CURRENT_LIST_DIR}/serve_bench.cpp)
target_link_libraries(serve_bench PRIVATE ombrel_serve ombrel_host PkgConfig::CPPHTTPLIB
                      nlohmann_json::nlohmann_json benchmark::benchmark)
target_compile_definitions(serve_bench PRIVATE
  OMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data" OMBREL_PLUGIN_DIR="${OMBREL_PLUGIN_DIR}")
add_dependencies(serve_bench ombrelfeatures)
