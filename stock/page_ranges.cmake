# Typed page ranges, the alerts of special-page edits and the special-pages list texts.
add_library(ombrel_pageranges STATIC ${CMAKE_CURRENT_LIST_DIR}/page_ranges.cpp)
target_include_directories(ombrel_pageranges PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_pageranges PUBLIC ombrel_stock ombrel_stockmenus ombrel_settingmaps
                      ombrel_toolkit ombrel_cf)

ombrel_bundle_libraries(ombrelfeatures ombrel_pageranges)
