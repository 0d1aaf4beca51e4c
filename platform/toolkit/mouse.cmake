# The mouse pointer: cursor, tracking regions and the pointer moved as the user moves it.
target_sources(ombrel_toolkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mouse.cpp)
