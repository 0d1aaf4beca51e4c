# The accounting example of examples/ played by pdehost with the shipped bundles, and
# printed through a private scheduler (scripts/test-cupsd).
ombrel_test(accounting_examples_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/examples_test.cpp
            LIBS ombrel_print)
target_include_directories(accounting_examples_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(accounting_examples_test PRIVATE PDEHOST="$<TARGET_FILE:pdehost>"
  OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(accounting_examples_test pdehost accounting ombrelfeatures)
