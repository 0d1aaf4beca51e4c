// examples/fax-cover-sheet.txt played by pdehost on the default sample printer with the
// fixture address book and the user's own card: the ticket's fax options, the new picture
// in the cover-sheet library, and the cover page the last preview rendered, read through
// poppler's text layout. The dialogs' pictures are kept in the build folder for a person.
#include <glib.h>
#include <gtest/gtest.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/print/ticket.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::TempDir;

constexpr char kOwnCard[] =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:0b6c9d7e-1f2a-4b3c-8d4e-5f6a7b8c9d0e\r\n"
    "FN:Mia Berg\r\nN:Berg;Mia;;;\r\nORG:Berg Design\r\n"
    "TEL;TYPE=work;PREF=1:+1 503 555 0101\r\nEMAIL;TYPE=work:mia@berg-design.example\r\n"
    "X-OMBREL-ME:TRUE\r\nEND:VCARD\r\n";

// One line of the page as poppler lays its text out: its characters and where they stand
// (points, y downwards from the top of the page).
struct Line {
  std::string text;
  double left = 1e9, top = 0;
};

struct Page {
  double width = 0, height = 0;
  std::string text;  // everything, as poppler reads it
  std::vector<Line> lines;
};

bool ReadPage(const fs::path& file, Page* out) {
  const std::string bytes = testing_support::ReadText(file);
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
  g_bytes_unref(data);
  if (!document) {
    if (error) g_error_free(error);
    return false;
  }
  PopplerPage* page = poppler_document_get_page(document, 0);
  poppler_page_get_size(page, &out->width, &out->height);
  PopplerRectangle* boxes = nullptr;
  guint count = 0;
  char* utf8 = poppler_page_get_text(page);
  out->text = utf8 ? utf8 : "";
  if (poppler_page_get_text_layout(page, &boxes, &count)) {
    glong length = 0;
    gunichar* chars = g_utf8_to_ucs4_fast(utf8, -1, &length);
    for (guint i = 0; i < count && static_cast<glong>(i) < length; ++i) {
      if (chars[i] == '\n') {
        out->lines.emplace_back();
        continue;
      }
      if (out->lines.empty()) out->lines.emplace_back();
      Line& line = out->lines.back();
      if (line.text.empty()) line.top = boxes[i].y1;
      char encoded[8] = {};
      g_unichar_to_utf8(chars[i], encoded);
      line.text += encoded;
      line.left = std::min(line.left, boxes[i].x1);
    }
    g_free(chars);
    g_free(boxes);
  }
  g_free(utf8);
  g_object_unref(page);
  g_object_unref(document);
  std::erase_if(out->lines, [](const Line& l) { return l.text.empty(); });
  return true;
}

TEST(CoverSheetExample, TheSenderAllRecipientsNotesAndAPictureReachTicketAndPage) {
  TempDir dir;
  fs::create_directories(dir / "prefs");
  fs::create_directories(dir / "support");
  fs::copy_file(std::string(OMBREL_TEST_DATA) + "/addressbook/fax-contacts.vcf",
                dir / "contacts.vcf");
  testing_support::WriteText(dir / "contacts.vcf",
                             testing_support::ReadText(dir / "contacts.vcf") + kOwnCard);
  int status = -1;
  const std::string log =
      RunCommand("env LC_ALL=en_US.UTF-8 OMBREL_ADDRESS_BOOK=" + (dir / "contacts.vcf") +
                     " OMBREL_PREFERENCES_DIR=" + (dir / "prefs") +
                     " OMBREL_SUPPORT_DIR=" + (dir / "support") + " " + PDEHOST + " --plugins " +
                     OMBREL_PLUGIN_DIR + " --scenario " + OMBREL_SOURCE_DIR +
                     "/examples/fax-cover-sheet.txt --screenshots " + (dir / "shots") +
                     " --preview-pdfs " + (dir / "previews") + " --out " + (dir / "ticket.plist"),
                 &status);
  ASSERT_EQ(status, 0) << log;

  OSStatus err = noErr;
  std::string error;
  auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &err, &error);
  ASSERT_TRUE(ticket) << error;
  const cf::Dictionary* fax = nullptr;
  ASSERT_EQ(ticket->getDictionary("com.ombrel.print.FaxOptions", &fax), noErr);
  auto text = [fax](const char* key) {
    const cf::String* s = fax->get<cf::String>(key);
    return s ? s->str() : std::string("(none)");
  };
  auto number = [fax](const char* key) {
    const cf::Number* n = fax->get<cf::Number>(key);
    return n && n->int64Value() ? *n->int64Value() : -1;
  };
  EXPECT_TRUE(cf::IsTrue(fax->get("CoverSheet")));
  EXPECT_TRUE(cf::IsTrue(fax->get("ShowSender")));
  EXPECT_EQ(text("SenderName"), "Mia Berg");
  EXPECT_EQ(text("SenderOrganization"), "Berg Design");
  EXPECT_EQ(text("SenderPhoneNumber"), "+1 503 555 0101");
  EXPECT_EQ(text("SenderEmailAddress"), "mia@berg-design.example");
  EXPECT_EQ(text("SenderFaxNumber"), "+1 503 555 0102");
  EXPECT_EQ(text("LocalizedFromLabel"), "From:");
  EXPECT_EQ(text("LocalizedToLabel"), "To:");
  EXPECT_EQ(number("ShowRecipients"), 2);
  EXPECT_TRUE(cf::IsTrue(fax->get("ShowWatermark")));
  EXPECT_EQ(text("WatermarkName"), "CONFIDENTIAL");
  EXPECT_EQ(number("Size"), 1);
  EXPECT_EQ(text("CoverSheetNotes"), "The signed contract follows on 3 pages.");
  EXPECT_NE(testing_support::ReadText(dir / "support/Ombrel/com.ombrel.printing.faximage.plist")
                .find("<string>CONFIDENTIAL</string>"),
            std::string::npos);

  // The last cover page the previews rendered is the page the job's options describe.
  std::vector<fs::path> previews;
  for (const auto& file : fs::directory_iterator(dir / "previews")) previews.push_back(file.path());
  std::sort(previews.begin(), previews.end());
  Page page;
  fs::path cover;
  for (auto it = previews.rbegin(); it != previews.rend() && cover.empty(); ++it)
    if (ReadPage(*it, &page) && page.text.find("Notes:") != std::string::npos) cover = *it;
  ASSERT_FALSE(cover.empty()) << "no preview shows the cover page";
  fs::copy_file(cover, std::string(OMBREL_BUILD_DIR) + "/example-fax-cover-sheet.pdf",
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(page.width, 612);
  EXPECT_EQ(page.height, 792);
  const std::vector<std::string> expected = {
      "From:",
      "Mia Berg",
      "Berg Design",
      "mia@berg-design.example",
      "Phone : +1 503 555 0101",
      "Fax : +1 503 555 0102",
      "To:",
      "Åsa Lindqvist, Brightwater Print Cooperative, Front Desk",
      "Notes:",
      "The signed contract follows on 3 pages.",
  };
  std::vector<Line> block;
  for (const Line& line : page.lines)
    if (std::find(expected.begin(), expected.end(), line.text) != expected.end())
      block.push_back(line);
  ASSERT_EQ(block.size(), expected.size()) << page.text;
  // Poppler reads the text in its own order; the page has it top to bottom.
  std::sort(block.begin(), block.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(block[i].text, expected[i]);
    EXPECT_NEAR(block[i].left, 31, 1.5);  // a glyph's box starts near its origin
  }
  // The first line's box starts where the pen stood: 72 points below the text area's top.
  EXPECT_NEAR(block[0].top, 792 - 689, 0.05);
  // The picture's text is on the page too, turned: poppler reads it in pieces.
  std::string letters;
  for (const Line& line : page.lines)
    if (std::find(expected.begin(), expected.end(), line.text) == expected.end())
      for (char c : line.text)
        if (c >= 'A' && c <= 'Z') letters += c;
  EXPECT_NE(letters.find("CONFIDENTIAL"), std::string::npos) << page.text;

  int cover_shots = 0, setup_shots = 0;
  for (const auto& file : fs::directory_iterator(dir / "shots")) {
    const std::string base = file.path().filename().string();
    if (base.find("-Cover.png") != std::string::npos) ++cover_shots;
    if (base.find("-Setup.png") != std::string::npos) ++setup_shots;
    if (base.find("-Cover.png") != std::string::npos ||
        base.find("-Setup.png") != std::string::npos ||
        base.find("-Editor.png") != std::string::npos)
      fs::copy_file(file.path(), std::string(OMBREL_BUILD_DIR) + "/example-fax-cover-sheet-" + base,
                    fs::copy_options::overwrite_existing);
  }
  EXPECT_GE(cover_shots, 2);
  EXPECT_GE(setup_shots, 2);
}

// A run that writes no ticket writes no previews either, and leaves those of an earlier
// run as they were.
TEST(CoverSheetExample, ACancelledDialogWritesNoPreviews) {
  TempDir dir;
  fs::create_directories(dir / "support");
  fs::create_directories(dir / "previews");
  testing_support::WriteText(dir / "previews/preview-001.pdf", "earlier");
  testing_support::WriteText(dir / "cancel.txt",
                             "show \"Printer Features\"\npanel \"Layout/Watermark\"\ncancel\n");
  int status = -1;
  const std::string log =
      RunCommand("env OMBREL_SUPPORT_DIR=" + (dir / "support") +
                     " OMBREL_PREFERENCES_DIR=" + dir.path() + " " + PDEHOST + " --plugins " +
                     OMBREL_PLUGIN_DIR + " --scenario " + (dir / "cancel.txt") +
                     " --preview-pdfs " + (dir / "previews") + " --out " + (dir / "ticket.plist"),
                 &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_FALSE(fs::exists(dir / "ticket.plist"));
  EXPECT_EQ(testing_support::ReadText(dir / "previews/preview-001.pdf"), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "previews"), fs::directory_iterator()), 1);
}

}  // namespace
