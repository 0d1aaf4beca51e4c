# History combo boxes: fixed entries of a map and the user's recent entries.
add_library(ombrel_historycombo STATIC ${CMAKE_CURRENT_LIST_DIR}/history_combo.cpp)
target_include_directories(ombrel_historycombo PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_historycombo PUBLIC
  ombrel_inputlimit ombrel_userprefs ombrel_settingmaps ombrel_toolkit ombrel_cf ICU::i18n ICU::uc)

ombrel_bundle_libraries(ombrelfeatures ombrel_historycombo)
