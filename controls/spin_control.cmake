# Spin controls: arrows, a field in the user's number format, a slider and a preview.
add_library(ombrel_spincontrol STATIC ${CMAKE_CURRENT_LIST_DIR}/spin_control.cpp)
target_include_directories(ombrel_spincontrol PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_spincontrol PUBLIC ombrel_settingmaps ombrel_toolkit ombrel_cf)

ombrel_bundle_libraries(ombrelfeatures ombrel_spincontrol)
