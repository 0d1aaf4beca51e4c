# The two bundles side by side in one process. Test copies of both carry a probe that
# answers from that bundle's own copies of the shared pieces (its current session, its
# installed options, its picture index); built under isolation-testplugins/, never
# shipped. The shipped bundles are checked for what they export.
set(isolation_plugins ${CMAKE_BINARY_DIR}/isolation-testplugins)
foreach(bundle ombrelfeatures accounting)
  set(contents ${isolation_plugins}/${bundle}.plugin/Contents)
  add_library(${bundle}_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/bundle_probe.cpp)
  get_property(libs GLOBAL PROPERTY OMBREL_BUNDLE_LIBS_${bundle})
  set(whole)
  foreach(lib ${libs})
    list(APPEND whole $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_options(${bundle}_probe PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive)
  target_link_libraries(${bundle}_probe PRIVATE ${libs})
  if(NOT OMBREL_SANITIZE)
    target_link_options(${bundle}_probe PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${bundle}_probe PROPERTIES PREFIX "" OUTPUT_NAME ${bundle} SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${contents}/Linux)
  add_custom_target(${bundle}_probe_resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory
            ${OMBREL_PLUGIN_DIR}/${bundle}.plugin/Contents/Resources ${contents}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy ${OMBREL_PLUGIN_DIR}/${bundle}.plugin/Contents/Info.plist
            ${contents}/Info.plist
    VERBATIM)
  add_dependencies(${bundle}_probe_resources ${bundle}_resources)
  add_dependencies(${bundle}_probe ${bundle}_probe_resources)
endforeach()
# The accounting copy exports its probe beside the factory, and nothing else.
target_link_options(accounting_probe PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/probe_exports.map)

ombrel_test(accounting_isolation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/isolation_test.cpp
            LIBS ombrel_host ombrel_toolkit ${CMAKE_DL_LIBS})
target_include_directories(accounting_isolation_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(accounting_isolation_test PRIVATE
  ISOLATION_PLUGINS="${isolation_plugins}" PDEHOST="$<TARGET_FILE:pdehost>")
add_dependencies(accounting_isolation_test ombrelfeatures_probe accounting_probe accounting
                 ombrelfeatures pdehost)
