# Stock summaries, pictures and menus against the sample printers and the bundle's
# strings; the stock pictures are drawn for the test by the picture generator's code.
ombrel_test(stock_menus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stock_menus_test.cpp
          ${PROJECT_SOURCE_DIR}/tools/pictures/stock_pictures.cpp
          ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
  LIBS ombrel_stockmenus ombrel_pluginframe ombrel_pictures)
target_include_directories(stock_menus_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
add_dependencies(stock_menus_test ombrelfeatures_resources)
