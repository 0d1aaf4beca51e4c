# Arbitrary bytes as a scenario of user actions: parse it, then play what parsed into a
# window with every control kind.
ombrel_fuzz(toolkit_script_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
  LIBS ombrel_toolkit
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/script-seeds)
