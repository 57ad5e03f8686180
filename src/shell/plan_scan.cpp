/*
 * Opens a plan file read-only through a RecReadSlot and looks for one resource or calendar name,
 * first in the header defaults and then in each event's resource assignments. It returns 1 at the
 * first match, 0 when there is none, and -1 when the file cannot be read as a plan.
 */
#include "shell/plan_scan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"

namespace tavlin {

int PlanFileUses(const std::string& directory, std::string_view file_name, int kind,
                 std::string_view name) {
  if (!IsPlanFileName(file_name)) return -1;
  const RecReadSlot file(DataFilePath(directory, file_name));
  if (file.slot() == 0) return -1;

  PlanHeader header{};
  // The header counts only when the read covers every byte before defaultUsage, so both default
  // names are read whole.
  if (RecRead(file.slot(), kPlanHeaderKey, &header, kPlanHeaderFixedSize, kRecEqual) >=
      static_cast<std::int32_t>(offsetof(PlanHeader, defaultUsage))) {
    if (TextOf(kind == kKindResource ? header.defaultResource : header.defaultCalendar) == name) {
      return 1;
    }
  }

  bool used = false;
  RecForEach(file.slot(), kRecNext, [&](const RecVisit& record) {
    if (std::memcmp(record.key, kPlanHeaderKey, sizeof kPlanHeaderKey) == 0 ||
        std::memcmp(record.key, kPlanFontKey, sizeof kPlanFontKey) == 0 ||
        record.read < static_cast<std::int32_t>(kEventFixedSize)) {
      return true;
    }
    EventRecord event;
    std::memcpy(&event, record.bytes, sizeof event);
    // Only the assignments the record really holds are looked at.
    const std::size_t held = (static_cast<std::size_t>(record.read) - kEventFixedSize) / kAssignmentSize;
    const std::size_t n = std::min<std::size_t>(
        {event.resourceCount, held, static_cast<std::size_t>(kPlanMaxAssignments)});
    for (std::size_t i = 0; i < n && !used; ++i) {
      ResourceAssignment a;
      std::memcpy(&a, record.bytes + kEventFixedSize + i * kAssignmentSize, sizeof a);
      used = TextOf(kind == kKindResource ? a.resourceName : a.calendarName) == name;
    }
    // The callback returns false once a match is found, so the walk can stop there.
    return !used;
  });
  return used ? 1 : 0;
}

}  // namespace tavlin
