// Installed options for one test: a printer with or without the fax option, loaded from
// a small PPD for the lifetime of the object.
#pragma once

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vocabulary/installed_options.h"

// Builds a PPD text with one Boolean option, OBFax, parses it with CUPS and loads it into
// installed-option state that lives outside the object. Both the constructor and the destructor
// unload that state, so two objects alive at once would disturb each other.
class InstalledOptionsFixture {
 public:
  explicit InstalledOptionsFixture(bool fax) {
    UnloadInstallableOptions();
    const std::string text = std::string(
                                 "*PPD-Adobe: \"4.3\"\n"
                                 "*Manufacturer: \"Ombrel\"\n"
                                 "*OpenGroup: InstallableOptions/Options Installed\n"
                                 "*OpenUI *OBFax/Fax Card: Boolean\n"
                                 "*DefaultOBFax: ") +
                             (fax ? "True" : "False") +
                             "\n*OBFax True/Installed: \"\"\n"
                             "*OBFax False/Not Installed: \"\"\n"
                             "*CloseUI: *OBFax\n"
                             "*CloseGroup: InstallableOptions\n";
    FILE* file = tmpfile();
    if (!file) {
      ADD_FAILURE() << "no temporary file";
      return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    // Writing left the position at the end; rewinding lets ppdOpen read from the first line.
    std::rewind(file);
    ppd_ = ppdOpen(file);
    std::fclose(file);
    EXPECT_TRUE(ppd_) << "the fixture PPD does not parse";
    if (ppd_) EXPECT_TRUE(LoadInstallableOptions(ppd_, InstalledFeatures));
  }
  ~InstalledOptionsFixture() {
    // The options are unloaded first, because ppdClose frees the PPD they were loaded from.
    UnloadInstallableOptions();
    if (ppd_) ppdClose(ppd_);
  }
  // A copy would close the same ppd_ twice.
  InstalledOptionsFixture(const InstalledOptionsFixture&) = delete;
  InstalledOptionsFixture& operator=(const InstalledOptionsFixture&) = delete;

 private:
  ppd_file_t* ppd_ = nullptr;
};
