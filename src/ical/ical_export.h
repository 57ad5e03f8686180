// A plan's timed events as iCalendar text (RFC 5545), for the calendar
// programs people read: one VEVENT per event that has a start and an end.
//
//   DTSTART, DTEND  the start and end `plan compute` gives, as local time
//                   without a zone (the program's times have none)
//   SUMMARY         the event's name
//   DESCRIPTION     its description, a blank line, its notes (either alone
//                   when the other is empty; left out when both are)
//   CATEGORIES      its class, when it has one
//   UID             "<plan>/<event>@orvanta.tavlin", each name with bytes
//                   other than letters, digits and "-._~" written as %XX:
//                   the same plan and event give the same UID in every
//                   export, so a calendar program updates its copy
//   DTSTAMP         the time of the export, in UTC
//
// The text is written by libical: escapes, line folding and CR LF line ends
// are its. Texts that are not UTF-8 have their stray bytes written as '?'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_state.h"
#include "timefmt/time_service.h"

namespace tavlin {

struct IcsPlanEvent {
  std::string name;
  std::string description;
  std::string notes;
  std::string eventClass;
  TimeValue start = 0;
  TimeValue end = 0;
};

// The events of a loaded plan that have a start and an end, in key order
// (the order of `plan compute`), with their texts read from the plan's
// records. An event whose record cannot be read goes without its texts.
std::vector<IcsPlanEvent> IcsPlanEvents(const PlanState& state);

// The VCALENDAR of `events` of the plan `planName`; `now` is the local wall
// clock of the export (TimeNow()).
std::string IcsPlanCalendar(std::string_view planName, const std::vector<IcsPlanEvent>& events,
                            TimeValue now);

// The UID of an event of a plan.
std::string IcsEventUid(std::string_view planName, std::string_view eventName);

// Writes `text` to `path` through a temporary file beside it, renamed over
// `path` once all of it is on disk; returns 1, or 0 with the reason in
// `error` (whatever was under `path` is then as it was).
int IcsWriteFile(const std::string& path, std::string_view text, std::string* error);

}  // namespace tavlin
