# Scrolling text views and the read-only summary views built on them.
add_library(ombrel_textview STATIC ${CMAKE_CURRENT_LIST_DIR}/text_view.cpp)
target_include_directories(ombrel_textview PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_textview PUBLIC ombrel_toolkit)

ombrel_bundle_libraries(ombrelfeatures ombrel_textview)
