# Best control sizes, measured from their text.
target_sources(ombrel_toolkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/best_size.cpp)
