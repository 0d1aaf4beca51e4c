# Arbitrary bytes as the routing table the host facts read.
ombrel_fuzz(route_table_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/route_table_fuzz.cpp
  LIBS ombrel_system
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/route-seeds)
