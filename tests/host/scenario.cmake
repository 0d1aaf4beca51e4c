# A small extension bundle for pdehost's scenarios, assembled in testplugins/, and the
# end-to-end tests that drive it.
set(scenario_contents ${CMAKE_BINARY_DIR}/testplugins/scenario.plugin/Contents)
add_library(scenario_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/scenario_plugin.cpp)
target_link_libraries(scenario_plugin PRIVATE ombrel_viewutils ombrel_ticketaccess ombrel_print)
if(NOT OMBREL_SANITIZE)
  target_link_options(scenario_plugin PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(scenario_plugin PROPERTIES PREFIX "" OUTPUT_NAME scenario SUFFIX ".so"
                      LIBRARY_OUTPUT_DIRECTORY ${scenario_contents}/Linux)
configure_file(${CMAKE_CURRENT_LIST_DIR}/scenario_bundle/Info.plist.in ${scenario_contents}/Info.plist
               COPYONLY)
set(scenario_resources)
foreach(file ScenarioPane.json Help/index.html Help/pane.html)
  set(out ${scenario_contents}/Resources/${file})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/scenario_bundle/${file} ${out}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scenario_bundle/${file} VERBATIM)
  list(APPEND scenario_resources ${out})
endforeach()
add_custom_target(scenario_plugin_resources DEPENDS ${scenario_resources})
add_dependencies(scenario_plugin scenario_plugin_resources)

ombrel_test(scenario_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenario_test.cpp LIBS ombrel_host)
target_include_directories(scenario_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(scenario_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" SCENARIO_BUNDLES="${CMAKE_BINARY_DIR}/testplugins")
add_dependencies(scenario_test pdehost scenario_plugin)
