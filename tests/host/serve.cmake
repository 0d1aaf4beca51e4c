# The dialog served as a page: the page's form of every control kind and the checks of
# requests (GoogleTest), then the real server from outside: strangers refused, and a
# person in headless Chromium printing with clicks and keys (Python and Selenium).
ombrel_test(serve_page_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/serve_page_test.cpp
  LIBS ombrel_serve)
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(serve_page_test PRIVATE nlohmann_json::nlohmann_json)

# Debian's Selenium belongs to Debian's Python, which a python3 earlier on PATH may not be.
find_program(OMBREL_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT OMBREL_DEBIAN_PYTHON)
  find_program(OMBREL_DEBIAN_PYTHON python3 REQUIRED)
endif()
set(serve_test_args ${CMAKE_CURRENT_LIST_DIR}/serve_test.py --pdehost $<TARGET_FILE:pdehost>
    --plugins ${OMBREL_PLUGIN_DIR} --ppd ${PROJECT_SOURCE_DIR}/tests/data/ppd/ombrel-md4410-full.ppd)
add_test(NAME serve_refusals COMMAND ${OMBREL_DEBIAN_PYTHON} ${serve_test_args} Refusals OneDriver)
# Skipped (77) without Chromium, its driver or Selenium, except under CI=true. Its picture
# of the page is the one the README shows.
add_test(NAME serve_browser COMMAND ${OMBREL_DEBIAN_PYTHON} ${serve_test_args}
         --screenshot ${CMAKE_BINARY_DIR}/serve-page.png Browser)
set_tests_properties(serve_refusals serve_browser PROPERTIES TIMEOUT 180
                     ENVIRONMENT "OMBREL_TESTING=1")
set_tests_properties(serve_browser PROPERTIES SKIP_RETURN_CODE 77)
