# Typing into an edit field one character at a time, as a ratio to appending the same
# bytes to a string.
add_executable(toolkit_typing_bench ${CMAKE_CURRENT_LIST_DIR}/typing_bench.cpp)
target_link_libraries(toolkit_typing_bench PRIVATE ombrel_toolkit benchmark::benchmark)
