ombrel_test(installed_options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/installed_options_test.cpp
            LIBS ombrel_installedoptions ombrel_pluginframe)
