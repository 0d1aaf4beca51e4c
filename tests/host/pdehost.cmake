# pdehost end to end with the shipped bundles, and the bundles and installed copy as a
# user of another account finds them.
ombrel_test(pdehost_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdehost_test.cpp LIBS ombrel_host)
target_include_directories(pdehost_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(pdehost_test PRIVATE PDEHOST="$<TARGET_FILE:pdehost>"
  OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(pdehost_test pdehost ombrelfeatures ombrelfeatures_modes ombrel-watermarks
                 ombrel-type42)
