# TrueType to Type 42 conversion; the real-font cases need Ghostscript and the
# font packages of scripts/install-deps.
ombrel_test(type42_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/type42_test.cpp
  LIBS ombrel_type42)
add_dependencies(type42_test ombrel-type42)
