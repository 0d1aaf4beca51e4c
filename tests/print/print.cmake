ombrel_test(print_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ticket_test.cpp LIBS ombrel_print)
target_include_directories(print_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
