// Settings files of the "key=value" kind with "[section]" headers: read one
// key, write one key. A write goes through at once: the new text is written
// to a fresh file beside the old one, which is then replaced in one step, so
// a failed write never leaves a cut or empty settings file.
//
// Section and key names compare ignoring case; values are trimmed of blanks
// around them. Lines of other sections and keys, blank lines, comments and
// lines that are not settings at all are kept as they are on write, and the
// file's line ends ("\r\n" or "\n") are kept too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlin::platform {

// The value of `key` in `section`, or nothing when the file, the section or
// the key is missing or the file cannot be read.
std::optional<std::string> ReadProfileString(const std::string& file, std::string_view section,
                                             std::string_view key);

// Sets `key` in `section` to `value`, adding the section or key when
// missing. A value is one line: it is cut at the first line break. Returns
// false, with the file as it was, when the key is not a valid name (empty,
// or holding "=", "[", "]" or a line break), when an existing file cannot be
// read, or when the new file cannot be written.
bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace tavlin::platform
