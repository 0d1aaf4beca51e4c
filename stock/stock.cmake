# The stock record and the special-page records and lists.
add_library(ombrel_stock STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_lists.cpp
)
target_include_directories(ombrel_stock PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_stock PUBLIC ombrel_ticketaccess ombrel_image_shift ombrel_jobcontext
                      ombrel_print ombrel_cf PRIVATE ICU::uc)

ombrel_bundle_libraries(ombrelfeatures ombrel_stock)

# Covers kept in the ticket through the PPD bridge.
add_library(ombrel_covers STATIC ${CMAKE_CURRENT_LIST_DIR}/cover_sync.cpp)
target_link_libraries(ombrel_covers PUBLIC ombrel_stock ombrel_ppd ombrel_print ombrel_toolkit)

ombrel_bundle_libraries(ombrelfeatures ombrel_covers)
