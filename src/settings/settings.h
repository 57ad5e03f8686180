// The program's settings: one key at a time in section "Orvanta" of the
// settings file "tavlin.INI", and the directory check used wherever a typed
// directory is taken.
//
// The settings file lives in $TAVLIN_HOME when that is set, else in
// ${XDG_CONFIG_HOME:-$HOME/.config}/tavlin, which is created when missing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlin {

// The settings directory, created when missing; empty when it cannot be
// found or created.
std::string SettingsDirectory();
// The full path of the settings file, or empty as above.
std::string SettingsFilePath();

// Copies the value of `key` (or `default_value` when the key is missing or
// the file cannot be read) into `buffer`, cut to `size` − 1 characters, and
// returns the characters copied.
int ProfileRead(std::string_view key, std::string_view default_value, char* buffer,
                std::size_t size);
// The same as a string, uncut.
std::string ProfileRead(std::string_view key, std::string_view default_value = {});

// Writes `value` under `key`, through to the file at once. Non-zero on success.
int ProfileWrite(std::string_view key, std::string_view value);

// 1 when `path` names an existing directory, else 0. Only absolute paths are
// taken, and none with a ".." component; case is kept as typed. With `stay`
// a successful check leaves that directory current; otherwise the current
// directory is as before. `previous`, when given, receives the directory
// that was current before the call.
int PathCheck(std::string_view path, bool stay, std::string* previous = nullptr);

}  // namespace tavlin
