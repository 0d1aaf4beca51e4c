# TrueType to Type 42 conversion, and the tool that runs it on a font file. Both stand on
# the platform's file functions alone (ombrel_cf_files), never on property lists, locales
# or the toolkit.
add_library(ombrel_type42_objects OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/type42.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type42_names.cpp
)
target_include_directories(ombrel_type42_objects PUBLIC ${PROJECT_SOURCE_DIR})

add_library(ombrel_type42 STATIC $<TARGET_OBJECTS:ombrel_type42_objects>)
target_include_directories(ombrel_type42 PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ombrel_type42 PUBLIC ombrel_cf_files)

# A run of the tool is mostly start-up and output, and loading shared libraries is most of
# the start-up: the tool holds the converter, the file functions and the runtime it uses
# in its own executable and loads nothing. It needs no name service, locale or plug-in
# of the C library, which a static program could not load. The sanitizers' runtimes
# cannot be linked statically, so a sanitizer build keeps the C library shared.
add_executable(ombrel-type42 ${CMAKE_CURRENT_LIST_DIR}/ombrel-type42.cpp
  $<TARGET_OBJECTS:ombrel_type42_objects> $<TARGET_OBJECTS:ombrel_cf_files_objects>)
target_include_directories(ombrel-type42 PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(ombrel-type42 PROPERTIES SKIP_BUILD_RPATH ON)
if(OMBREL_SANITIZE)
  target_link_options(ombrel-type42 PRIVATE -static-libstdc++ -static-libgcc)
else()
  target_link_options(ombrel-type42 PRIVATE -static)
endif()
