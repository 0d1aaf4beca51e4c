# The watermark example of examples/, played by pdehost with the shipped bundle.
ombrel_test(watermark_example_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/watermark_example_test.cpp
            LIBS ombrel_print ombrel_graphics ombrel_cf)
target_include_directories(watermark_example_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(watermark_example_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(watermark_example_test pdehost ombrelfeatures)

# The watermark editor's example: a new watermark made, saved and chosen.
ombrel_test(watermark_editor_example_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/watermark_editor_example_test.cpp
  LIBS ombrel_print ombrel_graphics ombrel_cf)
target_include_directories(watermark_editor_example_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(watermark_editor_example_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(watermark_editor_example_test pdehost ombrelfeatures)
