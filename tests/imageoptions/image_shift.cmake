# The image-shift record and its ticket form.
ombrel_test(image_shift_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_shift_test.cpp
            LIBS ombrel_image_shift)
