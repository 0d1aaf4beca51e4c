ombrel_test(ppd_bridge_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppd_bridge_test.cpp
            LIBS ombrel_ppd)

# The sample printers are valid PPD files by libcups' own checker.
find_program(CUPSTESTPPD cupstestppd)
if(CUPSTESTPPD)
  file(GLOB sample_ppds ${PROJECT_SOURCE_DIR}/tests/data/ppd/*.ppd)
  add_test(NAME sample_ppds_cupstestppd COMMAND ${CUPSTESTPPD} -q ${sample_ppds})
endif()
