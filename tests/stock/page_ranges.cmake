# Typed page ranges, the alerts of special-page edits and the special-pages list texts,
# with the bundle's strings.
ombrel_test(page_ranges_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_ranges_test.cpp
  LIBS ombrel_pageranges ombrel_pluginframe)
target_include_directories(page_ranges_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
add_dependencies(page_ranges_test ombrelfeatures_resources)
