# TrueType to Type 42 conversion, and the tool that runs it on a font file.
add_library(ombrel_type42 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/type42.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type42_names.cpp
)
target_include_directories(ombrel_type42 PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_type42 PUBLIC ombrel_cf)

add_executable(ombrel-type42 ${CMAKE_CURRENT_LIST_DIR}/ombrel-type42.cpp)
target_link_libraries(ombrel-type42 PRIVATE ombrel_type42)
