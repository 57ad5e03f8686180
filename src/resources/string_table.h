// The string table: the program's texts by number. Message-box captions and
// texts (the texts are formats filled by NotifyUser_), file names, and the
// product and version names.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavlin {

// The text of string `id`, or nothing when the table has no such string.
std::optional<std::string_view> StringText(int id);

// Copies string `id` into `buffer`, cut to `capacity` − 1 characters and
// terminated; returns the characters copied, 0 when the string is missing.
int LoadString(int id, char* buffer, std::size_t capacity);

// Numbers the program refers to by name.
enum StringId : int {
  kStrFilePrefix = 1,
  kStrVersion = 2,
  kStrLogFile = 6,
  kStrProductTitle = 7,
  kStrFrameCaption = 8,
  kStrCalendarCatalog = 13,
  kStrResourceCatalog = 36,
  kStrPlanIndex = 37,
  kStrError = 51,
  kStrIniFile = 66,
  kStrHelpFile = 106,
  kStrCaptionPrefix = 125,
  kStrRecordUnreadable = 130,
  kStrSelectDaysFirst = 131,
  kStrPlanUnreadable = 132,
};

}  // namespace tavlin
