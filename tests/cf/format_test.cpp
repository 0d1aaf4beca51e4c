/*
 * Checks the printf-style formatter, which takes its arguments as a typed list and also accepts %@
 * for objects. One table pairs format strings with exact results, including formats that ask for
 * absent or differently typed arguments; a second test makes sure the process locale does not
 * change the decimal separator.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/cf/format.h"

namespace {

TEST(Format, ConversionsTheSystemUses) {
  auto name = cf::String::Create("Letter");
  auto number = cf::Number::CreateInteger(42);
  struct Case {
    const char* name;
    std::string got;
    const char* want;
  };
  // A conversion without an argument yields nothing, so a%@b%dc gives abc. A value of another type
  // is converted: %d cuts 2.9 to 2 and %s prints 5 as text. Unknown conversions, %n among them,
  // are copied out and consume no argument, which is why %s still finds x after %n.
  const Case cases[] = {
      {"object", cf::FormatString("%@ paper", {name}), "Letter paper"},
      {"number object", cf::FormatString("[%@]", {number}), "[42]"},
      {"null object", cf::FormatString("%@", {static_cast<const cf::Object*>(nullptr)}), "(null)"},
      {"int and long", cf::FormatString("%d/%ld", {-7, 123456789012L}), "-7/123456789012"},
      {"char and c string", cf::FormatString("%c%s", {'x', "yz"}), "xyz"},
      {"fixed", cf::FormatString("%f|%.4f", {1.5, 2.0 / 3}), "1.500000|0.6667"},
      {"percent", cf::FormatString("100%%", {}), "100%"},
      {"width and zero pad", cf::FormatString("%02X %5d|%-3d|", {10, 42, 7}), "0A    42|7  |"},
      {"positions", cf::FormatString("%2$@ %1$@", {name, number}), "42 Letter"},
      {"missing argument", cf::FormatString("a%@b%dc", {}), "abc"},
      {"mismatched argument", cf::FormatString("%d %s", {2.9, 5}), "2 5"},
      {"unknown conversion kept", cf::FormatString("%y%d", {3}), "%y3"},
      {"trailing percent", cf::FormatString("50%", {}), "50%"},
      {"huge width is capped", cf::FormatString("%999999999d", {1}).substr(0, 2), "  "},
      // Translations are outside input: they may ask for more or other arguments.
      {"position past the arguments", cf::FormatString("%3$@|%1$d", {7}), "|7"},
      {"width from a missing argument", cf::FormatString("[%*d]", {}), "[]"},
      {"%n never writes", cf::FormatString("%d%n%s", {1, "x"}), "1%nx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Format, FullStopInEveryLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the next setlocale call may overwrite the text old points to.
  const std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "locales-all provides de_DE.UTF-8";
  // The C library's own printf would give 2,5000 here.
  EXPECT_EQ(cf::FormatString("%.4f", {2.5}), "2.5000");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
