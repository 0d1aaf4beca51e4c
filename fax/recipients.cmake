# Fax recipients and recipient lists, with their link to the user's address book.
add_library(ombrel_fax STATIC ${CMAKE_CURRENT_LIST_DIR}/fax_recipient.cpp)
target_include_directories(ombrel_fax PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_fax PUBLIC ombrel_cf ombrel_system)

ombrel_bundle_libraries(ombrelfeatures ombrel_fax)
