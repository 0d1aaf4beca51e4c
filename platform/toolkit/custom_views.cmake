# Views of the system's own classes, drag and drop, the mouse button, and the standard
# colour and file-open dialogs.
target_sources(ombrel_toolkit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/custom_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracking.cpp
)
