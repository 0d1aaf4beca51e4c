# The Special Pages panel and its dialogs on the shipped bundle's layout, strings,
# pictures and help book, against the full sample printer.
ombrel_test(special_pages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/special_pages_test.cpp
  LIBS ombrel_specialpages ombrel_image_shift ombrel_pluginframe ombrel_pictures)
target_include_directories(special_pages_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
add_dependencies(special_pages_test ombrelfeatures_resources)

# The special-pages example scenarios through pdehost.
ombrel_test(special_pages_examples_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/special_pages_examples_test.cpp
  LIBS ombrel_stock ombrel_print)
target_include_directories(special_pages_examples_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(special_pages_examples_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(special_pages_examples_test pdehost ombrelfeatures)

# The report printed through a private CUPS scheduler (scripts/test-cupsd).
ombrel_test(special_pages_print_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/special_pages_print_test.cpp
  LIBS ombrel_stock ombrel_print)
target_include_directories(special_pages_print_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(special_pages_print_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(special_pages_print_test pdehost ombrelfeatures)
