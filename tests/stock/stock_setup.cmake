# The stock setup dialogs and the stock buttons that open them, played by a scripted user
# on the sample printers and the bundle's layouts, strings, pictures and help book.
ombrel_test(stock_setup_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stock_setup_test.cpp
  LIBS ombrel_stockmenus ombrel_pluginframe)
target_include_directories(stock_setup_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/toolkit)
add_dependencies(stock_setup_test ombrelfeatures_resources)

# The advanced paper example played by pdehost, its ticket checked entry by entry.
ombrel_test(stock_setup_example_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stock_setup_example_test.cpp
            LIBS ombrel_cf)
target_include_directories(stock_setup_example_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(stock_setup_example_test PRIVATE
  PDEHOST="$<TARGET_FILE:pdehost>" OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(stock_setup_example_test pdehost ombrelfeatures)
