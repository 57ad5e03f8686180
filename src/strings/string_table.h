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

// Numbers the program refers to by name: each string has one name, used by
// every module that shows it.
enum StringId : int {
  kStrFilePrefix = 1,
  kStrVersion = 2,
  kStrLogFile = 6,
  kStrProductTitle = 7,
  kStrFrameCaption = 8,
  kStrOpenCaption = 11,           // "Open"
  kStrSelectName = 12,            // "Please select a name."
  kStrCalendarCatalog = 13,
  kStrCalendar = 14,              // "Calendar"
  kStrCalendarModified = 15,
  kStrAddEntry = 16,
  kStrUniqueName = 17,            // "Please specify a unique Name."
  kStrTooManySegments = 19,
  kStrCalendarClose = 20,         // "Close", the caption of 21
  kStrCalendarSaveError = 21,
  kStrDeleteCaption = 24,         // "Delete"
  kStrDeleteQuestion = 25,
  kStrResourceSaveCaption = 28,   // "Close", the caption of 29
  kStrResourceSaveError = 29,
  kStrPlanCaption = 30,           // "Plan"
  kStrPlanModified = 31,
  kStrCreateErrorCaption = 34,
  kStrCannotCreate = 35,
  kStrResourceCatalog = 36,
  kStrPlanIndex = 37,
  kStrWriteErrorCaption = 38,
  kStrCannotWrite = 39,
  kStrEventExistsCaption = 40,
  kStrEventExists = 41,
  kStrEventListEmpty = 43,
  kStrPredecessorsFull = 45,
  kStrSelectEvent = 47,
  kStrPredecessorTwice = 49,
  kStrInsertCaption = 50,         // "Insert"
  kStrError = 51,                 // "Error"
  kStrLineRange = 52,
  kStrAmountNegative = 53,
  kStrResourcesFull = 54,
  kStrUsageRange = 55,
  kStrOneResource = 56,
  kStrInUse = 57,
  kStrRequired = 58,
  kStrNameMissing = 59,
  kStrNameReserved = 60,
  kStrNameUsed = 61,
  kStrIsPredecessor = 62,
  kStrLastLineUsed = 63,
  kStrLineRangeEdit = 64,
  kStrDeleteEntry = 65,
  kStrIniFile = 66,
  kStrNumberRange = 67,
  kStrTimeEntry = 68,             // "Enter the time in \"mm/dd/yy hh:mm\" format."
  kStrMarginInvalid = 69,
  kStrValueBetween = 70,
  kStrRangeInvalid = 71,
  kStrTimeFormat = 72,            // "... MM/DD/YY HH:MM format."
  kStrWidthRange = 73,
  kStrHeightRange = 74,
  kStrDirectoryInUse = 75,
  kStrRename = 76,
  kStrResourceList = 77,
  kStrCalendarList = 78,
  kStrPlanList = 79,
  kStrPlanSummary = 80,
  kStrPlanLayout = 81,
  kStrResourceInformation = 82,
  kStrCalendarInformation = 83,
  kStrDirectoryInvalid = 84,
  kStrClockTimeFormat = 85,       // "... HH:MM (24-hour) format."
  kStrTimeTooLate = 86,
  kStrResourceModified = 87,
  kStrIniDirectoryInvalid = 89,
  kStrShiftOutOfRange = 90,
  kStrTooManySchedules = 101,
  kStrResource = 104,             // "Resource"
  kStrEventDetail = 105,
  kStrHelpFile = 106,
  kStrCaptionPrefix = 125,
  kStrRecordUnreadable = 130,
  kStrSelectDaysFirst = 131,
  kStrPlanUnreadable = 132,
};

}  // namespace tavlin
