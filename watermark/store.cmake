# The watermark record and the shared watermark store, and the administrators' tool.
add_library(ombrel_watermark_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/watermark_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watermark_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watermark_transfer.cpp
)
target_include_directories(ombrel_watermark_store PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_watermark_store PUBLIC ombrel_userprefs ombrel_cf ombrel_system)

add_executable(ombrel-watermarks ${CMAKE_CURRENT_LIST_DIR}/ombrel-watermarks.cpp)
target_link_libraries(ombrel-watermarks PRIVATE ombrel_watermark_store)
