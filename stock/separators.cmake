# Transparency separators: their ticket entries and the separators dialog.
add_library(ombrel_separators STATIC ${CMAKE_CURRENT_LIST_DIR}/separators.cpp)
target_include_directories(ombrel_separators PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_separators PUBLIC ombrel_stock ombrel_ticketaccess ombrel_ppd
                      ombrel_viewutils ombrel_settingmaps ombrel_imageimport ombrel_toolkit
                      ombrel_print ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_separators)
