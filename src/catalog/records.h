// The records of the three catalog files: calendars, resources and the plan
// index. Each record begins with its key, a name of at most 15 characters
// zero-padded to 16 bytes. Words and long integers are little-endian; texts
// are zero-terminated and zero-padded. The structs are the bytes on disk;
// records move between them and buffers with std::memcpy only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavlin {

// Schedule types.
enum ScheduleType : std::uint16_t {
  kSchedDefault = 500,
  kSchedPattern = 510,
  kSchedEveryMonth = 520,
  kSchedEveryYear = 530,
  kSchedDoNotRepeat = 540,
};

constexpr int kMaxSchedules = 64;
constexpr int kSegmentWords = 12;
constexpr std::uint16_t kSegmentUnavailable = 0x8000;  // bit 15: the run is unavailable
constexpr std::uint16_t kSegmentEndMask = 0x0FFF;      // bits 0-11: end minute, exclusive
constexpr int kMinutesPerDay = 1440;

#pragma pack(push, 1)

// ScheduleEntry, 48 bytes:
//   0   2  schedType    500-540
//   2   6  schedDays    Default: zero. Pattern: one byte per week row of the
//                       month grid (weeks begin on Sunday, byte 0 = the row
//                       of day 1), bit k = weekday k (0 = Sunday). Dated
//                       types: month 0-11, first day 1-31, year since 1900,
//                       number of days, 0, 0.
//   8  16  schedName    up to 15 characters, unique ignoring case when set
//  24  24  segments     12 segment words: the day profile as runs, each
//                       word = state (bit 15: 1 unavailable) + end minute
//                       (bits 0-11, exclusive); the word ending at 1440 is
//                       the last.
struct ScheduleEntry {
  std::uint16_t schedType;
  std::uint8_t schedDays[6];
  char schedName[16];
  std::uint16_t segments[kSegmentWords];
};
static_assert(sizeof(ScheduleEntry) == 2 + 6 + 16 + 24);
static_assert(offsetof(ScheduleEntry, schedDays) == 2);
static_assert(offsetof(ScheduleEntry, schedName) == 8);
static_assert(offsetof(ScheduleEntry, segments) == 24);

// CalendarRecord: a 260-byte header, then the schedule entries grouped by
// type in the order Default, Pattern, Every Month, Every Year, Do Not
// Repeat; the Default is always entry 0. On disk the record is
// 260 + 48 × n bytes, n the sum of the five counts; in memory room for 64.
//     0  16  calName           the key
//    16   2  calStamp          1 when created
//    18  16  calClass
//    34 180  calDescription
//   214   2  countDefault      always 1
//   216   2  countPattern
//   218   2  countEveryMonth
//   220   2  countEveryYear
//   222   2  countDoNotRepeat
//   224   2  dayStart          first minute shown in the day profile
//   226   2  dayResolution     minutes per profile row: 5 10 15 20 30 60
//   228  32  reserved
//   260  48n schedules
struct CalendarRecord {
  char calName[16];
  std::uint16_t calStamp;
  char calClass[16];
  char calDescription[180];
  std::uint16_t countDefault;
  std::uint16_t countPattern;
  std::uint16_t countEveryMonth;
  std::uint16_t countEveryYear;
  std::uint16_t countDoNotRepeat;
  std::uint16_t dayStart;
  std::uint16_t dayResolution;
  std::uint8_t reserved[32];
  ScheduleEntry schedules[kMaxSchedules];
};
constexpr std::size_t kCalendarHeaderSize = 16 + 2 + 16 + 180 + 5 * 2 + 2 + 2 + 32;
static_assert(kCalendarHeaderSize == 260);
static_assert(offsetof(CalendarRecord, calStamp) == 16);
static_assert(offsetof(CalendarRecord, calClass) == 18);
static_assert(offsetof(CalendarRecord, calDescription) == 34);
static_assert(offsetof(CalendarRecord, countDefault) == 214);
static_assert(offsetof(CalendarRecord, countDoNotRepeat) == 222);
static_assert(offsetof(CalendarRecord, dayStart) == 224);
static_assert(offsetof(CalendarRecord, dayResolution) == 226);
static_assert(offsetof(CalendarRecord, schedules) == kCalendarHeaderSize);
static_assert(sizeof(CalendarRecord) == kCalendarHeaderSize + kMaxSchedules * sizeof(ScheduleEntry));

// ResourceRecord, 350 bytes. Rates are IEEE doubles stored as entered: an
// amount per a number of minutes, defined only when the minutes are above 0.
//     0  16  rscName         the key
//    16   2  reserved
//    18  60  rscDescription
//    78 180  rscNotes        may hold line breaks
//   258  16  rscCalendar     default calendar
//   274  16  rscClass
//   290   2  rscUsage        default usage percentage, 1-100
//   292   8  costAmount
//   300   4  costMinutes     signed
//   304   8  incomeAmount
//   312   4  incomeMinutes   signed
//   316  34  reserved
struct ResourceRecord {
  char rscName[16];
  std::uint8_t reserved1[2];
  char rscDescription[60];
  char rscNotes[180];
  char rscCalendar[16];
  char rscClass[16];
  std::uint16_t rscUsage;
  double costAmount;
  std::int32_t costMinutes;
  double incomeAmount;
  std::int32_t incomeMinutes;
  std::uint8_t reserved2[34];
};
static_assert(sizeof(ResourceRecord) == 350);
static_assert(offsetof(ResourceRecord, rscDescription) == 18);
static_assert(offsetof(ResourceRecord, rscNotes) == 78);
static_assert(offsetof(ResourceRecord, rscCalendar) == 258);
static_assert(offsetof(ResourceRecord, rscClass) == 274);
static_assert(offsetof(ResourceRecord, rscUsage) == 290);
static_assert(offsetof(ResourceRecord, costAmount) == 292);
static_assert(offsetof(ResourceRecord, costMinutes) == 300);
static_assert(offsetof(ResourceRecord, incomeAmount) == 304);
static_assert(offsetof(ResourceRecord, incomeMinutes) == 312);

// PlanIndexEntry, 170 bytes (one block of the plan index):
//     0  16  indexPlanName   the key
//    16   2  reserved
//    18  13  indexFileName   the plan file's name in the data directory
//    31 139  reserved
struct PlanIndexEntry {
  char indexPlanName[16];
  std::uint8_t reserved1[2];
  char indexFileName[13];
  std::uint8_t reserved2[139];
};
static_assert(sizeof(PlanIndexEntry) == 170);
static_assert(offsetof(PlanIndexEntry, indexFileName) == 18);

#pragma pack(pop)

// The length of `text` cut to at most `bytes` bytes, never inside a UTF-8
// character (a cut character is left out whole).
constexpr std::size_t Utf8CutLength(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  std::size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Copies `text` into a fixed text field, cut to leave the terminator (never
// inside a UTF-8 character), the rest zero.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view text) {
  const std::size_t n = Utf8CutLength(text, N - 1);
  for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// The characters a record's text field takes: its bytes less the zero,
// so FieldChars(&CalendarRecord::calDescription) is 179. Dialogs limit
// their fields with it.
template <class Record, std::size_t N>
constexpr int FieldChars(char (Record::*)[N]) {
  return static_cast<int>(N) - 1;
}

// The text of a fixed field, up to its first zero (never past the field).
template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// A 16-byte record key holding a name, zero-padded (cut as SetText cuts).
// It reads as the key's bytes wherever a key is passed.
struct NameKey {
  char bytes[16] = {};
  NameKey() = default;
  explicit NameKey(std::string_view name) { SetText(bytes, name); }
  operator const char*() const { return bytes; }
  std::string_view text() const { return TextOf(bytes); }
};

// "UNTITLED", in any case, names what has not been saved yet and is no name
// a user may give.
bool IsReservedName(std::string_view name);

// Number of schedules of a calendar (the five counts, at most 64).
int CalScheduleCount(const CalendarRecord& cal);
// Stored length of a calendar: 260 + 48 × the number of schedules.
int CalRecordLength(const CalendarRecord& cal);

// `calStamp` = 1, `dayResolution` from the setting CalDayTimeRes (5, 10, 15,
// 20, 30 or 60; else 60), `dayStart` from CalDayTimeStart ("HH:MM", 07:00
// when unreadable or not a time). Returns 1.
int CalInitScale(CalendarRecord* cal);

// The start minute for a day profile of `rows` rows of `resolution` minutes
// beginning at hour:minute, rounded down to the resolution; -1 when the time
// is not a time of day, -2 when the rows would run past midnight.
int CalCheckStart(int rows, int resolution, int hour, int minute);

// A calendar not yet saved: "UNTITLED", available 08:00-12:00 and
// 13:00-17:00 under one Default schedule "DEFAULT".
void CalMakeUntitled(CalendarRecord* cal);
// The first-run calendar "Open": all time available.
void CalMakeOpen(CalendarRecord* cal);

// A resource not yet saved: "UNTITLED", usage 100, no rates.
void RscMakeUntitled(ResourceRecord* rsc);
// The first-run resource "Time Only".
void RscMakeTimeOnly(ResourceRecord* rsc);

}  // namespace tavlin
