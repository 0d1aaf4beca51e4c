# Shared build settings and helpers for every folder of the tree.

set(OMBREL_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined")

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)

if(OMBREL_SANITIZE)
  add_compile_options(-fsanitize=${OMBREL_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${OMBREL_SANITIZE})
endif()

# libFuzzer needs clang; with another compiler the fuzz targets are left out.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(OMBREL_FUZZ ON)
  if(OMBREL_SANITIZE)
    # Coverage for the libraries too, so the fuzzers can steer into them.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
else()
  set(OMBREL_FUZZ OFF)
endif()

# ombrel_test(NAME SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
function(ombrel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    OMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    OMBREL_BUILD_DIR="${CMAKE_BINARY_DIR}"
    OMBREL_PLUGIN_DIR="${OMBREL_PLUGIN_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "OMBREL_TESTING=1")
endfunction()

# ombrel_fuzz(NAME SOURCES ... LIBS ... SEEDS dir [RUNS n] [MAX_LEN bytes]): a libFuzzer
# target plus a short fixed-seed run of it in CTest (20000 inputs of up to 16384 bytes
# unless told otherwise; a longer seed is cut to MAX_LEN).
function(ombrel_fuzz name)
  cmake_parse_arguments(F "" "SEEDS;RUNS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT OMBREL_FUZZ)
    return()
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 16384)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(OMBREL_SANITIZE)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:${name}> -seed=1 -runs=${F_RUNS} -max_len=${F_MAX_LEN}
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus} ${F_SEEDS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  file(MAKE_DIRECTORY ${corpus})
endfunction()

# ombrel_bundle_libraries(BUNDLE LIB ...): the system libraries linked whole into a
# plug-in bundle. Each system folder names its own; resources/ assembles the bundles.
function(ombrel_bundle_libraries bundle)
  set_property(GLOBAL APPEND PROPERTY OMBREL_BUNDLE_LIBS_${bundle} ${ARGN})
endfunction()

# ombrel_include_fragments(): includes every *.cmake fragment of the current folder in
# name order. A macro, so the fragments share the folder's variable scope.
macro(ombrel_include_fragments)
  file(GLOB _ombrel_fragments ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _ombrel_fragments)
  foreach(_ombrel_fragment IN LISTS _ombrel_fragments)
    include(${_ombrel_fragment})
  endforeach()
endmacro()

# ombrel_add_subfolders(): adds every sub-folder of the current folder that has a
# CMakeLists.txt, in name order.
function(ombrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
