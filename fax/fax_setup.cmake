# The fax setup dialog and the dialogs it opens (preferences, address-book picker,
# recipients, groups), with the fax options and the dialing-string limit they keep.
add_library(ombrel_faxsetup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fax_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fax_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fax_dialog_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recipient_list_edits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/address_book_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fax_preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recipient_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recipient_list_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/address_book_picker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fax_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_sheet.cpp
)
target_include_directories(ombrel_faxsetup PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_faxsetup PUBLIC ombrel_fax ombrel_ticketaccess ombrel_viewutils
  ombrel_inputlimit ombrel_imageimport ombrel_settingmaps ombrel_toolkit ombrel_system ombrel_cf
  ombrel_fax_cover ombrel_watermark_editor ombrel_graphics)

ombrel_bundle_libraries(ombrelfeatures ombrel_faxsetup)
