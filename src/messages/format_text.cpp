/*
 * Expands a printf-style format against a list of value arguments into a string of bounded length.
 * FormatText walks the format once, copying plain characters, parsing each conversion into a
 * Conversion record, and consuming arguments in order through a cursor that yields null past the
 * end. AppendConversion renders one conversion: number conversions rebuild a C format with the
 * "ll" length letter and hand one 64-bit value to snprintf, while text and character conversions
 * are padded by AppendPadded. Widths and precisions are clamped to 1000 while parsing, which is
 * what keeps the fixed snprintf buffer large enough.
 */
#include "messages/format_text.h"

#include <cstdio>

namespace tavlin {
namespace {

// One conversion of a format, parsed.
struct Conversion {
  // Flag characters from "-0+ #" in the order written, passed unchanged into the rebuilt C format.
  std::string flags;
  // -1 means no width was written.
  int width = -1;
  // -1 means no precision; a "." with no digits or "*" after it gives 0.
  int precision = -1;
  int bits = 32;  // width of the argument as the length letters name it
  char conversion = 0;
};

// A missing argument or a text argument counts as 0, so a number conversion with no argument
// prints 0.
std::int64_t NumberOf(const FormatArg* arg) {
  if (arg == nullptr || arg->is_text()) return 0;
  return arg->number();
}

// Reinterprets a negative value as the unsigned value of its declared width,
// as the C library would.
unsigned long long AsUnsigned(std::int64_t value, int bits) {
  // Example: -1 with 32 bits masks to 0xFFFFFFFF, printed by "%u" as 4294967295; with 16 bits it
  // gives 65535.
  if (value >= 0 || bits >= 64) return static_cast<unsigned long long>(value);
  return static_cast<unsigned long long>(value) & ((1ULL << bits) - 1);
}

// Narrows only for the "h" and "hh" widths; 32 and 64 bits pass the value through unchanged.
std::int64_t AsSigned(std::int64_t value, int bits) {
  if (bits == 16) return static_cast<std::int16_t>(value);
  if (bits == 8) return static_cast<std::int8_t>(value);
  return value;
}

// Example: "%05.5u" parsed with 32 bits becomes "%05.5llu", so the format always names the
// unsigned long long or long long actually passed.
std::string CFormat(const Conversion& conv, const char* length, char conversion) {
  std::string f = "%" + conv.flags;
  if (conv.width >= 0) f += std::to_string(conv.width);
  if (conv.precision >= 0) f += "." + std::to_string(conv.precision);
  f += length;
  f += conversion;
  return f;
}

void AppendPadded(std::string* out, std::string_view body, const Conversion& conv) {
  // A width of 0 or -1 adds no padding; padding is always blanks, so the '0' flag has no effect on
  // text or characters.
  std::size_t width = conv.width > 0 ? static_cast<std::size_t>(conv.width) : 0;
  std::size_t pad = body.size() < width ? width - body.size() : 0;
  bool left = conv.flags.find('-') != std::string::npos;
  if (!left) out->append(pad, ' ');
  out->append(body);
  if (left) out->append(pad, ' ');
}

// The C library formats the numbers; the format it gets is rebuilt here from
// a parsed conversion with a wide length letter, so it always matches
// the one argument passed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void AppendConversion(std::string* out, const Conversion& conv, const FormatArg* arg) {
  // 1000 characters of width or precision plus the sign and digits of any 64-bit value stay under
  // this size.
  char buffer[1100];  // widths and precisions are capped at 1000
  switch (conv.conversion) {
    case 'd':
    case 'i':
    case 'n': {
      // A text given to a number conversion is printed as text, padded by width, with precision
      // ignored.
      if (arg && arg->is_text()) return AppendPadded(out, arg->text(), conv);
      std::snprintf(buffer, sizeof buffer, CFormat(conv, "ll", 'd').c_str(),
                    static_cast<long long>(AsSigned(NumberOf(arg), conv.bits)));
      out->append(buffer);
      return;
    }
    case 'u':
    case 'x':
    case 'X': {
      if (arg && arg->is_text()) return AppendPadded(out, arg->text(), conv);
      std::snprintf(buffer, sizeof buffer, CFormat(conv, "ll", conv.conversion).c_str(),
                    AsUnsigned(NumberOf(arg), conv.bits));
      out->append(buffer);
      return;
    }
    case 'c': {
      // A missing argument prints a NUL character.
      char c = 0;
      if (arg && arg->is_text()) {
        c = arg->text().empty() ? '\0' : arg->text()[0];
      } else {
        // Keeps only the low byte: 66 prints as 'B'.
        c = static_cast<char>(NumberOf(arg) & 0xFF);
      }
      return AppendPadded(out, std::string_view(&c, 1), conv);
    }
    case 's': {
      std::string digits;
      std::string_view text;
      if (arg && !arg->is_text()) {
        // A number given to "%s" prints as its full 64-bit decimal digits, before the precision
        // cut.
        digits = std::to_string(arg->number());
        text = digits;
      } else if (arg) {
        text = arg->text();
      }
      // Precision cuts text: "%.2s" of "abc" gives "ab".
      if (conv.precision >= 0 && text.size() > static_cast<std::size_t>(conv.precision)) {
        text = text.substr(0, static_cast<std::size_t>(conv.precision));
      }
      return AppendPadded(out, text, conv);
    }
    default:
      return;
  }
}
#pragma GCC diagnostic pop

}  // namespace

std::string FormatText(std::string_view format, std::span<const FormatArg> args,
                       std::size_t limit) {
  std::string out;
  std::size_t next_arg = 0;
  // Each call consumes the next argument; once all are used it returns null, which prints as 0 or
  // empty text.
  auto take = [&]() -> const FormatArg* {
    return next_arg < args.size() ? &args[next_arg++] : nullptr;
  };
  std::size_t i = 0;
  // Output is checked against the limit only between conversions, so one conversion can overshoot;
  // the resize at the end cuts it back.
  while (i < format.size() && out.size() < limit) {
    char c = format[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    // start keeps the position of the '%' so an unfinished or unknown conversion can be copied as
    // written.
    std::size_t start = i++;
    Conversion conv;
    while (i < format.size() && std::string_view("-0+ #").find(format[i]) != std::string_view::npos) {
      conv.flags.push_back(format[i++]);
    }
    // "*" consumes an argument before the conversion's own and clamps it to 0 through 1000; digits
    // clamp to 1000 as they are read, e.g. "%99999d" gets width 1000.
    auto read_number = [&](int* value) {
      if (i < format.size() && format[i] == '*') {
        ++i;
        std::int64_t n = NumberOf(take());
        *value = static_cast<int>(n < 0 ? 0 : (n > 1000 ? 1000 : n));
        return;
      }
      int n = -1;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        n = (n < 0 ? 0 : n) * 10 + (format[i++] - '0');
        if (n > 1000) n = 1000;  // no conversion is ever wider than a log line
      }
      *value = n;
    };
    read_number(&conv.width);
    if (i < format.size() && format[i] == '.') {
      ++i;
      read_number(&conv.precision);
      if (conv.precision < 0) conv.precision = 0;
    }
    // "h" gives 16 bits, "hh" 8, "ll" 64; a single "l" leaves the default 32.
    if (i < format.size() && format[i] == 'h') {
      conv.bits = 16;
      if (++i < format.size() && format[i] == 'h') {
        conv.bits = 8;
        ++i;
      }
    } else if (i < format.size() && format[i] == 'l') {
      if (++i < format.size() && format[i] == 'l') {
        conv.bits = 64;
        ++i;
      }
    }
    // Example: "50%" and "%05" come out exactly as written.
    if (i >= format.size()) {
      // A format that ends inside a conversion prints what it has.
      out.append(format.substr(start));
      break;
    }
    conv.conversion = format[i++];
    // "%%" consumes no argument.
    if (conv.conversion == '%') {
      out.push_back('%');
    } else if (std::string_view("diunuxXcs").find(conv.conversion) != std::string_view::npos) {
      AppendConversion(&out, conv, take());
    } else {
      // An unknown letter consumes no argument, so "a %q b" stays as it is.
      out.append(format.substr(start, i - start));  // not a conversion: kept as written
    }
  }
  // Enforces the limit on a conversion that ran past it.
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace tavlin
