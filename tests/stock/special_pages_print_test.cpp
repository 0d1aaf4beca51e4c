// The special-pages report printed through a private CUPS scheduler (scripts/test-cupsd):
// the covers' trays are features of the printed PostScript, and the insert and exception
// lists reach the printer's filter in the maker's entries exactly as the ticket holds them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "platform/cf/plist.h"
#include "platform/print/ticket.h"
#include "stock/page_lists.h"
#include "test_support.h"

namespace {

using testing_support::CommandOutput;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Every shell command of the fixture goes through this script with start, add or stop as its first
// argument and the scheduler's directory as its second.
const std::string kScript = std::string(OMBREL_SOURCE_DIR) + "/scripts/test-cupsd";
const std::string kPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";
constexpr char kQueue[] = "md4410";

// A one-page PDF.
std::string OnePagePDF() {
  const std::string text = "BT /F1 24 Tf 72 700 Td (Report) Tj ET";
  // Position sets the object number: element i is written as object i + 1, and references such as
  // "4 0 R" rely on it, so an object put in the middle means renumbering them.
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    // The offset is taken before the object is appended, because the table must point at the first
    // byte of "N 0 obj". Object 1 lands at 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The 6 counts the free entry 0 and the five objects; it and /Size in the trailer are literals
  // that must change with the array above.
  pdf += "xref\n0 6\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    // An entry of the table is exactly 20 bytes, the blank before the newline included, for
    // example "0000000009 00000 n \n"; readers find entries by multiplying.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
}

class SpecialPagesPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cupsd = std::string(OMBREL_BUILD_DIR) + "/cupsd/SpecialPagesReport";
    // A .prn left by an earlier run would satisfy the wait for the printed file before this run's
    // job had printed.
    std::filesystem::remove_all(cupsd);
    CommandOutput o = testing_support::RunCommand(
        dir, kScript + " start " + cupsd + " --watch " + std::to_string(::getpid()));
    ASSERT_EQ(0, o.status) << "the private scheduler did not start:\n" << o.err;
    // The trailing newlines are stripped next since the value is put into shell commands, where a
    // newline would end the command right after CUPS_SERVER=.
    server = ReadText(cupsd + "/server");
    while (!server.empty() && server.back() == '\n') server.pop_back();
    o = testing_support::RunCommand(dir, kScript + " add " + cupsd + " " + kQueue + " " + kPrinter);
    ASSERT_EQ(0, o.status) << o.err;
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so a scheduler that started
    // but refused the queue is still told to stop.
    if (!cupsd.empty()) (void)testing_support::RunCommand(dir, kScript + " stop " + cupsd);
  }
  TempDir dir;
  std::string cupsd, server;
};

TEST_F(SpecialPagesPrintTest, TheReportPrintsWithItsCoversAndLists) {
  WriteText(dir / "report.pdf", OnePagePDF());
  const CommandOutput o = testing_support::RunCommand(
      dir, "CUPS_SERVER=" + server + " OMBREL_SUPPORT_DIR=" + (dir / "support") +
               " OMBREL_PREFERENCES_DIR=" + (dir / "prefs") +
               " OMBREL_EXTRA_PANELS=GetSpecialPagesPanelInterface " + PDEHOST + " --plugins " +
               OMBREL_PLUGIN_DIR + " --queue " + kQueue + " --scenario " + OMBREL_SOURCE_DIR +
               "/examples/report-covers-inserts.txt --out " + (dir / "ticket.plist") + " --print " +
               (dir / "report.pdf"));
  ASSERT_EQ(0, o.status) << o.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(o.out, m, std::regex("job-id ([0-9]+)"))) << o.out;

  // The job is done once nothing of the queue is left to print.
  const std::string printed = cupsd + "/printed/" + kQueue + ".prn";
  // Up to 600 rounds with a pause of 100 ms give the job at least a minute. Running out is no
  // failure here; the checks on the printed text decide.
  for (int i = 0; i < 600; ++i) {
    const CommandOutput left = testing_support::RunCommand(
        dir, "CUPS_SERVER=" + server + " lpstat -W not-completed -o " + kQueue + " | wc -l");
    // An empty queue alone does not show that anything was printed, so the output file must exist
    // as well.
    if (left.status == 0 && std::stoul(left.out) == 0 && std::filesystem::exists(printed)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string postscript = ReadText(printed);
  ASSERT_FALSE(postscript.empty());
  for (const char* feature :
       {"%%BeginFeature: *OBFrontCoverSheet Auto\n", "%%BeginFeature: *OBBackCoverSheet Auto\n"})
    EXPECT_NE(std::string::npos, postscript.find(feature)) << feature;

  // The filter's copy of the maker's entries holds the lists as written.
  std::string xml;
  // The filter's XML is spread over comment lines of the PostScript; joining what follows each
  // prefix restores the document. The iterator refers to this regex and to postscript, so both
  // must outlive the loop.
  const std::regex line("%%OmbrelFeatures: ([^\n]*)\n");
  for (auto it = std::sregex_iterator(postscript.begin(), postscript.end(), line);
       it != std::sregex_iterator(); ++it)
    xml += (*it)[1].str() + "\n";
  std::string error;
  const cf::Ref<cf::Object> features = cf::PropertyListCreateFromXMLData(
      std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()), &error);
  const auto* seen = cf::Cast<cf::Dictionary>(features.get());
  ASSERT_NE(seen, nullptr) << error;
  OSStatus status = noErr;
  auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &status, nullptr);
  ASSERT_TRUE(ticket);
  // equals compares the contents, so an element lost, added or altered on the way to the filter
  // fails here.
  for (const char* key : {kInsertListKey, kExceptionListKey}) {
    SCOPED_TRACE(key);
    const cf::Array* written = nullptr;
    ASSERT_EQ(ticket->getArray(key, &written), noErr);
    ASSERT_NE(seen->get(key), nullptr);
    EXPECT_TRUE(seen->get(key)->equals(*written));
  }
}

}  // namespace
