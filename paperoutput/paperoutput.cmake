# The Paper/Output panel: its operations, its ticket entries, its event handling, and
# where finishing and the job-type dialogs join it. Linked whole into the features
# bundle, so the shell finds its entry point by name.
add_library(ombrel_paperoutput STATIC
  ${CMAKE_CURRENT_LIST_DIR}/paper_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_output_sync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_output_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/finishing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_setup.cpp
)
target_include_directories(ombrel_paperoutput PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_paperoutput PUBLIC ombrel_panelshell ombrel_pluginframe
  ombrel_booklet ombrel_historycombo ombrel_inputlimit ombrel_stockmenus ombrel_separators ombrel_specialpages ombrel_covers ombrel_stock ombrel_fax ombrel_faxsetup ombrel_textview
  ombrel_imageimport ombrel_viewutils ombrel_ticketaccess ombrel_settingmaps
  ombrel_installedoptions ombrel_ppd ombrel_toolkit ombrel_print ombrel_cf ombrel_cups)

ombrel_bundle_libraries(ombrelfeatures ombrel_paperoutput)
