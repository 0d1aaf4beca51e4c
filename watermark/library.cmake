# Libraries of watermarks changed one entry at a time by their dialogs, on the store.
add_library(ombrel_watermark_library STATIC ${CMAKE_CURRENT_LIST_DIR}/watermark_library.cpp)
target_include_directories(ombrel_watermark_library PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_watermark_library PUBLIC ombrel_watermark_store)
