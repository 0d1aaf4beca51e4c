# Shared build settings and helpers for every folder of the tree.

set(OMBREL_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined")
option(OMBREL_FUZZ_ONLY "Build only the libraries and the fuzz targets (the plain build's \
instrumented fuzz build)" OFF)
set(OMBREL_FUZZ_JOBS 2 CACHE STRING "Parallel jobs of the plain build's instrumented fuzz build")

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
if(OMBREL_FUZZ_ONLY AND NOT (OMBREL_FUZZ AND OMBREL_SANITIZE))
  message(FATAL_ERROR "OMBREL_FUZZ_ONLY needs clang and OMBREL_SANITIZE")
endif()

# The plain build ships uninstrumented libraries, yet its fuzz runs must see the coverage
# of the code they test. So its fuzz targets come from a second build of this tree in
# fuzz-build/, with the sanitizers (and coverage) everywhere and nothing but the
# libraries and the fuzzers (OMBREL_FUZZ_ONLY); the plain build runs those binaries.
if(OMBREL_FUZZ AND NOT OMBREL_SANITIZE)
  set(OMBREL_FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz-build)
  include(ExternalProject)
  ExternalProject_Add(ombrel_fuzz_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${OMBREL_FUZZ_BUILD_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DOMBREL_SANITIZE=address,undefined
               -DOMBREL_FUZZ_ONLY=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ombrel_fuzzers
                  --parallel ${OMBREL_FUZZ_JOBS}
    # Its own build tool knows what changed; it is asked every time.
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endif()

# ombrel_test(NAME SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
function(ombrel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  # Every test program tells the sanitizers' leak checker about fontconfig's lifetime
  # caches, which any test that draws text reaches.
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/toolkit/font_caches.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    OMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    OMBREL_BUILD_DIR="${CMAKE_BINARY_DIR}"
    OMBREL_PLUGIN_DIR="${OMBREL_PLUGIN_DIR}")
  include(GoogleTest)
  # Tests that load the features bundle without a support folder of their own keep the
  # watermark store in the build folder, never in the computer's shared one.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-support)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "OMBREL_TESTING=1;OMBREL_SUPPORT_DIR=${CMAKE_BINARY_DIR}/test-support")
endfunction()

# ombrel_fuzz(NAME SOURCES ... LIBS ... SEEDS dir [RUNS n] [MAX_LEN bytes]): a libFuzzer
# target plus a short fixed-seed run of it in CTest (20000 inputs of up to 16384 bytes
# unless told otherwise; a longer seed is cut to MAX_LEN). In the plain build the program
# is made by the instrumented fuzz build, so everything it needs goes through these
# arguments rather than onto the target afterwards.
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
  if(OMBREL_FUZZ_BUILD_DIR)
    # Built by the instrumented fuzz build (above); building the target by its name here
    # brings it up to date there.
    set(program ${OMBREL_FUZZ_BUILD_DIR}/bin/${name})
    add_custom_target(${name})
    add_dependencies(${name} ombrel_fuzz_build)
  else()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY OMBREL_FUZZERS ${name})
    set(program $<TARGET_FILE:${name}>)
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            ${program} -seed=1 -runs=${F_RUNS} -max_len=${F_MAX_LEN}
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
