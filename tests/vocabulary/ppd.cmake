ombrel_test(ppd_bridge_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppd_bridge_test.cpp
            LIBS ombrel_ppd)
