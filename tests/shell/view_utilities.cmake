ombrel_test(view_utilities_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_utilities_test.cpp
            LIBS ombrel_viewutils)
target_include_directories(view_utilities_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
