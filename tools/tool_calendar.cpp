/*
 * Converts calendar records to and from JSON and serves the calendar commands of the command-line
 * tool. ToolCalendar dispatches on the first word to Days, Export, Import or ImportIcs. Each of
 * these builds a Command object that either opens the calendar catalog read-only or attaches the
 * data directory for writing under a writer lock, and drops anything left uncommitted when it goes
 * out of scope. Importing goes through CalendarFromJson, where Importer checks every field and
 * adds the schedules one by one. CalendarToJson writes the reverse form and then re-imports its
 * own output, refusing any export that would not import. Availability moves between JSON ranges
 * and record segments through a per-minute bitmap in which a clear bit means available.
 */
#include "tool_calendar.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "calendar/calendar_records.h"
#include "calendar/calendar_store.h"
#include "calendar/schedule_select.h"
#include "catalog/catalog.h"
#include "ical/ical_import.h"
#include "os/files.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"
#include "timefmt/text.h"
#include "tool_common.h"
#include "tool_json.h"

namespace tavlin {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
// dayResolution is first checked against the range 5-60, then against this list; 45, for instance,
// passes the range but is refused here.
constexpr int kResolutions[] = {5, 10, 15, 20, 30, 60};
using tool::kExitBadInput;
using tool::kExitOk;
// Year bounds for schedule dates and command-line dates, kept relative to 1900 as the record
// stores them.
constexpr int kFirstYear = 1900 + kTimeYearLow;
constexpr int kLastYear = 1900 + kTimeYearHigh;

// "HH:MM" as a minute of the day, 0-1439, or 1440 for "24:00" when
// `allow_midnight`; -1 for anything else.
int ParseHm(std::string_view text, bool allow_midnight) {
  if (text.size() != 5 || text[2] != ':') return -1;
  for (int i : {0, 1, 3, 4}) {
    if (text[i] < '0' || text[i] > '9') return -1;
  }
  const int hour = (text[0] - '0') * 10 + (text[1] - '0');
  const int minute = (text[3] - '0') * 10 + (text[4] - '0');
  // Checked before the range test, which would otherwise refuse hour 24.
  if (allow_midnight && hour == 24 && minute == 0) return kMinutesPerDay;
  if (hour > 23 || minute > 59) return -1;
  return hour * 60 + minute;
}

// The available runs of a schedule's profile, as [start, end) minutes.
std::vector<std::pair<int, int>> AvailableRuns(const ScheduleEntry& entry) {
  MinuteMap map;
  CalSegmentsToBitmap(entry, &map);
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int m = 0; m <= kMinutesPerDay; ++m) {
    // The sweep runs one step past the day and treats that step as unavailable, so a run that
    // reaches midnight closes at 1440.
    const bool available = m < kMinutesPerDay && ((map[m / 8] >> (m % 8)) & 1) == 0;
    if (available && start < 0) start = m;
    if (!available && start >= 0) {
      runs.emplace_back(start, m);
      start = -1;
    }
  }
  return runs;
}

std::string RunText(const std::pair<int, int>& run) {
  return MinuteOfDayText(run.first) + "-" + MinuteOfDayText(run.second);
}

// Gregorian rule: 2000 is leap, 1900 is not.
bool IsLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// `month` is 1-12.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// ---------------------------------------------------------------------------
// JSON to record. Every check names the field it refuses.

class Importer : public tool::JsonChecker {
 public:
  // Fills the caller's record in place. After a failed check the record is left partly filled, and
  // the reason is kept for error().
  explicit Importer(CalendarRecord* cal) : cal_(cal) {}

  bool Run(std::string_view text) {
    nlohmann::json root;
    return Parse(text, &root) && Calendar(root);
  }

 private:
  // Every text of a calendar is one line; a missing one is empty.
  bool Text(const nlohmann::json& object, const char* key, const std::string& field,
            std::size_t limit, bool required, std::string* out) {
    // Cleared first so a missing optional key yields an empty text rather than the previous
    // field's value.
    out->clear();
    return JsonChecker::Text(object, key, field, limit, required, true, out);
  }

  // The bounds are checked on the 64-bit value, so the narrowing to int keeps the value exactly.
  bool Whole(const nlohmann::json& object, const char* key, const std::string& field, int low,
             int high, int* out) {
    std::int64_t value = 0;
    if (!JsonChecker::Whole(object, key, field, low, high, true, &value)) return false;
    *out = static_cast<int>(value);
    return true;
  }

  bool Calendar(const nlohmann::json& root) {
    if (!root.is_object()) return Fail("", "the calendar must be a JSON object");
    // Unknown keys are refused before anything is written into the record.
    if (!OnlyKeys(root, "", {"calName", "calDescription", "calClass", "dayStart", "dayResolution",
                             "schedules"})) {
      return false;
    }
    // Every byte the JSON does not set, including the unused schedule slots, starts as zero, and
    // the stamp starts at 1.
    std::memset(cal_, 0, sizeof *cal_);
    cal_->calStamp = 1;

    std::string text;
    // Name and class allow 15 characters, the description 179. The name alone is required and must
    // not be empty or reserved.
    if (!Text(root, "calName", "calName", 15, true, &text)) return false;
    if (text.empty()) return Fail("calName", "must not be empty");
    if (IsReservedName(text)) return Fail("calName", "\"UNTITLED\" is reserved");
    SetText(cal_->calName, text);
    if (!Text(root, "calDescription", "calDescription", 179, false, &text)) return false;
    SetText(cal_->calDescription, text);
    if (!Text(root, "calClass", "calClass", 15, false, &text)) return false;
    SetText(cal_->calClass, text);

    auto start = root.find("dayStart");
    if (start == root.end()) return Fail("dayStart", "is missing");
    // Only a string is accepted, and "24:00" is not, because the day must start inside it.
    const int start_minute = start->is_string() ? ParseHm(start->get<std::string>(), false) : -1;
    if (start_minute < 0) return Fail("dayStart", "must be a time \"HH:MM\" from 00:00 to 23:59");
    cal_->dayStart = static_cast<std::uint16_t>(start_minute);

    int resolution = 0;
    if (!Whole(root, "dayResolution", "dayResolution", 5, 60, &resolution)) return false;
    bool allowed = false;
    for (int r : kResolutions) allowed = allowed || r == resolution;
    if (!allowed) return Fail("dayResolution", "must be 5, 10, 15, 20, 30 or 60");
    cal_->dayResolution = static_cast<std::uint16_t>(resolution);

    auto schedules = root.find("schedules");
    if (schedules == root.end()) return Fail("schedules", "is missing");
    if (!schedules->is_array()) return Fail("schedules", "must be a list");
    // An empty list is refused because the first schedule must be the Default.
    if (schedules->empty()) return Fail("schedules", "must hold the Default schedule");
    if (schedules->size() > kMaxSchedules) {
      return Fail("schedules", "holds " + std::to_string(schedules->size()) +
                                   " schedules; a calendar holds at most 64");
    }
    // Carried through the loop so the type groups never decrease; the schedules stay sorted by
    // kind.
    int previous_group = 0;
    for (std::size_t i = 0; i < schedules->size(); ++i) {
      if (!Schedule((*schedules)[i], static_cast<int>(i), &previous_group)) return false;
    }
    return true;
  }

  // Checks in order: the type, its position, group order, the keys allowed for that type, name
  // uniqueness, then dates or weekdays, availability, and finally the addition to the record.
  bool Schedule(const nlohmann::json& item, int index, int* previous_group) {
    const std::string path = "schedules[" + std::to_string(index) + "]";
    if (!item.is_object()) return Fail(path, "must be a JSON object");

    ScheduleEntry entry;
    std::memset(&entry, 0, sizeof entry);
    std::string text;
    if (!Text(item, "schedType", path + ".schedType", 64, true, &text)) return false;
    const int type = CalTypeCode(text);
    if (type == 0) {
      return Fail(path + ".schedType",
                  "must be \"Default\", \"Pattern\", \"Every Month\", \"Every Year\" or "
                  "\"Do Not Repeat\"");
    }
    const int group = CalTypeGroup(type);
    if (index == 0 && type != kSchedDefault) {
      return Fail(path + ".schedType", "the first schedule must be the Default");
    }
    if (index > 0 && type == kSchedDefault) {
      return Fail(path + ".schedType", "a calendar has one Default schedule, listed first");
    }
    // Equal groups may follow each other, so several Every Month schedules in a row are fine.
    if (group < *previous_group) {
      return Fail(path + ".schedType",
                  "\"" + std::string(CalTypeName(type)) +
                      "\" is listed after a later type; list the schedules in the order "
                      "Default, Pattern, Every Month, Every Year, Do Not Repeat");
    }
    *previous_group = group;
    entry.schedType = static_cast<std::uint16_t>(type);

    const bool dated = type == kSchedEveryMonth || type == kSchedEveryYear ||
                       type == kSchedDoNotRepeat;
    // Dated types take month, year, first and count; Pattern takes weekdays; Default takes only a
    // name and availability.
    bool keys_ok = dated ? OnlyKeys(item, path + ".", {"schedType", "schedName", "month", "year", "first",
                                                 "count", "available"})
                   : type == kSchedPattern
                       ? OnlyKeys(item, path + ".", {"schedType", "schedName", "weekdays", "available"})
                       : OnlyKeys(item, path + ".", {"schedType", "schedName", "available"});
    if (!keys_ok) return false;

    if (!Text(item, "schedName", path + ".schedName", 15, false, &text)) return false;
    if (!text.empty()) {
      // The lookup runs before this schedule is added, so it compares only against earlier
      // entries. Empty names skip the check, so several schedules may be unnamed.
      const int other = CalFindScheduleByName(cal_, text);
      if (other >= 0) {
        return Fail(path + ".schedName", "\"" + text + "\" is already the name of schedules[" +
                                             std::to_string(other) +
                                             "] (names are unique ignoring case)");
      }
    }
    SetText(entry.schedName, text);

    if (dated && !Dates(item, path, &entry)) return false;
    if (type == kSchedPattern && !Weekdays(item, path, &entry)) return false;
    if (!Available(item, path, &entry)) return false;

    // Schedules are added in list order, so the new one must land at `index`; any other result is
    // refused.
    if (CalAddSchedule(cal_, entry) != index) return Fail(path, "cannot be added");
    return true;
  }

  // For month 2 of 2024, `days` is 29. first 28 with count 2 ends on day 29 and passes; count 3
  // would end on day 30 and is refused.
  bool Dates(const nlohmann::json& item, const std::string& path, ScheduleEntry* entry) {
    int month = 0, year = 0, first = 0, count = 0;
    if (!Whole(item, "month", path + ".month", 1, 12, &month)) return false;
    if (!Whole(item, "year", path + ".year", kFirstYear, kLastYear, &year)) return false;
    const int days = DaysInMonth(year, month);
    const std::string month_name =
        std::string(kMonthNames[month - 1]) + " " + std::to_string(year);
    if (!Whole(item, "first", path + ".first", 1, 31, &first)) return false;
    if (first > days) {
      return Fail(path + ".first", "day " + std::to_string(first) + " is outside " + month_name);
    }
    if (!Whole(item, "count", path + ".count", 1, 31, &count)) return false;
    if (first + count - 1 > days) {
      return Fail(path + ".count", "the run of " + std::to_string(count) + " days from day " +
                                       std::to_string(first) + " leaves " + month_name);
    }
    // Byte layout of a dated schedule: 0-based month, first day, year minus 1900, run length.
    // CalendarToJson reads it back the same way.
    entry->schedDays[0] = static_cast<std::uint8_t>(month - 1);
    entry->schedDays[1] = static_cast<std::uint8_t>(first);
    entry->schedDays[2] = static_cast<std::uint8_t>(year - 1900);
    entry->schedDays[3] = static_cast<std::uint8_t>(count);
    return true;
  }

  // Names match ignoring case, with bit k standing for kWeekdayNames[k]. ["Mon", "Wed"] gives bits
  // 1 and 3, value 10.
  bool Weekdays(const nlohmann::json& item, const std::string& path, ScheduleEntry* entry) {
    const std::string field = path + ".weekdays";
    auto it = item.find("weekdays");
    if (it == item.end()) return Fail(field, "is missing");
    if (!it->is_array()) return Fail(field, "must be a list of \"Sun\" ... \"Sat\"");
    if (it->empty()) return Fail(field, "must name at least one weekday");
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string at = field + "[" + std::to_string(i) + "]";
      const nlohmann::json& day = (*it)[i];
      int weekday = -1;
      if (day.is_string()) {
        for (int k = 0; k < 7; ++k) {
          if (EqualIgnoringCase(day.get<std::string>(), kWeekdayNames[k])) weekday = k;
        }
      }
      if (weekday < 0) return Fail(at, "must be one of \"Sun\" ... \"Sat\"");
      if (bits & (1u << weekday)) return Fail(at, "names a weekday twice");
      bits = static_cast<std::uint8_t>(bits | (1u << weekday));
    }
    // The same weekday byte goes into every byte of schedDays, which gives the identical week rows
    // that CalendarToJson requires.
    std::memset(entry->schedDays, bits, sizeof entry->schedDays);
    return true;
  }

  // Starts with the whole day unavailable (all bits set) and clears the minutes of each range, so
  // an empty list means no available time.
  bool Available(const nlohmann::json& item, const std::string& path, ScheduleEntry* entry) {
    const std::string field = path + ".available";
    auto it = item.find("available");
    if (it == item.end()) return Fail(field, "is missing");
    if (!it->is_array()) return Fail(field, "must be a list of \"HH:MM-HH:MM\"");
    MinuteMap map;
    map.fill(0xFF);
    int previous_end = -1;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string at = field + "[" + std::to_string(i) + "]";
      const nlohmann::json& range = (*it)[i];
      const std::string text = range.is_string() ? range.get<std::string>() : std::string();
      // Exactly "HH:MM-HH:MM", 11 characters; only the end may be "24:00".
      const int from = text.size() == 11 && text[5] == '-'
                           ? ParseHm(std::string_view(text).substr(0, 5), false)
                           : -1;
      const int to = from >= 0 ? ParseHm(std::string_view(text).substr(6, 5), true) : -1;
      if (from < 0 || to < 0) {
        return Fail(at, "must be a range \"HH:MM-HH:MM\" (24:00 allowed as its end)");
      }
      if (to <= from) return Fail(at, "ends before it starts");
      // Ranges must rise with a gap between them. "08:00-12:00" followed by "12:00-13:00" is
      // refused, because touching ranges have to be written as one.
      if (from <= previous_end) {
        return Fail(at, "must start after the end of the range before it");
      }
      previous_end = to;
      for (int m = from; m < to; ++m) {
        map[static_cast<std::size_t>(m / 8)] &= static_cast<std::uint8_t>(~(1u << (m % 8)));
      }
    }
    // A negative result means the profile needs more segments than the record holds.
    if (CalBitmapToSegments(map, entry) < 0) {
      return Fail(field, "changes between available and unavailable more than 11 times a day "
                         "(the limit of 12 segments)");
    }
    return true;
  }

  CalendarRecord* cal_;
};

// Whether nlohmann can write `text` (it must be UTF-8).
bool Writable(std::string_view text) {
  try {
    (void)Json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Commands.

std::string DateText(const DateParts& date) {
  char text[32];
  // DateParts keeps the year since 1900 and a 0-based month.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year + 1900, date.mon + 1, date.mday);
  return text;
}

// "YYYY-MM-DD" inside 1985-2034.
bool ParseDate(std::string_view text, DateParts* date) {
  // Fixed positions and digits only, then real calendar bounds: "2024-02-30" is refused because
  // February 2024 has 29 days.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int values[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8};
  const int lengths[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < lengths[f]; ++i) {
      const char c = text[static_cast<std::size_t>(starts[f] + i)];
      if (c < '0' || c > '9') return false;
      values[f] = values[f] * 10 + (c - '0');
    }
  }
  const int year = values[0], month = values[1], day = values[2];
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return false;
  }
  *date = DateParts{};
  date->year = static_cast<std::int16_t>(year - 1900);
  date->mon = static_cast<std::int16_t>(month - 1);
  date->mday = static_cast<std::int16_t>(day);
  // The date is accepted only when the conversion of its parts reports 1.
  return TimeFromParts(date, nullptr) == 1;
}

// Holds the state one calendar command needs: where errors go, a read-only catalog slot or a write
// attachment, and the writer lock. The destructor closes the slot and discards anything not
// committed, so every early return leaves the data directory as it was.
class Command {
 public:
  Command(const char* name, std::FILE* err) : name_(name), err_(err) {}
  ~Command() {
    if (read_slot_ > 0) RecFileClose(read_slot_, 0);
    // Whatever was not committed is dropped.
    if (attached_) CatalogDiscard();
  }

  int Error(const std::string& message) {
    // Names and paths in the line are shown with control characters escaped.
    std::fprintf(err_, "tavlin-tool: calendar %s: %s\n", name_, EscapeControls(message).c_str());
    // Returns the exit status, so callers can `return command.Error(...)` directly.
    return kExitBadInput;
  }

  // Opens the calendar catalog of `dir` for reading only: nothing is
  // created, copied or written, so reading never changes a data directory.
  int OpenForReading(const std::string& dir) {
    if (!platform::IsDirectory(dir)) return Error("\"" + dir + "\" is not a directory");
    const std::string path = CalendarCatalogPath(dir);
    if (!platform::FileExists(path)) return Error("no calendar catalog in \"" + dir + "\"");
    const int slot = RecFileOpen(nullptr, path, kRecOpenReadOnly | kRecOpenHoldHandle);
    // A slot of zero is also treated as failure, which lets read_slot_ 0 mean "not opened".
    if (slot <= 0) {
      return Error("\"" + path + "\" is not a readable record file (error " +
                   std::to_string(slot) + ")");
    }
    read_slot_ = slot;
    return 0;
  }

  // Reads from the catalog opened for reading, or from `slot`.
  int Read(const std::string& name, CalendarRecord* cal, int slot = 0) {
    // A positive `slot` (the attached CalendarSlot) wins; otherwise the read-only slot is used.
    // Positive means found, 0 absent, negative an error.
    const int result = CalReadRecord(slot > 0 ? slot : read_slot_, name, cal);
    if (result > 0) return 0;
    if (result == 0) return Error("no calendar \"" + name + "\"");
    if (result == kCalErrorMalformed) {
      return Error("calendar \"" + name + "\" is malformed (its length and counts disagree)");
    }
    return Error("cannot read calendar \"" + name + "\" (error " + std::to_string(result) + ")");
  }

  // Attaches `dir` for a change; whatever is not committed is dropped.
  int AttachForWriting(const std::string& dir) {
    if (!platform::IsDirectory(dir)) return Error("\"" + dir + "\" is not a directory");
    const std::string absolute = tool::DataDirArgument(dir, false);
    // An empty text means the lock was taken; otherwise the text is the reason for refusal.
    if (std::string refused = tool::TakeWriterLock(absolute, &lock_); !refused.empty()) {
      return Error(refused);
    }
    // Set before attaching, so a partly failed attach is still discarded by the destructor.
    attached_ = true;
    errno = 0;
    if (!tool::AttachForWriting(dir)) {
      return Error("cannot attach the catalogs of \"" + dir + "\"" + tool::SystemCause());
    }
    return 0;
  }

  // kExitOk when everything written to `out` got there.
  int Flushed(std::FILE* out) {
    // ferror catches an earlier failed write even when the final flush succeeds.
    if (std::fflush(out) != 0 || std::ferror(out)) return Error("cannot write the output");
    return kExitOk;
  }

  // Commits the attached catalogs.
  int Commit() {
    errno = 0;
    // Only a result of 1 counts as saved. Clearing attached_ keeps the destructor from discarding
    // what was just committed.
    if (CatalogClose() != 1) return Error("the catalogs could not be saved" + tool::SystemCause());
    attached_ = false;
    return kExitOk;
  }

 private:
  static std::string CalendarCatalogPath(const std::string& dir) {
    // The catalog's file name comes from the string table; without that entry the name is empty.
    return DataFilePath(dir, StringText(kStrCalendarCatalog).value_or(""));
  }

  const char* name_;
  std::FILE* err_;
  int read_slot_ = 0;
  bool attached_ = false;
  DataDirectoryLock lock_;  // let go after the destructor has dropped the catalogs
};

int Days(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Command command("days", err);
  // args[0] is "days", so five words in all.
  if (args.size() != 5) return command.Error("usage: calendar days DIR NAME FROM TO");
  DateParts from, to;
  // Both dates are checked before the catalog is opened, so bad dates touch no file.
  if (!ParseDate(args[3], &from)) {
    return command.Error("FROM \"" + args[3] + "\" is not a date YYYY-MM-DD of 1985-2034");
  }
  if (!ParseDate(args[4], &to)) {
    return command.Error("TO \"" + args[4] + "\" is not a date YYYY-MM-DD of 1985-2034");
  }
  TimeValue first = 0, last = 0;
  TimeFromParts(&from, &first);
  TimeFromParts(&to, &last);
  if (first > last) return command.Error("FROM is after TO");

  if (int code = command.OpenForReading(args[1])) return code;
  CalendarRecord cal;
  if (int code = command.Read(args[2], &cal)) return code;
  // Steps one day of seconds at a time; CalendarDayLine sets each date to midnight before the
  // lookup.
  for (TimeValue day = first; day <= last; day += 86400) {
    std::fprintf(out, "%s\n", CalendarDayLine(cal, TimeToParts(day)).c_str());
  }
  return command.Flushed(out);
}

int Export(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Command command("export", err);
  if (args.size() != 3) return command.Error("usage: calendar export DIR NAME");
  if (int code = command.OpenForReading(args[1])) return code;
  CalendarRecord cal;
  if (int code = command.Read(args[2], &cal)) return code;
  std::string json, error;
  // Export refuses records whose JSON would not import again; the reason comes from
  // CalendarToJson.
  if (!CalendarToJson(cal, &json, &error)) {
    return command.Error("calendar \"" + args[2] + "\" cannot be exported: " + error);
  }
  std::fputs(json.c_str(), out);
  return command.Flushed(out);
}

int Import(const std::vector<std::string>& args, std::FILE* err) {
  Command command("import", err);
  std::vector<std::string> words;
  bool replace = false;
  // Starts after the word "import"; --replace may stand anywhere among the remaining words.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--replace") replace = true;
    else words.push_back(args[i]);
  }
  if (words.size() != 2) return command.Error("usage: calendar import DIR FILE [--replace]");
  const std::string& dir = words[0];
  const std::string& file = words[1];

  std::string error;
  auto text = tool::ReadTextFile(file, &error);
  if (!text) return command.Error(error);

  CalendarRecord cal;
  // The file is read and fully checked before anything is attached or locked, so a bad file never
  // touches the data directory.
  if (!CalendarFromJson(*text, &cal, &error)) return command.Error(file + ": " + error);

  if (int code = command.AttachForWriting(dir)) return code;
  const std::string name(TextOf(cal.calName));
  // A zero-filled 16-byte key holding the calendar name, for an exact-match lookup.
  char key[16] = {};
  std::memcpy(key, cal.calName, sizeof key);
  const std::int32_t found = RecFind(CalendarSlot, key, kRecEqual, nullptr);
  // Negative is an error, 0 means absent, positive means a calendar of that name exists.
  if (found < 0) {
    return command.Error("cannot read the calendar catalog (error " + std::to_string(found) + ")");
  }
  if (found > 0 && !replace) {
    return command.Error("calendar \"" + name + "\" already exists (--replace overwrites it)");
  }
  errno = 0;
  const int written = CalWriteRecord(CalendarSlot, cal);
  if (written == kCatalogFull) return command.Error(CatalogLastFullText());
  // Success means exactly the record's length was written; a full catalog has its own message.
  if (written != CalRecordLength(cal)) {
    return command.Error("calendar \"" + name + "\" could not be written (error " +
                         std::to_string(written) + tool::SystemCause() + ")");
  }
  // Only this path commits; every earlier return leaves the change to be discarded.
  return command.Commit();
}

// Days off from an iCalendar file into an existing calendar: the file is
// read whole first, then the calendar under the writer's lock; a refusal
// writes nothing.
int ImportIcs(const std::vector<std::string>& args, std::FILE* err) {
  Command command("import-ics", err);
  if (args.size() != 4) return command.Error("usage: calendar import-ics DIR CALENDAR FILE");
  const std::string& dir = args[1];
  const std::string& name = args[2];
  const std::string& file = args[3];
  std::string error;
  auto text = tool::ReadTextFile(file, &error);
  if (!text) return command.Error(error);
  IcsDaysOff days;
  if (!IcsReadDaysOff(*text, &days, &error)) return command.Error(file + " " + error);

  if (int code = command.AttachForWriting(dir)) return code;
  CalendarRecord cal;
  // Read through the attached catalog, since the same record is written back under the lock.
  if (int code = command.Read(name, &cal, CalendarSlot)) return code;
  const int added = IcsAddDaysOff(&cal, days.schedules, &error);
  if (added < 0) return command.Error(file + ": " + error);
  // With nothing added, nothing is written and the attachment is simply discarded.
  if (added > 0) {
    errno = 0;
    const int written = CalWriteRecord(CalendarSlot, cal);
    if (written != CalRecordLength(cal)) {
      return command.Error("calendar \"" + name + "\" could not be written (error " +
                           std::to_string(written) + tool::SystemCause() + ")");
    }
    if (int code = command.Commit()) return code;
  }
  // Skipped events are reported after the commit, and the exit status then signals warnings
  // instead of success.
  for (const IcsSkippedEvent& skipped : days.skipped) {
    std::fprintf(err, "tavlin-tool: calendar import-ics: %s: skipped %s\n", EscapeControls(file).c_str(),
                 EscapeControls(IcsSkippedLine(skipped)).c_str());
  }
  return days.skipped.empty() ? kExitOk : tool::kExitWarnings;
}

}  // namespace

const char* ToolCalendarUsage() {
  return "  calendar days DIR NAME FROM TO\n"
         "              the governing schedule and available time of each date\n"
         "              (dates YYYY-MM-DD)\n"
         "  calendar export DIR NAME\n"
         "              write a calendar as JSON to standard output\n"
         "  calendar import DIR FILE [--replace]\n"
         "              store a calendar read from a JSON file\n"
         "  calendar import-ics DIR CALENDAR FILE\n"
         "              add the all-day events of an iCalendar file to a calendar as\n"
         "              unavailable days (skipped events on standard error, exit 3)\n";
}

int ToolCalendar(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // The whole word list, the sub-command included, goes to the handler, which counts its own
  // words.
  if (!args.empty()) {
    if (args[0] == "days") return Days(args, out, err);
    if (args[0] == "export") return Export(args, out, err);
    if (args[0] == "import") return Import(args, err);
    if (args[0] == "import-ics") return ImportIcs(args, err);
  }
  std::fprintf(err, "tavlin-tool: calendar: expected days, export, import or import-ics\n");
  return kExitBadInput;
}

// Returns 1 with the JSON text, or 0 with the reason in `error`. Ordered JSON keeps the keys in
// the order they are set here.
int CalendarToJson(const CalendarRecord& cal, std::string* json, std::string* error) {
  struct NamedText {
    const char* field;
    std::string_view text;
  };
  Json root;
  root["calName"] = std::string(TextOf(cal.calName));
  root["calDescription"] = std::string(TextOf(cal.calDescription));
  root["calClass"] = std::string(TextOf(cal.calClass));
  // A start inside the day is written as "HH:MM". Any other value is written as its number in
  // text, which the closing re-import then refuses.
  root["dayStart"] = cal.dayStart < kMinutesPerDay ? MinuteOfDayText(cal.dayStart)
                                                   : std::to_string(cal.dayStart);
  root["dayResolution"] = cal.dayResolution;
  // Kept for the UTF-8 check after the schedules; schedule names are checked inside the loop.
  std::vector<NamedText> texts = {{"calName", TextOf(cal.calName)},
                                  {"calDescription", TextOf(cal.calDescription)},
                                  {"calClass", TextOf(cal.calClass)}};
  Json schedules = Json::array();
  const int n = CalScheduleCount(cal);
  for (int i = 0; i < n; ++i) {
    const ScheduleEntry& entry = cal.schedules[i];
    const std::string path = "schedules[" + std::to_string(i) + "]";
    Json item;
    const std::string_view type = CalTypeName(entry.schedType);
    if (type.empty()) {
      *error = path + ".schedType: unknown type code " + std::to_string(entry.schedType);
      return 0;
    }
    item["schedType"] = std::string(type);
    item["schedName"] = std::string(TextOf(entry.schedName));
    if (!Writable(TextOf(entry.schedName))) {
      *error = path + ".schedName: not UTF-8 text";
      return 0;
    }
    if (entry.schedType == kSchedPattern) {
      // The JSON form holds whole weekday columns, as the window makes
      // them: all six week rows alike.
      if (std::memcmp(entry.schedDays, entry.schedDays + 1, 5) != 0) {
        *error = path + ".weekdays: the pattern's week rows differ";
        return 0;
      }
      Json weekdays = Json::array();
      for (int k = 0; k < 7; ++k) {
        if ((entry.schedDays[0] >> k) & 1) weekdays.push_back(kWeekdayNames[k]);
      }
      item["weekdays"] = weekdays;
    } else if (entry.schedType != kSchedDefault) {
      // The reverse of Importer::Dates: the month back to 1-based, the year back to full.
      item["month"] = entry.schedDays[0] + 1;
      item["year"] = entry.schedDays[2] + 1900;
      item["first"] = entry.schedDays[1];
      item["count"] = entry.schedDays[3];
    }
    Json available = Json::array();
    for (const auto& run : AvailableRuns(entry)) available.push_back(RunText(run));
    item["available"] = available;
    schedules.push_back(item);
  }
  root["schedules"] = schedules;

  for (const NamedText& text : texts) {
    if (!Writable(text.text)) {
      *error = std::string(text.field) + ": not UTF-8 text";
      return 0;
    }
  }
  // The indented dump can still throw, for example on text that slipped past the checks.
  try {
    *json = root.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    *error = e.what();
    return 0;
  }

  // What export writes must import again: the import's checks decide.
  CalendarRecord check;
  // The reason for a refusal comes from the same checks a later import would run.
  if (!CalendarFromJson(*json, &check, error)) return 0;
  return 1;
}

int CalendarFromJson(std::string_view json, CalendarRecord* cal, std::string* error) {
  // The record is left partly filled when the import fails.
  Importer importer(cal);
  if (importer.Run(json)) return 1;
  *error = importer.error();
  return 0;
}

std::string CalendarDayLine(const CalendarRecord& cal, const DateParts& date) {
  DateParts day = date;
  // Time of day is cleared and the parts pass through TimeFromParts before the governing schedule
  // is looked up.
  day.hour = day.min = day.sec = 0;
  TimeFromParts(&day, nullptr);
  const int governing = CalFindSchedules(&cal, day, nullptr);
  const ScheduleEntry& entry = cal.schedules[governing];
  // A line holds the date, the governing schedule's index, its name and its available runs,
  // tab-separated, e.g. "2024-03-04\t0\t\t08:00-12:00,13:00-17:00".
  std::string line = DateText(day) + "\t" + std::to_string(governing) + "\t" +
                     std::string(TextOf(entry.schedName)) + "\t";
  const auto runs = AvailableRuns(entry);
  // "-" stands for a day with no available minute.
  if (runs.empty()) line += "-";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) line += ",";
    line += RunText(runs[i]);
  }
  return line;
}

}  // namespace tavlin
