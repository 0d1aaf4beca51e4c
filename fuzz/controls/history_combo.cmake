# Any bytes as the input-history file read back, and a text recorded into what it gave.
ombrel_fuzz(history_combo_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_combo_fuzz.cpp
  LIBS ombrel_historycombo
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/history-seeds)
