ombrel_test(setting_maps_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/setting_maps_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/localization_test.cpp LIBS ombrel_settingmaps)
target_include_directories(setting_maps_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(setting_maps_test ombrelfeatures_resources)
