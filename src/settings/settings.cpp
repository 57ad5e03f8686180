/*
 * Finds the settings directory from the environment and builds the settings file's path in it. It
 * reads and writes single keys in one section of that file, and the section is named by the
 * product-title string. Each read or write works out the directory and path again, so a change of
 * TAVLIN_HOME between calls takes effect at once; the tests rely on this. PathCheck tests a typed
 * directory by changing into it, then goes back to the directory that was current unless asked to
 * stay.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "os/files.h"
#include "os/profile_file.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The section is the string table's product title, or "Orvanta" when the table has no such string.
std::string_view Section() { return StringText(kStrProductTitle).value_or("Orvanta"); }

}  // namespace

std::string SettingsDirectory() {
  std::string dir = Env("TAVLIN_HOME");
  if (dir.empty()) {
    std::string config = Env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored. For example, "cfg" with HOME=/home/u gives
    // /home/u/.config/tavlin.
    if (config.empty() || config[0] != '/') {
      std::string home = Env("HOME");
      if (home.empty()) return {};
      config = home + "/.config";
    }
    dir = config + "/tavlin";
  }
  // The directory is made on every call. If it cannot be made, the result is an empty path, which
  // every caller here treats as "no settings file".
  if (!platform::MakeDirectories(dir)) return {};
  return dir;
}

std::string SettingsFilePath() {
  std::string dir = SettingsDirectory();
  if (dir.empty()) return {};
  return dir + "/" + std::string(StringText(kStrIniFile).value_or("tavlin.INI"));
}

std::string ProfileRead(std::string_view key, std::string_view default_value) {
  std::string file = SettingsFilePath();
  if (!file.empty()) {
    if (auto value = platform::ReadProfileString(file, Section(), key)) return *value;
  }
  return std::string(default_value);
}

int ProfileRead(std::string_view key, std::string_view default_value, char* buffer,
                std::size_t size) {
  // Nothing is written for a null or zero-sized buffer. Otherwise the copy is cut to size−1 and
  // always terminated: "Courier New" into 8 bytes gives "Courier" and returns 7.
  if (buffer == nullptr || size == 0) return 0;
  std::string value = ProfileRead(key, default_value);
  std::size_t n = std::min(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int ProfileWrite(std::string_view key, std::string_view value) {
  std::string file = SettingsFilePath();
  if (file.empty()) return 0;
  return platform::WriteProfileString(file, Section(), key, value) ? 1 : 0;
}

int PathCheck(std::string_view path, bool stay, std::string* previous) {
  std::string before = platform::CurrentDirectory();
  if (previous) *previous = before;
  if (path.empty() || path[0] != '/') return 0;
  // Any ".." component is refused before anything changes.
  std::size_t start = 0;
  // The `<=` makes the loop visit the last component after the final slash. For "/a/..", the parts
  // are "", "a" and "..", and the last one refuses the path; a trailing slash gives an empty last
  // part, which passes.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return 0;
    start = end + 1;
  }
  bool ok = platform::SetCurrentDirectory(std::string(path));
  // The old directory is restored after a failed change as well as after a check without `stay`.
  // So only a successful check with `stay` moves the current directory.
  if (!ok || !stay) platform::SetCurrentDirectory(before);
  return ok ? 1 : 0;
}

}  // namespace tavlin
