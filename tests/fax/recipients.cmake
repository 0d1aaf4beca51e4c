ombrel_test(fax_recipient_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fax_recipient_test.cpp
            LIBS ombrel_fax)
# Reads the bundle's LANFax strings table and runs the vCard reader script from the
# source tree.
target_compile_definitions(fax_recipient_test PRIVATE OMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
