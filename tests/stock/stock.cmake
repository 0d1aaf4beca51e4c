# The stock record and the special-page records and lists.
ombrel_test(stock_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stock_test.cpp
            LIBS ombrel_stock ombrel_image_shift ombrel_ticketaccess)
ombrel_test(page_lists_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_lists_test.cpp
            LIBS ombrel_stock ombrel_image_shift ombrel_ticketaccess)
# Covers through the PPD bridge, with the sample printers.
ombrel_test(cover_sync_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cover_sync_test.cpp
            LIBS ombrel_covers ombrel_stock ombrel_image_shift ombrel_ticketaccess ombrel_ppd)
