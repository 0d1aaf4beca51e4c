# Factories that fail in the ways a broken bundle can.
add_library(bad_factories MODULE ${CMAKE_CURRENT_LIST_DIR}/bad_factories.cpp)
target_link_libraries(bad_factories PRIVATE ombrel_print)
set_target_properties(bad_factories PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testlib)

ombrel_test(loader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/loader_test.cpp LIBS ombrel_host)
target_include_directories(loader_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cf)
target_compile_definitions(loader_test PRIVATE
  BAD_FACTORIES="$<TARGET_FILE:bad_factories>" PDEHOST="$<TARGET_FILE:pdehost>")
add_dependencies(loader_test bad_factories pdehost ombrelfeatures)
