# Input limiting: its own target, as the accounting bundle builds it too.
add_library(ombrel_inputlimit STATIC ${CMAKE_CURRENT_LIST_DIR}/input_limit.cpp)
target_include_directories(ombrel_inputlimit PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_inputlimit PUBLIC ombrel_toolkit ombrel_cf)

ombrel_bundle_libraries(ombrelfeatures ombrel_inputlimit)
