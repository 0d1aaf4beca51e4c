# The tools that write files, run as a site script runs them: usage, exit codes, and what
# becomes of the file or folder named as output.
ombrel_test(command_line_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  LIBS ombrel_watermark_store)
add_dependencies(command_line_test ombrel-watermarks ombrel-type42 ombrel-pictures)
