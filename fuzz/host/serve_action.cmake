# Arbitrary bytes as an action the served page sends, read and then played into a window
# that holds one view of every kind.
ombrel_fuzz(serve_action_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/serve_action_fuzz.cpp
  LIBS ombrel_serve
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/serve-action-seeds)
