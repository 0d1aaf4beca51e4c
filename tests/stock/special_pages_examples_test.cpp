// The special-pages example scenarios of examples/, played by pdehost with the shipped
// bundle on the full sample printer, the Special Pages panel named to the shell; each
// written ticket is read back through plistutil and checked entry by entry.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/print/ticket.h"
#include "stock/page_lists.h"
#include "test_support.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteText;

const std::string kExamples = std::string(OMBREL_SOURCE_DIR) + "/examples/";
const std::string kPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";

// A list entry of the ticket as one line per element: "StartPage-EndPage xQuantity
// Stock{Key=value,...}" with the parts the element has.
std::vector<std::string> ListOf(const print::Ticket& ticket, const char* key) {
  std::vector<std::string> out;
  const cf::Array* array = nullptr;
  if (ticket.getArray(key, &array) != noErr || !array) return out;
  for (long i = 0; i < array->count(); ++i) {
    const auto* element = cf::Cast<cf::Dictionary>(array->at(i));
    if (!element) {
      out.push_back("(not a dictionary)");
      continue;
    }
    auto text = [&](const cf::Dictionary* d, const char* k) {
      const cf::Object* v = d->get(k);
      return v ? v->description() : std::string();
    };
    std::string line = text(element, kSpecialPageStartPageKey);
    if (element->get(kExceptionEndPageKey)) line += "-" + text(element, kExceptionEndPageKey);
    if (element->get(kInsertQuantityKey)) line += " x" + text(element, kInsertQuantityKey);
    line += " Stock{";
    if (const auto* stock = cf::Cast<cf::Dictionary>(element->get(kSpecialPageStockKey))) {
      bool first = true;
      for (const auto& [k, v] : stock->entries()) {
        line += (first ? "" : ",") + k + "=" + (v ? v->description() : "");
        first = false;
      }
    }
    out.push_back(line + "}");
  }
  return out;
}

std::string PPDChoice(const print::Ticket& ticket, const char* keyword) {
  const cf::Dictionary* ppd = nullptr;
  if (ticket.getPPDDict(&ppd) != noErr || !ppd) return "(no PPD dictionary)";
  const cf::Object* value = ppd->get(keyword);
  return value ? value->description() : "(absent)";
}

struct Example {
  const char* scenario;
  std::vector<std::string> inserts, ranges;
  const char* frontCoverTray;
  const char* backCoverTray;
  std::vector<std::string> windows;  // each in at least one screenshot
};

class SpecialPagesExamples : public ::testing::TestWithParam<Example> {};

TEST_P(SpecialPagesExamples, WriteTheirTicket) {
  const Example& example = GetParam();
  TempDir dir;
  WriteText(dir / "lsan.supp", "leak:libfontconfig.so\n");
  std::filesystem::create_directories(dir / "prefs");
  // Names that are no panel entry points, and the panel twice, are passed over.
  const std::string command =
      "env LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp") +
      " OMBREL_PREFERENCES_DIR=" + (dir / "prefs") + " OMBREL_SUPPORT_DIR=" + (dir / "support") +
      " OMBREL_EXTRA_PANELS=OmbrelPDEPluginFactory,GetSpecialPagesPanelInterface,"
      "GetSpecialPagesPanelInterface " +
      PDEHOST + " --plugins " + OMBREL_PLUGIN_DIR + " --ppd " + kPrinter + " --scenario " +
      kExamples + example.scenario + " --screenshots " + (dir / "shots") + " --out " +
      (dir / "ticket.plist");
  int status = -1;
  const std::string log = RunCommand(command, &status);
  ASSERT_EQ(status, 0) << log;

  for (const std::string& window : example.windows) {
    SCOPED_TRACE(window);
    bool shown = false;
    for (const auto& file : std::filesystem::directory_iterator(dir / "shots"))
      shown =
          shown || file.path().filename().string().find("-" + window + ".png") != std::string::npos;
    EXPECT_TRUE(shown);
  }

  // plistutil reads the ticket: to the binary form and back.
  ASSERT_EQ(RunCommand("plistutil -i " + (dir / "ticket.plist") + " -f bin -o " +
                           (dir / "ticket.bin") + " && plistutil -i " + (dir / "ticket.bin") +
                           " -f xml -o " + (dir / "again.plist"),
                       &status),
            "");
  ASSERT_EQ(status, 0);
  OSStatus err = noErr;
  std::string error;
  auto ticket = print::Ticket::CreateFromFile(dir / "again.plist", &err, &error);
  ASSERT_TRUE(ticket) << error;
  EXPECT_EQ(ListOf(*ticket, kInsertListKey), example.inserts);
  EXPECT_EQ(ListOf(*ticket, kExceptionListKey), example.ranges);
  EXPECT_EQ(PPDChoice(*ticket, "OBFrontCoverSheet"), example.frontCoverTray);
  EXPECT_EQ(PPDChoice(*ticket, "OBBackCoverSheet"), example.backCoverTray);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, SpecialPagesExamples,
    ::testing::Values(
        // Covers on the default trays; yellow inserts after pages 3 and 5; pages 10 to 12
        // on clear transparencies.
        Example{"report-covers-inserts.txt",
                {"3 x1 Stock{Color=3}", "5 x1 Stock{Color=3}"},
                {"10-12 Stock{Color=6,Type=2}"},
                "Auto",
                "Auto",
                {"Print", "Basic_Covers", "Inserts", "Office_Exceptions"}},
        // The insert after page 4 deleted and restored, the one after page 6 deleted.
        Example{"inserts-undo.txt",
                {"2 x1 Stock{}", "4 x1 Stock{}"},
                {},
                "Tray3",
                "None",
                {"Print", "Basic_Covers", "Inserts", "Alert"}}),
    [](const ::testing::TestParamInfo<Example>& info) {
      std::string name;
      for (const char* c = info.param.scenario; *c && *c != '.'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
