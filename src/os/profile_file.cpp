/*
 * Reads and rewrites single keys in an INI-style text file. Both paths load the whole file with
 * ReadWhole, split it with Lines and classify each line as a header (SectionName) or a setting
 * (KeyName), matching names with SameName. A write rebuilds the full text, changing or inserting
 * only one entry. It then writes that text to a temporary file in the same directory and swaps it
 * in with ReplaceFile.
 */
#include "os/profile_file.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "os/files.h"

namespace tavlin::platform {
namespace {

// Carriage return counts as a blank, so a "\r" left by a "\r\n" line end never reaches a name or
// value.
std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// "[name]" → name; anything else → nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  // Text after the first "]" is ignored, and "[]" gives an empty name.
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// "key=value" → key; anything else → nothing.
std::optional<std::string_view> KeyName(std::string_view line) {
  auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view key = Trim(line.substr(0, equals));
  // A key starting with ";" marks a comment even when the line holds "=".
  if (key.empty() || key.front() == ';') return std::nullopt;
  return key;
}

// Reads the whole file; nothing when it exists but cannot be read, an empty
// text when it does not exist.
std::optional<std::string> ReadWhole(const std::string& path, bool* exists) {
  *exists = FileExists(path);
  // A missing file reads as empty text, so a write creates it.
  if (!*exists) return std::string();
  if (IsDirectory(path)) return std::nullopt;
  File f = File::OpenRead(path);
  if (!f.IsOpen()) return std::nullopt;
  std::int64_t size = f.Size();
  // Files above 64 MiB (64 << 20 bytes) are refused.
  if (size < 0 || size > (64 << 20)) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (f.ReadAt(0, text.data(), size) != size) return std::nullopt;
  return text;
}

// Splits into lines, each without its "\n" (a "\r" before it stays with the line).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A final "\n" adds no empty line: "a\n\nb\n" yields "a", "", "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::string> ReadProfileString(const std::string& file, std::string_view section,
                                             std::string_view key) {
  bool exists = false;
  auto text = ReadWhole(file, &exists);
  if (!text) return std::nullopt;
  bool in_section = false;
  // A section that appears twice is searched in both parts, and the first matching key wins.
  for (std::string_view line : Lines(*text)) {
    if (auto name = SectionName(line)) {
      in_section = SameName(*name, section);
      continue;
    }
    if (!in_section) continue;
    auto name = KeyName(line);
    if (name && SameName(*name, key)) return std::string(Trim(line.substr(line.find('=') + 1)));
  }
  return std::nullopt;
}

bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value) {
  // A padded key would be trimmed on the next read and no longer match, so it is refused.
  if (key.empty() || key.find_first_of("=[]\r\n") != std::string_view::npos ||
      Trim(key) != key) {
    return false;
  }
  value = value.substr(0, value.find_first_of("\r\n"));

  bool exists = false;
  auto text = ReadWhole(file, &exists);
  if (!text) return false;
  std::vector<std::string_view> lines = Lines(*text);
  // The line end style is taken from the first line only.
  const bool crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
  const std::string entry = std::string(key) + "=" + std::string(value);

  std::vector<std::string> out;
  out.reserve(lines.size() + 3);
  bool in_section = false, done = false;
  std::size_t section_end = std::string::npos;  // where a new key of the section goes
  for (std::string_view line : lines) {
    if (auto name = SectionName(line)) {
      // After the key is replaced, no later header re-enters the section, so only its first
      // occurrence changes.
      in_section = !done && SameName(*name, section);
      // The header is not yet in out, so out.size() + 1 is the slot just after it.
      if (in_section) section_end = out.size() + 1;
    } else if (in_section) {
      auto key_name = KeyName(line);
      if (key_name && SameName(*key_name, key)) {
        out.push_back(entry + (crlf ? "\r" : ""));
        done = true;
        in_section = false;
        continue;
      }
      // Example: with "[Orvanta]" at index 3, the lines "version=2.2" and "B=2" move section_end
      // to 5 and then 6, so a new key lands before the blank line that follows.
      if (!Trim(line).empty()) section_end = out.size() + 1;
    }
    out.emplace_back(line);
  }
  if (!done) {
    std::string added = entry + (crlf ? "\r" : "");
    if (section_end != std::string::npos) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(section_end), added);
    } else {
      if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back(crlf ? "\r" : "");
      out.push_back("[" + std::string(section) + "]" + (crlf ? "\r" : ""));
      out.push_back(added);
    }
  }

  std::string result;
  for (const auto& line : out) result += line + "\n";

  // An empty name means the temporary file could not be created.
  std::string temp = CreateTempFile(DirectoryOf(file), "INI");
  if (temp.empty()) return false;
  bool written = false;
  {
    // The block ends f's lifetime before the temporary file is replaced or removed.
    File f = File::OpenReadWrite(temp);
    written = f.IsOpen() && f.WriteAt(0, result.data(), static_cast<std::int64_t>(result.size())) ==
                                static_cast<std::int64_t>(result.size());
  }
  if (!written || !ReplaceFile(temp, file)) {
    RemoveFile(temp);
    return false;
  }
  return true;
}

}  // namespace tavlin::platform
