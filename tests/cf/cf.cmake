ombrel_test(cf_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/values_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plist_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strings_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bundle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io_test.cpp
  LIBS ombrel_cf)
