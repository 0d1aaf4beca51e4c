# The mouse pointer, its cursor and tracking regions.
ombrel_test(mouse_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/mouse_test.cpp LIBS ombrel_toolkit)
target_include_directories(mouse_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
