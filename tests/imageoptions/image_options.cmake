# The Image Options panel: through the real features bundle in a dialog window of the
# test's own, and the picture rules on their own.
ombrel_test(image_options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_options_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
            LIBS ombrel_host ombrel_toolkit ombrel_graphics)
target_include_directories(image_options_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(image_options_test ombrelfeatures)

ombrel_test(image_options_pictures_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_options_pictures_test.cpp
            LIBS ombrel_imageoptions)

# The Advanced panel and the About dialog through the real features bundle.
ombrel_test(advanced_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/advanced_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp
            LIBS ombrel_host ombrel_toolkit ombrel_graphics)
target_include_directories(advanced_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
add_dependencies(advanced_test ombrelfeatures)

# The shipped layouts, strings and pictures agree with what the code looks up.
ombrel_test(panel_resources_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp
            LIBS ombrel_imageoptions ombrel_pictures ombrel_toolkit)
add_dependencies(panel_resources_test ombrelfeatures)

# The invert-image options with the optional group of controls.
ombrel_test(invert_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/invert_image_test.cpp
            LIBS ombrel_imageoptions ombrel_toolkit ombrel_print)
