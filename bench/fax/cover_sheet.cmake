# A cover page of notes drawn into the preview buffer, as a ratio to one pango layout of
# the same text wrapped at the same width and shown whole on a PDF page.
pkg_check_modules(COVER_BENCH_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
add_executable(fax_cover_sheet_bench ${CMAKE_CURRENT_LIST_DIR}/cover_sheet_bench.cpp)
target_link_libraries(fax_cover_sheet_bench PRIVATE ombrel_fax_cover benchmark::benchmark
                      PkgConfig::COVER_BENCH_PANGOCAIRO)
