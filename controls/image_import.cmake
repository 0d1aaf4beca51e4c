# The image manager: its own target, as the accounting bundle builds it too.
add_library(ombrel_imageimport STATIC ${CMAKE_CURRENT_LIST_DIR}/image_import.cpp)
target_link_libraries(ombrel_imageimport PUBLIC ombrel_toolkit ombrel_graphics ombrel_cf)

ombrel_bundle_libraries(ombrelfeatures ombrel_imageimport)
