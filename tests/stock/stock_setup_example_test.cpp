// The advanced paper example of examples/, played by pdehost on the default sample
// printer with the shipped bundle: its ticket is compared entry by entry with the ticket
// of the same visit to the panel that leaves the paper alone, so every entry the
// advanced selection wrote, and nothing else, is accounted for.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/cf/containers.h"
#include "platform/cf/plist.h"
#include "test_support.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteText;

const std::string kPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";

// Every entry of a dictionary and the dictionaries inside it, "outer/inner" to its text.
void Flatten(const cf::Dictionary& dict, const std::string& prefix,
             std::map<std::string, std::string>* out) {
  for (const auto& [key, value] : dict.entries()) {
    if (const auto* inner = cf::Cast<cf::Dictionary>(value.get()))
      Flatten(*inner, prefix + key + "/", out);
    else
      (*out)[prefix + key] = value ? value->description() : "(null)";
  }
}

// Plays scenario (a file) into pdehost; the written ticket's entries, flattened.
std::map<std::string, std::string> Play(const TempDir& dir, const std::string& scenario,
                                        const std::string& name) {
  const std::string out = dir / (name + ".plist");
  const std::string command =
      "env OMBREL_PREFERENCES_DIR=" + (dir / "prefs") + " OMBREL_SUPPORT_DIR=" + (dir / "support") +
      " " + PDEHOST + " --plugins " + OMBREL_PLUGIN_DIR + " --ppd " + kPrinter + " --scenario " +
      scenario + " --screenshots " + (dir / (name + "-shots")) + " --out " + out;
  int status = -1;
  const std::string log = RunCommand(command, &status);
  EXPECT_EQ(status, 0) << log;
  std::map<std::string, std::string> entries;
  std::string error;
  cf::Ref<cf::Object> ticket = cf::PropertyListCreateFromFile(out, nullptr, &error);
  const auto* dict = cf::Cast<cf::Dictionary>(ticket.get());
  EXPECT_TRUE(dict) << error;
  if (dict) Flatten(*dict, "", &entries);
  return entries;
}

TEST(AdvancedPaperExample, GivesTheJobItsStockAndChangesNothingElse) {
  TempDir dir;
  std::filesystem::create_directories(dir / "prefs");
  WriteText(dir / "plain.txt", "show \"Printer Features\"\npanel \"Paper/Output\"\nprint\n");
  const auto plain = Play(dir, dir / "plain.txt", "plain");
  const auto advanced =
      Play(dir, std::string(OMBREL_SOURCE_DIR) + "/examples/advanced-paper.txt", "advanced");
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(advanced.empty());

  // What the advanced selection changed: pink card stock, in the job's stock record and
  // as the printer's choices; the size stays the job's letter.
  const std::map<std::string, std::pair<const char*, const char*>> changed = {
      {"com.apple.print.ticket.PPDDict/MediaColor", {"White", "Pink"}},
      {"com.apple.print.ticket.PPDDict/MediaType", {"Standard", "CardStock"}},
      {"com.ombrel.print.JobLevelStock/Color", {"1", "5"}},
      {"com.ombrel.print.JobLevelStock/Type", {"1", "12"}},
  };
  // The delayed-print time is the clock's, whatever the job type.
  const std::string clock = "com.ombrel.print.JobType/DelayedPrintTime";
  std::map<std::string, std::string> all = plain;
  all.insert(advanced.begin(), advanced.end());
  for (const auto& [key, value] : all) {
    SCOPED_TRACE(key);
    if (key == clock) continue;
    const auto before = plain.find(key);
    const auto after = advanced.find(key);
    ASSERT_NE(before, plain.end()) << "written only with the advanced selection";
    ASSERT_NE(after, advanced.end()) << "left out with the advanced selection";
    if (const auto c = changed.find(key); c != changed.end()) {
      EXPECT_EQ(before->second, c->second.first);
      EXPECT_EQ(after->second, c->second.second);
    } else {
      EXPECT_EQ(after->second, before->second);
    }
  }
  // The job's stock record holds exactly these entries.
  std::map<std::string, std::string> stock;
  for (const auto& [key, value] : advanced)
    if (key.rfind("com.ombrel.print.JobLevelStock/", 0) == 0) stock[key.substr(31)] = value;
  EXPECT_EQ(stock,
            (std::map<std::string, std::string>{{"Color", "5"}, {"Size", "1"}, {"Type", "12"}}));

  // The dialog was shown, and drawn.
  bool shown = false;
  for (const auto& file : std::filesystem::directory_iterator(dir / "advanced-shots"))
    if (file.path().filename().string().find("-AdvancedStockSelection.png") != std::string::npos)
      shown = true;
  EXPECT_TRUE(shown);
}

}  // namespace
