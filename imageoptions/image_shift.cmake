# The image-shift record of exception pages and its ticket form.
add_library(ombrel_image_shift STATIC ${CMAKE_CURRENT_LIST_DIR}/image_shift.cpp)
target_include_directories(ombrel_image_shift PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_image_shift PUBLIC ombrel_ticketaccess ombrel_jobcontext ombrel_print
                      ombrel_cf)

ombrel_bundle_libraries(ombrelfeatures ombrel_image_shift)
