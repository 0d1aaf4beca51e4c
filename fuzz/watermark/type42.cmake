# The TrueType to Type 42 converter on arbitrary font bytes.
ombrel_fuzz(type42_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/type42_fuzz.cpp
  LIBS ombrel_type42
  SEEDS ${PROJECT_SOURCE_DIR}/tests/data/type42/seeds)
