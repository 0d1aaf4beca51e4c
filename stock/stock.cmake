# The stock record and the special-page records and lists.
#
# The features bundle links its system libraries whole, and a library named there may
# not also come in as another one's dependency; so this one names only the platform and
# ICU, and whoever links it alone (tests, fuzzers) adds ombrel_ticketaccess and
# ombrel_image_shift.
add_library(ombrel_stock STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/special_pages.cpp
)
target_include_directories(ombrel_stock PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_stock PUBLIC ombrel_print ombrel_cf PRIVATE ICU::uc)

ombrel_bundle_libraries(ombrelfeatures ombrel_stock)

# Covers kept in the ticket through the PPD bridge (ombrel_ppd, added by its users).
add_library(ombrel_covers STATIC ${CMAKE_CURRENT_LIST_DIR}/cover_sync.cpp)
target_link_libraries(ombrel_covers PUBLIC ombrel_print ombrel_toolkit ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_covers)
