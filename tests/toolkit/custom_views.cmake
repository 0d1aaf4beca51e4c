# Views of the system's own classes, the mouse button, drags, and the standard dialogs.
ombrel_test(custom_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/custom_view_test.cpp LIBS ombrel_toolkit)
