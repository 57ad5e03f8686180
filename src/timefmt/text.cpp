/*
 * Small text helpers shared by messages, error lines and CSV output. EscapeControls walks the
 * bytes, passing printable ASCII and well-formed UTF-8 through and writing every other byte as
 * \xNN; the two quoting functions wrap text with or without that step. WallTime and AppendWallTime
 * split a time with TimeToParts and lay out its digits by hand through PutWallTime.
 */
#include "timefmt/text.h"

#include <cstdio>

namespace tavlin {
namespace {

// Appends the date and time of `p`, the seconds only when `seconds`.
void PutWallTime(std::string* out, const DateParts& p, bool seconds) {
  // Nineteen characters hold "YYYY-MM-DD HH:MM:SS" with no terminator; append is given the length
  // explicitly.
  char text[19];
  auto put = [&text](int at, int width, int v) {
    // Writes digits from the right end of the field, so the width is fixed: 8 with width 2 gives
    // "08".
    for (int i = at + width - 1; i >= at; --i, v /= 10) text[i] = static_cast<char>('0' + v % 10);
  };
  put(0, 4, p.year + 1900);
  put(5, 2, p.mon + 1);
  put(8, 2, p.mday);
  put(11, 2, p.hour);
  put(14, 2, p.min);
  put(17, 2, p.sec);
  text[4] = text[7] = '-';
  text[10] = ' ';
  text[13] = text[16] = ':';
  out->append(text, seconds ? sizeof text : sizeof text - 3);
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) escape(c); else out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length of a well-formed UTF-8 sequence starting here, else 0.
    std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n != 0 && i + n <= text.size()) {
      for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 0;
      }
    } else {
      // A sequence cut short by the end of the text counts as not UTF-8.
      n = 0;
    }
    if (n == 3) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) n = 0;  // overlong, surrogate
    } else if (n == 4) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) n = 0;
    }
    // U+0080 to U+009F are encoded as 0xC2 0x80 to 0xC2 0x9F, and both bytes get escaped.
    const bool c1_control = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || c1_control) {
      const std::size_t bytes = n == 0 ? 1 : n;
      // With n at 0 only the lead byte is escaped; the bytes after it are examined again on their
      // own.
      for (std::size_t k = 0; k < bytes; ++k) escape(static_cast<unsigned char>(text[i + k]));
      i += bytes;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string QuotedEscaped(std::string_view text) { return "\"" + EscapeControls(text) + "\""; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string WallTime(TimeValue value, bool alwaysSeconds) {
  const DateParts p = TimeToParts(value);
  std::string text;
  PutWallTime(&text, p, alwaysSeconds || p.sec != 0);
  return text;
}

void AppendWallTime(std::string* out, TimeValue value) { PutWallTime(out, TimeToParts(value), true); }

std::string MinuteOfDayText(int minute) {
  char text[32];
  // Integer division gives 24 for 1440, so the end of the day prints as "24:00".
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
  return text;
}

}  // namespace tavlin
