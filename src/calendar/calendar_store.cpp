/*
 * Stores and loads whole calendar records in a record file. Each record is keyed by the calendar's
 * name, zero-padded to 16 bytes. A read is checked before it is accepted: the stored length must
 * equal the header size plus one 48-byte entry for each schedule the five counts add up to. Only
 * then is the record copied to the caller. A write refuses counts over 64 and reports a record the
 * catalog stored only in part.
 */
#include "calendar/calendar_store.h"

#include "catalog/catalog.h"

#include <cstring>

#include "recfile/rec_file.h"

namespace tavlin {
namespace {

// Names of 1 to 15 bytes fit, so every key keeps at least one trailing zero byte.
constexpr std::size_t kKeyLength = 16;

// The uint16_t counts are summed as int. Values of 65535 and 1 therefore give 65536 rather than
// wrapping to a small number, and the check against kMaxSchedules catches them.
int SumOfCounts(const CalendarRecord& cal) {
  return cal.countDefault + cal.countPattern + cal.countEveryMonth + cal.countEveryYear +
         cal.countDoNotRepeat;
}

}  // namespace

std::int32_t CalFindRecord(int slot, std::string_view name) {
  const NameKey key(name);
  return RecFind(slot, key, kRecEqual, nullptr);
}

int CalReadRecord(int slot, std::string_view name, CalendarRecord* cal) {
  // An empty or over-long name returns 0, the same as a missing calendar, without touching the
  // file.
  if (name.empty() || name.size() >= kKeyLength) return 0;
  char key[kKeyLength] = {};
  std::memcpy(key, name.data(), name.size());

  const std::int32_t length = RecFind(slot, key, kRecEqual, nullptr);
  // 0 (not found) and the record file's negative codes pass through unchanged.
  if (length <= 0) return length;
  if (length < static_cast<std::int32_t>(kCalendarHeaderSize) ||
      length > static_cast<std::int32_t>(sizeof(CalendarRecord))) {
    return kCalErrorMalformed;
  }
  CalendarRecord record;
  // Zeroing first is what leaves the entries beyond the stored ones zero in the caller's copy.
  std::memset(&record, 0, sizeof record);
  const std::int32_t read =
      RecRead(slot, key, &record, static_cast<std::uint16_t>(length), kRecEqual);
  if (read < 0) return read;
  // Found but nothing of it read: its blocks lie beyond the file's end.
  if (read == 0) return kCalErrorMalformed;
  const int count = SumOfCounts(record);
  if (read != length || count > kMaxSchedules ||
      length != static_cast<std::int32_t>(kCalendarHeaderSize + sizeof(ScheduleEntry) * count)) {
    return kCalErrorMalformed;
  }
  // The caller's record is written only here, so every failure above leaves it as it was.
  std::memcpy(cal, &record, sizeof *cal);
  return length;
}

int CalWriteRecord(int slot, const CalendarRecord& cal) {
  if (SumOfCounts(cal) > kMaxSchedules) return kCalErrorMalformed;
  const int length = CalRecordLength(cal);
  // Whole or not at all: a full catalog keeps the calendar as it was.
  const std::int32_t stored = CatalogWrite(slot, &cal, static_cast<std::uint16_t>(length));
  // A zero or negative result from the catalog, or the full length, is returned as it is.
  if (stored > 0 && stored < length) return kCalErrorShortWrite;
  return stored;
}

}  // namespace tavlin
