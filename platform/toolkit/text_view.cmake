# The text engine of text views, with the toolkit's clipboard.
target_sources(ombrel_toolkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text_view.cpp)
