/*
 * Checks the parser for .strings tables, the key and value files behind localised text.
 * ParseStringsTable is given text in memory and must either fill the table or fail with a message
 * and the line of the fault, counted from 1; LoadStringsTable does the same for a file and puts
 * its path before the line. The lists of faulty texts carry many of the rules, since each row
 * fixes which line is blamed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cf/strings_table.h"
#include "test_support.h"

namespace {

TEST(StringsTable, ReadsEntriesCommentsAndEscapes) {
  // \U takes four hex digits, so the x after \U00A0 is plain text. \UD83D\UDDA8 is a surrogate
  // pair and joins to one character, U+1F5A8, or F0 9F 96 A8 in UTF-8. A key without a value
  // stands for itself, and a repeated key keeps its last value.
  const char* text =
      "\xEF\xBB\xBF/* Paper/Output panel */\n"
      "\"PaperOutput\" = \"Paper/Output\";\n"
      "// a line comment\n"
      "\"Quote\" = \"say \\\"hi\\\"\\n\\tnow\";\n"
      "\"Unicode\" = \"\\U00e9\\U00A0x\\UD83D\\UDDA8\";\n"
      "Bare = word.value;\n"
      "\"Self\";\n"
      "\"PaperOutput\" = \"replaced\";\n";
  cf::StringsTable table;
  int line = 0;
  std::string message;
  ASSERT_TRUE(cf::ParseStringsTable(text, &table, &line, &message)) << line << ": " << message;
  EXPECT_EQ(table.at("PaperOutput"), "replaced");
  EXPECT_EQ(table.at("Quote"), "say \"hi\"\n\tnow");
  EXPECT_EQ(table.at("Unicode"), "\xC3\xA9\xC2\xA0x\xF0\x9F\x96\xA8");
  EXPECT_EQ(table.at("Bare"), "word.value");
  EXPECT_EQ(table.at("Self"), "Self");
}

TEST(StringsTable, FaultsNameTheirLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"missing semicolon", "\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";", 3},
      {"missing equals", "\n\n\"a\" \"b\";", 3},
      {"unterminated string", "\"a\" = \"b\";\n\"c\" = \"no end;\n\n", 2},
      {"unterminated comment", "\"a\" = \"b\";\n/* open\n", 2},
      {"unknown escape", "\"a\" = \"\\q\";", 1},
      {"short \\U", "\"a\" = \"\\U12\";", 1},
      {"lone surrogate", "\"a\" = \"\\UD800\";", 1},
      {"invalid UTF-8", "\"a\" = \"b\";\n\"c\" = \"\xFF\";", 2},
      {"UTF-16", "\xFF\xFE\"\0a\0\"\0", 1},
      {"value missing", "\"a\" =", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cf::StringsTable table{{"kept", "yes"}};
    int line = 0;
    std::string message;
    EXPECT_FALSE(cf::ParseStringsTable(c.text, &table, &line, &message));
    EXPECT_EQ(line, c.line);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(table.size(), 1u) << "a failed parse leaves the table alone";
  }
}

// The line of the first byte that is not UTF-8, found in one pass; a check by growing
// prefixes once blamed line 1 for any text with a character of several bytes there.
TEST(StringsTable, TextThatIsNotUTF8FailsAtTheLineOfItsFirstBadByte) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"bad byte on line 4 after a valid \u00E9 on line 1",
       "\"caf\xC3\xA9\" = \"x\";\n\"b\" = \"c\";\n\n\"d\" = \"\xFF\";\n", 4},
      {"truncated sequence at the end", "\"a\" = \"\xC3\xA9\";\n\"b\" = \"c\";\n\xE6\xB8", 3},
      {"overlong encoding", "\"a\" = \"b\";\n\"c\" = \"\xC0\xAF\";\n", 2},
      {"surrogate", "\"\xC3\xA9\" = \"x\";\n\n\"c\" = \"\xED\xA0\x80\";\n", 3},
      {"a sequence cut by a line end", "\"a\" = \"\xC3\n\";\n", 1},
      {"a stray continuation byte after a byte-order mark", "\xEF\xBB\xBF\n\n\x80", 3},
      {"past U+10FFFF", "\"a\" = \"\xF0\x9F\x96\xA8\";\n\"b\" = \"\xF4\x90\x80\x80\";", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cf::StringsTable table;
    int line = 0;
    std::string message;
    EXPECT_FALSE(cf::ParseStringsTable(c.text, &table, &line, &message));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(message, "text is not valid UTF-8");
  }
}

TEST(StringsTable, FileErrorsNameFileAndLine) {
  testing_support::TempDir dir;
  testing_support::WriteText(dir / "Localizable.strings", "\"a\" = \"b\";\n\"c\" = ;\n");
  cf::StringsTable table;
  std::string error;
  EXPECT_EQ(cf::LoadStringsTable(dir / "Localizable.strings", &table, &error),
            coreFoundationUnknownErr);
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(error.rfind(dir / "Localizable.strings:2: ", 0), 0u) << error;
  EXPECT_EQ(cf::LoadStringsTable(dir / "none.strings", &table, &error), fnfErr);
}

}  // namespace
