/*
 * Expands a printf-style format in one pass: plain text is copied, and each directive is parsed
 * into flags, width, precision, length and argument index, then turned into text by the case for
 * its conversion letter. Arguments are fetched by index and converted to an integer, a double or
 * text from whatever type they hold, so the letter decides the form of the output. The numeric
 * cases build the sign or base prefix apart from the digits, and Pad joins the two so that zero
 * padding goes between them. nextArg carries the argument position from one directive to the next.
 */
#include "platform/cf/format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace cf {
namespace {

// The parsed form of one directive. A width or precision of -1 means none was given; for precision
// this differs from 0, since "%.0f" asks for no decimals while "%f" gets six.
struct Directive {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = -1;
  int precision = -1;
  // %d and %i are cut to this many bits too.
  int lengthBits = 32;  // of the integer argument for %u %x %o
};

// An index past the end gives null, which the converters below accept and turn into 0 or empty
// text.
const FormatArg* ArgAt(std::initializer_list<FormatArg> args, std::size_t index) {
  return index < args.size() ? args.begin() + index : nullptr;
}

// Doubles lose their fraction (2.7 gives 2). The limit 9.2e18 lies just under 2^63, because
// converting a larger double to a 64-bit integer is undefined; such values, infinities and NaN
// give 0, as does text.
std::int64_t AsInteger(const FormatArg* arg) {
  if (!arg) return 0;
  const auto& v = arg->value();
  if (auto i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(*d);
  }
  if (auto o = std::get_if<const Object*>(&v)) {
    if (auto n = Cast<Number>(*o)) {
      if (auto i = n->int64Value()) return *i;
      if (auto d = n->doubleValue(); d && std::isfinite(*d) && std::fabs(*d) < 9.2e18)
        return static_cast<std::int64_t>(*d);
    }
    if (auto b = Cast<Boolean>(*o)) return b->value();
  }
  return 0;
}

double AsDouble(const FormatArg* arg) {
  if (!arg) return 0;
  const auto& v = arg->value();
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto o = std::get_if<const Object*>(&v)) {
    if (auto n = Cast<Number>(*o)) {
      // getValue refuses an integer that a double cannot hold exactly, such as 2^53 + 1; the
      // fallback below accepts the rounded value instead.
      double d;
      if (n->getValue(kCFNumberFloat64Type, &d)) return d;
      if (auto i = n->int64Value()) return static_cast<double>(*i);
    }
  }
  return 0;
}

std::string AsText(const FormatArg* arg) {
  if (!arg) return {};
  const auto& v = arg->value();
  if (auto s = std::get_if<std::string_view>(&v)) return std::string(*s);
  if (auto o = std::get_if<const Object*>(&v)) return *o ? (*o)->description() : "(null)";
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  // A double is all that is left here. to_chars without a precision gives the shortest text that
  // reads back as the same value.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Pads body (with its sign or prefix kept in front of zero padding) to the width.
void Pad(std::string& out, const Directive& directive, std::string prefix, std::string body,
         bool numeric) {
  // Lengths are in UTF-8 bytes, not characters. The '-' flag is tested before '0', so it wins when
  // both are given. Width 6 with '0', prefix "-" and body "42" gives "-00042".
  const std::size_t len = prefix.size() + body.size();
  const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
  if (len >= width) {
    out += prefix + body;
  } else if (directive.left) {
    out += prefix + body + std::string(width - len, ' ');
  } else if (directive.zero && numeric) {
    out += prefix + std::string(width - len, '0') + body;
  } else {
    out += std::string(width - len, ' ') + prefix + body;
  }
}

std::string Digits(std::uint64_t v, int base, bool upper) {
  char buf[72];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, base);
  std::string s(buf, end);
  if (upper)
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Formats the magnitude; the caller supplies the sign as a prefix, hence the fabs below.
std::string FloatBody(double d, char conv, int precision, bool alt) {
  if (std::isnan(d)) return std::isupper(static_cast<unsigned char>(conv)) ? "NAN" : "nan";
  if (std::isinf(d)) return std::isupper(static_cast<unsigned char>(conv)) ? "INF" : "inf";
  if (precision < 0) precision = 6;
  if (precision > 300) precision = 300;
  std::chars_format fmt = std::chars_format::fixed;
  if (conv == 'e' || conv == 'E') fmt = std::chars_format::scientific;
  if (conv == 'g' || conv == 'G') fmt = std::chars_format::general;
  if ((conv == 'g' || conv == 'G') && precision == 0) precision = 1;
  // Large enough for the longest fixed output: 309 digits before the point, the point and 300
  // decimals.
  std::vector<char> buf(static_cast<std::size_t>(precision) + 400);
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(d), fmt, precision);
  if (ec != std::errc()) return {};
  std::string s(buf.data(), end);
  // With '#' a point is kept even when no decimals follow it, and it goes before the exponent: "5"
  // becomes "5." and "5e+00" becomes "5.e+00".
  if (alt && s.find('.') == std::string::npos) {
    auto e = s.find_first_of("eE");
    s.insert(e == std::string::npos ? s.size() : e, ".");
  }
  if (std::isupper(static_cast<unsigned char>(conv)))
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string FormatString(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  std::size_t nextArg = 0;
  std::size_t i = 0;
  const std::size_t n = format.size();
  // Reads digits from pos and moves past them; no digits gives 0. The value stops growing once it
  // reaches 100000, so it stays at or below 999999 and fits an int, while surplus digits are still
  // skipped.
  auto readNumber = [&](std::size_t& pos) {
    long v = 0;
    while (pos < n && std::isdigit(static_cast<unsigned char>(format[pos]))) {
      if (v < 100000) v = v * 10 + (format[pos] - '0');
      ++pos;
    }
    return static_cast<int>(v);
  };
  while (i < n) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // The place of the '%' is kept so that an unfinished or unknown directive can be copied out as
    // written.
    const std::size_t start = i++;
    Directive directive;
    // Position: "%2$@".
    std::size_t argIndex = nextArg;
    {
      // Looks ahead on a copy of i, since the digits are a position only if '$' follows. "%2$@"
      // selects index 1; in "%10d" i stays put and 10 is read again as the width.
      std::size_t p = i;
      const int pos = readNumber(p);
      if (p > i && p < n && format[p] == '$' && pos > 0) {
        argIndex = static_cast<std::size_t>(pos - 1);
        i = p + 1;
      }
    }
    for (; i < n; ++i) {
      const char f = format[i];
      if (f == '-') {
        directive.left = true;
      } else if (f == '+') {
        directive.plus = true;
      } else if (f == ' ') {
        directive.space = true;
      } else if (f == '0') {
        directive.zero = true;
      } else if (f == '#') {
        directive.alt = true;
      } else {
        break;
      }
    }
    if (i < n && format[i] == '*') {
      ++i;
      // A '*' takes its value from the argument before the one to be converted. A negative width
      // means left-aligned, as in C; INT32_MIN is handled apart because negating it overflows.
      directive.width = static_cast<int>(AsInteger(ArgAt(args, argIndex++)));
      if (directive.width < 0) {
        directive.left = true;
        directive.width = directive.width == INT32_MIN ? 0 : -directive.width;
      }
      if (directive.width > 100000) directive.width = 100000;
    } else if (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
      directive.width = readNumber(i);
    }
    if (i < n && format[i] == '.') {
      ++i;
      if (i < n && format[i] == '*') {
        ++i;
        const auto p = AsInteger(ArgAt(args, argIndex++));
        // A negative precision from an argument counts as none given.
        directive.precision = p < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(p, 100000));
      } else {
        // A '.' without digits gives precision 0.
        directive.precision = readNumber(i);
      }
    }
    // Length modifiers.
    while (i < n) {
      const char l = format[i];
      if (l == 'h') {
        directive.lengthBits = (i + 1 < n && format[i + 1] == 'h') ? 8 : 16;
        i += directive.lengthBits == 8 ? 2 : 1;
      } else if (l == 'l' || l == 'q' || l == 'z' || l == 'j' || l == 't' || l == 'L') {
        directive.lengthBits = 64;
        ++i;
      } else {
        break;
      }
    }
    // The format ended inside a directive, so its text is kept: "100%" stays "100%".
    if (i >= n) {
      out.append(format.substr(start));
      break;
    }
    const char conv = format[i++];
    if (conv == '%') {
      out += '%';
      continue;
    }
    const FormatArg* arg = ArgAt(args, argIndex);
    // Unknown letters pass this test and reach the default case, which keeps their text.
    if (!arg && std::strchr("@sSdiuxXocCfFeEgG", conv)) {
      // No argument for this conversion: it formats as nothing.
      nextArg = argIndex + 1;
      continue;
    }
    switch (conv) {
      case '@':
      case 's':
      case 'S': {
        std::string text = AsText(arg);
        if (directive.precision >= 0 &&
            static_cast<std::size_t>(directive.precision) < text.size()) {
          // Precision counts bytes, so the cut moves back to the start of a character. For "aé"
          // (61 C3 A9) and precision 2, byte 2 is a continuation byte; the cut moves to 1 and
          // leaves "a".
          std::size_t cut = static_cast<std::size_t>(directive.precision);
          while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
          text.resize(cut);
        }
        Pad(out, directive, "", std::move(text), false);
        break;
      }
      case 'd':
      case 'i': {
        std::int64_t v = AsInteger(arg);
        // Narrows the stored 64-bit value as C would: 4294967295 prints as -1 with "%d" but in
        // full with "%ld".
        if (directive.lengthBits == 32) v = static_cast<std::int32_t>(v);
        if (directive.lengthBits == 16) v = static_cast<std::int16_t>(v);
        if (directive.lengthBits == 8) v = static_cast<std::int8_t>(v);
        // Negates in unsigned arithmetic, because the smallest 64-bit integer has no positive
        // signed counterpart.
        const std::uint64_t mag =
            v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        std::string body = Digits(mag, 10, false);
        // For integers, precision is a minimum digit count: "%.3d" of 5 gives "005". Giving one
        // also turns off the '0' flag in the Pad call below.
        if (directive.precision >= 0 && body.size() < static_cast<std::size_t>(directive.precision))
          body.insert(0, static_cast<std::size_t>(directive.precision) - body.size(), '0');
        std::string prefix = v < 0 ? "-" : directive.plus ? "+" : directive.space ? " " : "";
        Pad(out, directive, prefix, body, directive.precision < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        std::uint64_t v = static_cast<std::uint64_t>(AsInteger(arg));
        // -1 gives "ffffffff" with "%x" and "ff" with "%hhx". 64 bits skip the mask, since
        // shifting by the full width is undefined.
        if (directive.lengthBits < 64) v &= (std::uint64_t{1} << directive.lengthBits) - 1;
        const int base = conv == 'u' ? 10 : conv == 'o' ? 8 : 16;
        std::string body = Digits(v, base, conv == 'X');
        if (directive.precision >= 0 && body.size() < static_cast<std::size_t>(directive.precision))
          body.insert(0, static_cast<std::size_t>(directive.precision) - body.size(), '0');
        std::string prefix;
        if (directive.alt && v != 0 && base == 16) prefix = conv == 'X' ? "0X" : "0x";
        // The octal mark is a leading zero in the digits themselves, added unless precision
        // already put one there: 8 gives "010".
        if (directive.alt && base == 8 && body[0] != '0') body.insert(0, "0");
        Pad(out, directive, prefix, body, directive.precision < 0);
        break;
      }
      case 'c':
      case 'C': {
        std::string body;
        // The mask keeps 21 bits, enough for any code point; AppendUTF8 writes U+FFFD for a
        // surrogate or a value above 0x10FFFF.
        AppendUTF8(body, static_cast<std::uint32_t>(AsInteger(arg) & 0x1FFFFF));
        Pad(out, directive, "", body, false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        const double d = AsDouble(arg);
        // signbit rather than d < 0, so that negative zero keeps its minus. NaN gets none.
        std::string prefix = std::signbit(d) && !std::isnan(d) ? "-"
                             : directive.plus                  ? "+"
                             : directive.space                 ? " "
                                                               : "";
        // Infinity and NaN are padded with spaces even when '0' is given.
        Pad(out, directive, prefix, FloatBody(d, conv, directive.precision, directive.alt),
            std::isfinite(d));
        break;
      }
      default:
        // Not a conversion we know: keep the text as written and consume nothing.
        out.append(format.substr(start, i - start));
        // Goes straight to the next round of the loop, past the update of nextArg, so the next
        // directive sees the same argument.
        continue;
    }
    // Also follows an explicit position: after "%2$@" a plain "%@" takes the third argument.
    nextArg = argIndex + 1;
  }
  return out;
}

// FormatString copies bytes from the format and text arguments unchecked; the UTF-8 test happens
// in String::Create.
Ref<String> StringCreateWithFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  return String::Create(FormatString(format, args));
}

}  // namespace cf
