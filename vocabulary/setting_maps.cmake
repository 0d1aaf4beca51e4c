# Setting maps, their menus and the localisation utilities: a target of their own, as
# the accounting bundle builds them too.
add_library(ombrel_settingmaps STATIC ${CMAKE_CURRENT_LIST_DIR}/setting_maps.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/localization.cpp)
target_link_libraries(ombrel_settingmaps PUBLIC
  ombrel_installedoptions ombrel_jobcontext ombrel_ticketaccess ombrel_toolkit ombrel_cf
  ombrel_cups ICU::i18n ICU::uc)

ombrel_bundle_libraries(ombrelfeatures ombrel_settingmaps)
