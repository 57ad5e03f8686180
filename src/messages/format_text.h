// printf-style formatting for the program's message texts and log lines,
// with the arguments carried as values, so a format from the string table
// can never read an argument that was not passed or write through one.
//
// Understood: flags "-0+ #", width, precision, the length letters h, l, ll
// (ignored: every integer is carried wide), and the conversions d i u x X c
// s %. "%n", which the string table uses for a byte count, prints its
// integer argument like "%d" and writes nothing. A missing argument prints
// as 0 or as empty text; a text given to a number conversion prints as text,
// a number given to "%s" as its decimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavlin {

// A text argument that is never cut by a message's length limit: a path,
// whose end tells which file or directory is meant.
struct WholeText {
  std::string_view text;
};

class FormatArg {
 public:
  template <class T>
    requires std::is_integral_v<T>
  FormatArg(T value) : is_text_(false), number_(static_cast<std::int64_t>(value)) {}
  FormatArg(const char* text) : is_text_(true), text_(text ? text : "") {}
  FormatArg(std::string_view text) : is_text_(true), text_(text) {}
  FormatArg(const std::string& text) : is_text_(true), text_(text) {}
  FormatArg(WholeText whole) : is_text_(true), whole_(true), text_(whole.text) {}

  bool is_text() const { return is_text_; }
  bool whole() const { return whole_; }
  std::int64_t number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  bool is_text_;
  bool whole_ = false;
  std::int64_t number_ = 0;
  std::string_view text_;
};

// The formatted text, cut to at most `limit` characters.
std::string FormatText(std::string_view format, std::span<const FormatArg> args,
                       std::size_t limit = 4096);

}  // namespace tavlin
