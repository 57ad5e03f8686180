#include "messages/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "os/clock.h"
#include "os/files.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

constexpr std::size_t kMaxLine = 255;
// How long a line waits for another running copy that holds the log.
constexpr int kLockWaitMs = 200;

LogSettings& Settings() {
  static LogSettings settings = [] {
    LogSettings s{};
    std::strncpy(s.path, "tavlin.LOG", sizeof s.path - 1);
    s.options = kLogTimeStamp;
    s.classMask = 0xFFFF;
    return s;
  }();
  return settings;
}

// "Mar 2 09:05:01 ": month, day without leading zero, time, and a blank.
std::string TimeStamp(std::int64_t seconds) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  using namespace std::chrono;
  std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  std::int64_t rest = seconds - days * 86400;
  year_month_day ymd{sys_days{std::chrono::days{days}}};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s %u %02d:%02d:%02d ",
                kMonths[static_cast<unsigned>(ymd.month()) - 1],
                static_cast<unsigned>(ymd.day()), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return buffer;
}

}  // namespace

int LogMessageV(int msg_class, std::string_view format, std::span<const FormatArg> args) {
  LogSettings& settings = Settings();
  if (msg_class != 0 && (msg_class & settings.classMask) == 0) return 0;

  std::string message = FormatText(format, args, kMaxLine);
  // The line is a C string: a NUL produced by "%c" ends it.
  message.resize(std::strlen(message.c_str()));
  if (message.empty()) return -1;

  // Never through a symbolic link: the log is appended to, and a link could
  // point it at any file the user may write.
  platform::File file = platform::File::OpenOrCreateRegular(settings.path);
  if (!file.IsOpen() || !file.LockExclusive(kLockWaitMs)) return -2;
  std::int64_t end = file.Size();
  if (end < 0) return -2;

  std::string line;
  if (settings.options & kLogTimeStamp) line = TimeStamp(platform::LocalNow());
  line += message;
  line += "\r\n";
  if (file.WriteAt(end, line.data(), static_cast<std::int64_t>(line.size())) !=
      static_cast<std::int64_t>(line.size())) {
    file.Truncate(end);  // leave no half line behind
    return -2;
  }
  ++settings.lineCounter;
  return static_cast<int>(message.size());
}

int LogGetSettings(LogSettings* record) {
  if (record == nullptr) return 0;
  *record = Settings();
  return 1;
}

int LogSetSettings(const LogSettings* record) {
  if (record == nullptr) return 0;
  LogSettings& settings = Settings();
  settings = *record;
  settings.path[sizeof settings.path - 1] = '\0';
  std::string path = settings.path;
  if (!path.empty() && path[0] != '/') path = platform::AbsolutePath(path);
  std::memset(settings.path, 0, sizeof settings.path);
  std::memcpy(settings.path, path.data(), std::min(path.size(), sizeof settings.path - 1));
  return 1;
}

int VersionLabel(char* out, std::size_t capacity) {
  if (out == nullptr || capacity == 0) return 0;
  std::string label = "(v" + std::string(StringText(kStrVersion).value_or("")) + ")";
  std::size_t n = std::min(label.size(), capacity - 1);
  std::memcpy(out, label.data(), n);
  out[n] = '\0';
  return 1;
}

}  // namespace tavlin
