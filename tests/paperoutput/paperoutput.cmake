# The Paper/Output panel through the real features bundle: in a dialog window of the
# test's own, and through pdehost playing the example scenarios.
ombrel_test(paper_output_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/paper_output_test.cpp
            LIBS ombrel_host ombrel_textview ombrel_toolkit ombrel_graphics)
target_include_directories(paper_output_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(paper_output_test ombrelfeatures)

ombrel_test(paper_output_examples_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/examples_test.cpp
            LIBS ombrel_print)
target_include_directories(paper_output_examples_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(paper_output_examples_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(paper_output_examples_test pdehost ombrelfeatures)

# The job-type dialogs on the shipped bundle's layouts, strings and help book.
ombrel_test(job_setup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_setup_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
            LIBS ombrel_paperoutput ombrel_toolkit ombrel_graphics)
target_include_directories(job_setup_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit
                                                  ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(job_setup_test ombrelfeatures_resources)

# Finishing on the panel's state, against the full sample printer and the shipped strings.
ombrel_test(finishing_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/finishing_test.cpp
            LIBS ombrel_paperoutput ombrel_pictures)
target_include_directories(finishing_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(finishing_test ombrelfeatures_resources)
