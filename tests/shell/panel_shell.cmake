# A test copy of the features bundle: the panel shell with the test panels in place of
# the built-in ones, and the shipped bundle's resources. Built under shell-testplugins/, never
# shipped.
set(shell_test_contents ${CMAKE_BINARY_DIR}/shell-testplugins/ombrelfeatures.plugin/Contents)
add_library(shell_test_bundle MODULE ${CMAKE_CURRENT_LIST_DIR}/test_panels.cpp)
# Whole, as the real bundle links them: the factory and the shell's operations are only
# found through dlsym and the plug-in frame.
target_link_options(shell_test_bundle PRIVATE -Wl,--whole-archive
  $<TARGET_FILE:ombrel_pluginframe> $<TARGET_FILE:ombrel_panelshell> -Wl,--no-whole-archive)
target_link_libraries(shell_test_bundle PRIVATE ombrel_panelshell)
if(NOT OMBREL_SANITIZE)
  target_link_options(shell_test_bundle PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(shell_test_bundle PROPERTIES PREFIX "" OUTPUT_NAME ombrelfeatures
                      SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${shell_test_contents}/Linux)
configure_file(${PROJECT_SOURCE_DIR}/resources/ombrelfeatures/Info.plist.in
               ${shell_test_contents}/Info.plist @ONLY)
add_custom_target(shell_test_bundle_resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory
          ${OMBREL_PLUGIN_DIR}/ombrelfeatures.plugin/Contents/Resources
          ${shell_test_contents}/Resources
  VERBATIM)
add_dependencies(shell_test_bundle_resources ombrelfeatures_resources)
add_dependencies(shell_test_bundle shell_test_bundle_resources)

ombrel_test(panel_shell_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/panel_shell_test.cpp LIBS ombrel_host ombrel_toolkit)
target_include_directories(panel_shell_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(panel_shell_test PRIVATE
  SHELL_TEST_PLUGINS="${CMAKE_BINARY_DIR}/shell-testplugins"
  PDEHOST="$<TARGET_FILE:pdehost>")
add_dependencies(panel_shell_test shell_test_bundle pdehost)

ombrel_test(host_facts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_facts_test.cpp
            LIBS ombrel_system)
target_include_directories(host_facts_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
