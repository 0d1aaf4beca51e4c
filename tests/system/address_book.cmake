ombrel_test(address_book_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_book_test.cpp
            LIBS ombrel_system)
# The check with a standard vCard reader runs the helper script from the source tree.
target_compile_definitions(address_book_test PRIVATE OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
