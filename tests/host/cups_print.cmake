# Printing through a private CUPS scheduler that each test starts (scripts/test-cupsd), in
# a folder of its own under build/cupsd/.
find_package(Cups REQUIRED)
ombrel_test(cups_print_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cups_print_test.cpp
            LIBS ombrel_host ombrel_print Cups::Cups)
target_include_directories(cups_print_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(cups_print_test PRIVATE PDEHOST="$<TARGET_FILE:pdehost>"
  OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# libcups marks the PPD functions deprecated; the test reads the choices' code with them.
target_compile_options(cups_print_test PRIVATE -Wno-deprecated-declarations)
add_dependencies(cups_print_test pdehost ombrelfeatures)


# The ticket as a job, without a scheduler.
ombrel_test(print_job_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_job_test.cpp
            LIBS ombrel_host ombrel_print)
target_include_directories(print_job_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
