// The error log: every line the user cannot act on (start-up failures, a
// catalog that cannot be opened, a corrupted key table, diagnostic dumps).
//
// The log file is never held open. Each line opens it with an exclusive
// lock, appends, and closes it again, so the file is complete after every
// line even when the program ends abnormally, and several running copies of
// the program can share one log.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "messages/format_text.h"

namespace tavlin {

struct LogSettings {
  char path[1100];           // full path of the log file: a directory of up to 1024 characters and the name
  std::uint16_t options;     // bit 0: start every line with a time stamp
  std::uint16_t classMask;   // message classes written; 0xFFFF = all
  std::uint32_t lineCounter; // lines written since start-up
};

constexpr std::uint16_t kLogTimeStamp = 0x0001;

// Appends one line: the message formatted (cut to 255 characters) after the
// optional time stamp "Mmm d hh:mm:ss ", ended by "\r\n". Returns the
// message's length; 0 when `msg_class` is filtered out; -1 when the message
// is empty; -2 when the log file can be neither opened nor created.
int LogMessageV(int msg_class, std::string_view format, std::span<const FormatArg> args);

template <class... Args>
int LogMessage(int msg_class, std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return LogMessageV(msg_class, format, list);
}

// Copies the log settings into `record`; returns 1.
int LogGetSettings(LogSettings* record);
// Sets the log settings; a relative path is made absolute with the current
// directory. Returns 1.
int LogSetSettings(const LogSettings* record);

// string 2 formatted as "(v%s)" into `out` (capacity `capacity`); returns 1.
int VersionLabel(char* out, std::size_t capacity);

}  // namespace tavlin
