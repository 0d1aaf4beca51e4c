ombrel_test(plugin_frame_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugin_frame_test.cpp
            LIBS ombrel_pluginframe ombrel_host)
add_dependencies(plugin_frame_test ombrelfeatures)

ombrel_test(ticket_access_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ticket_access_test.cpp
            LIBS ombrel_ticketaccess)
