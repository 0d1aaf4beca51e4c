# Arbitrary bytes as the current printer's PPD, through the bridge, the installed options
# and the setting maps that depend on them; the sample printers are the seeds (the
# largest is 17 KB). An input takes libcups some milliseconds, hence the shorter run.
ombrel_fuzz(ppd_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppd_fuzz.cpp
  LIBS ombrel_ppd ombrel_installedoptions ombrel_settingmaps ombrel_pluginframe ombrel_print
       ombrel_toolkit ombrel_cups
  SEEDS ${PROJECT_SOURCE_DIR}/tests/data/ppd
  RUNS 2000 MAX_LEN 32768)
