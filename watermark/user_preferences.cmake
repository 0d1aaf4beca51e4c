# The user's preference files: their own small target, as the history combo boxes of the
# controls keep their lists there too.
add_library(ombrel_userprefs STATIC ${CMAKE_CURRENT_LIST_DIR}/user_preferences.cpp)
target_include_directories(ombrel_userprefs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_userprefs PUBLIC ombrel_cf ombrel_system)
