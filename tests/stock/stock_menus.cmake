# Stock summaries, pictures and menus against the sample printers and the bundle's
# strings and the pictures the generator drew into it.
ombrel_test(stock_menus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stock_menus_test.cpp
  LIBS ombrel_stockmenus ombrel_pluginframe ombrel_pictures)
target_include_directories(stock_menus_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
add_dependencies(stock_menus_test ombrelfeatures_resources)
