# Separators through the ticket and the separators dialog, against the sample printers
# and the bundle's layout, strings and pictures.
ombrel_test(separators_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/separators_test.cpp
  LIBS ombrel_separators ombrel_image_shift ombrel_pluginframe ombrel_pictures)
target_include_directories(separators_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
add_dependencies(separators_test ombrelfeatures_resources)
