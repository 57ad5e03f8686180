/*
 * Exports a plan as iCalendar. `IcsPlanEvents` walks the events table in key order and keeps
 * events with a start and a representable end, reading their texts from the plan's records.
 * `IcsPlanCalendar` builds the VCALENDAR through libical, with one UID per event from
 * `IcsEventUid`. `IcsWriteFile` puts the text on disk through a temporary file that is renamed
 * over the target.
 */
#include "ical/ical_export.h"

#include <libical/ical.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "containers/keyed_table.h"
#include "ical/ical_import.h"
#include "os/files.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

// Freeing the calendar frees the VEVENTs added to it as well.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// DateParts counts years from 1900 and months from 0, as the test's `At` shows, hence the offsets.
icaltimetype WallTime(TimeValue value) {
  const DateParts p = TimeToParts(value);
  icaltimetype t = icaltime_null_time();
  t.year = p.year + 1900;
  t.month = p.mon + 1;
  t.day = p.mday;
  t.hour = p.hour;
  t.minute = p.min;
  t.second = p.sec;
  t.is_date = 0;
  t.zone = nullptr;  // floating: local time
  return t;
}

// The local wall clock `value` as UTC, by the system's time zone.
icaltimetype UtcOf(TimeValue value) {
  // `mktime` reads the parts as local time in the process's zone, and `tm_isdst` -1 lets it pick
  // daylight time. For example, 12:00 under TZ "CET-1" gives 11:00Z. On failure `value` itself is
  // taken as the seconds.
  const DateParts p = TimeToParts(value);
  std::tm tm{};
  tm.tm_year = p.year;
  tm.tm_mon = p.mon;
  tm.tm_mday = p.mday;
  tm.tm_hour = p.hour;
  tm.tm_min = p.min;
  tm.tm_sec = p.sec;
  tm.tm_isdst = -1;
  std::time_t utc = std::mktime(&tm);
  if (utc == static_cast<std::time_t>(-1)) utc = value;
  return icaltime_from_timet_with_zone(utc, 0, icaltimezone_get_utc_timezone());
}

// The texts of event `name`'s record, when it can be read.
void ReadTexts(const PlanState& state, const char name[16], IcsPlanEvent* out) {
  // A non-positive slot leaves the event with empty texts.
  if (state.slot <= 0) return;
  // The find result is used as the record's length, so zero or less gives up.
  const std::int32_t length = RecFind(state.slot, name, kRecEqual, nullptr);
  if (length <= 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  // A short read leaves the texts empty instead of parsing part of a record.
  if (RecRead(state.slot, name, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual) != length) {
    return;
  }
  EventRecordParts parts;
  if (!EventRecordParse(bytes.data(), bytes.size(), &parts)) return;
  out->description = std::string(TextOf(parts.fixed.description));
  out->notes = parts.notes;
  out->eventClass = std::string(TextOf(parts.fixed.eventClass));
}

// Every byte outside the unreserved set becomes %XX: a space becomes %20 and '/' becomes %2F. A
// '/' inside a name therefore never matches the separator.
void Percent(std::string* out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      *out += static_cast<char>(c);
    } else {
      *out += '%';
      *out += kHex[c >> 4];
      *out += kHex[c & 15];
    }
  }
}

}  // namespace

std::vector<IcsPlanEvent> IcsPlanEvents(const PlanState& state) {
  std::vector<IcsPlanEvent> events;
  // A non-positive table handle gives an empty list.
  if (state.eventsTable <= 0) return events;
  // A read in key order copies the entry found over the search key, which
  // is the next search key then.
  EventEntry e;
  std::memset(&e, 0, sizeof e);
  for (;;) {
    // A result of 0 or less ends the walk: no next entry, or a failed read.
    if (KeyedTable(kKeyedRead, state.eventsTable, 0, 0, kKeyedNext, &e) <= 0) break;
    if (PlanIsPlaceholder(e) || e.start == 0) continue;
    // The end is summed in 64 bits. A negative duration (end below start) or an end past INT32_MAX
    // is skipped. For example, 2,000,000,000 plus 200,000,000 is dropped, so the narrowing cast is
    // always in range.
    const std::int64_t end = static_cast<std::int64_t>(e.start) + e.duration;
    if (end < e.start || end > INT32_MAX) continue;
    IcsPlanEvent event;
    event.name = std::string(TextOf(e.name));
    event.start = e.start;
    event.end = static_cast<TimeValue>(end);
    ReadTexts(state, e.name, &event);
    events.push_back(std::move(event));
  }
  return events;
}

std::string IcsEventUid(std::string_view planName, std::string_view eventName) {
  std::string uid;
  Percent(&uid, planName);
  uid += '/';
  Percent(&uid, eventName);
  return uid + "@orvanta.tavlin";
}

std::string IcsPlanCalendar(std::string_view planName, const std::vector<IcsPlanEvent>& events,
                            TimeValue now) {
  Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  // A missing version string leaves an empty version in the PRODID.
  const std::string version(StringText(kStrVersion).value_or(""));
  const std::string prodid = "-//Orvanta//TAVLIN " + version + "//EN";
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(prodid.c_str()));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  const std::string calName = IcsCleanText(planName, false);
  icalproperty* name = icalproperty_new_x(calName.c_str());
  icalproperty_set_x_name(name, "X-WR-CALNAME");
  icalcomponent_add_property(calendar.get(), name);
  // The stamp is computed once, so every VEVENT carries the same DTSTAMP.
  const icaltimetype stamp = UtcOf(now);
  for (const IcsPlanEvent& e : events) {
    // This pointer is owned by `calendar` once it is added below.
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(IcsEventUid(planName, e.name).c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(WallTime(e.start)));
    icalcomponent_add_property(event, icalproperty_new_dtend(WallTime(e.end)));
    icalcomponent_add_property(event, icalproperty_new_summary(IcsCleanText(e.name, false).c_str()));
    std::string description = IcsCleanText(e.description, false);
    const std::string notes = IcsCleanText(e.notes, true);
    // The blank line is added only when both parts exist: "D" and "N" give "D\n\nN", and notes
    // alone give "N".
    if (!description.empty() && !notes.empty()) description += "\n\n";
    description += notes;
    if (!description.empty()) {
      icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
    }
    // The raw class is tested, so a class that cleans to empty still adds CATEGORIES.
    if (!e.eventClass.empty()) {
      icalcomponent_add_property(event,
                                 icalproperty_new_categories(IcsCleanText(e.eventClass, false).c_str()));
    }
    icalcomponent_add_component(calendar.get(), event);
  }
  // The `_r` form returns a caller-owned buffer, freed with `free`; null becomes an empty string.
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string out = text ? text : "";
  std::free(text);
  icalmemory_free_ring();  // libical's temporary buffers
  return out;
}

int IcsWriteFile(const std::string& path, std::string_view text, std::string* error) {
  // The temporary file sits in the target's folder, so the replace stays within one file system.
  const std::string temp = platform::CreateTempFile(platform::DirectoryOf(path), "ICS");
  if (temp.empty()) {
    *error = "cannot write in the folder of \"" + path + "\" (" + std::strerror(errno) + ")";
    return 0;
  }
  bool written = false;
  {
    // The scope closes the file before the mode change and the replace.
    platform::File file = platform::File::OpenReadWrite(temp);
    written = file.IsOpen() &&
              file.WriteAt(0, text.data(), static_cast<std::int64_t>(text.size())) ==
                  static_cast<std::int64_t>(text.size());
  }
  // A calendar file is for others to read as any document is.
  if (written) {
    // The umask can only be read by setting it, so it is set to 0 and then restored. The file then
    // gets 0666 minus the mask: 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.c_str(), 0666 & ~mask);
  }
  // On a failed write or replace, the temporary file is removed and `errno` names the cause.
  if (!written || !platform::ReplaceFile(temp, path)) {
    *error = "\"" + path + "\" cannot be written (" + std::strerror(errno) + ")";
    platform::RemoveFile(temp);
    return 0;
  }
  return 1;
}

}  // namespace tavlin
