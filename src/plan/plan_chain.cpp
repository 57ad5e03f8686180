/*
 * Walks an event's driving chain back through the loaded events table, and finds the timed event
 * that ends last. PlanDrivingChain reads entries through PlanReadEntry. At each step it keeps the
 * predecessor with the strictly latest end and appends it to a backward list. It stops at an event
 * with no usable predecessor, at a placeholder predecessor, or at an entry already in the list,
 * then reverses the list. PlanLatestEvent scans the table in KeyedTableNext order with the same
 * strict comparison.
 */
#include "plan/plan_chain.h"

#include <algorithm>
#include <optional>

#include "containers/keyed_table.h"
#include "timefmt/text.h"

namespace tavlin {
namespace {

// The end of a timed event; nothing for an untimed one.
std::optional<std::int64_t> EndOf(const EventEntry& e) {
  // Start 0 marks an untimed event; with no end it loses to any timed predecessor in the
  // comparison below.
  if (e.start == 0) return std::nullopt;
  // Widened to 64 bits so start plus duration cannot wrap.
  return static_cast<std::int64_t>(e.start) + e.duration;
}

}  // namespace

PlanChain PlanDrivingChain(const PlanState& state, int entry) {
  PlanChain chain;
  EventEntry e;
  // An unreadable entry or a placeholder gets an empty chain, with no `missing` name.
  if (PlanReadEntry(state, entry, &e) != 1 || PlanIsPlaceholder(e)) return chain;
  std::vector<std::uint16_t> backwards{static_cast<std::uint16_t>(entry)};
  for (;;) {
    // The count is capped so a bad stored count never reads past the predecessors array.
    const int count = std::min<int>(e.predecessorCount, kPlanMaxPredecessors);
    int driving = 0;
    std::optional<std::int64_t> latest;
    EventEntry chosen{};
    for (int i = 0; i < count; ++i) {
      EventEntry p;
      if (PlanReadEntry(state, e.predecessors[i], &p) != 1) continue;
      // A placeholder stops the walk at the current event even if an earlier predecessor was
      // already chosen, because `driving` is reset.
      if (PlanIsPlaceholder(p)) {
        chain.missing = std::string(TextOf(p.name));
        driving = 0;
        break;
      }
      // C with A ending at 12:00 and B at 15:00: A is taken first (driving 0), then B replaces it
      // since 15:00 is later.
      const std::optional<std::int64_t> end = EndOf(p);
      // Strictly later only: the first of equal ends stays.
      if (driving == 0 || (end && (!latest || *end > *latest))) {
        driving = e.predecessors[i];
        latest = end;
        chosen = p;
      }
    }
    // Cycle case: C→A→B→A; A is already listed, so the chain is B, A, C.
    if (driving == 0 ||
        std::find(backwards.begin(), backwards.end(), driving) != backwards.end()) {
      break;
    }
    backwards.push_back(static_cast<std::uint16_t>(driving));
    e = chosen;
  }
  chain.entries.assign(backwards.rbegin(), backwards.rend());
  return chain;
}

int PlanLatestEvent(const PlanState& state) {
  int best = 0;
  std::int64_t latest = 0;
  EventEntry e;
  for (TableResult n = KeyedTableNext(state.eventsTable, 0); n > 0;
       n = KeyedTableNext(state.eventsTable, static_cast<int>(n))) {
    if (PlanReadEntry(state, static_cast<int>(n), &e) != 1 || PlanIsPlaceholder(e)) continue;
    const std::optional<std::int64_t> end = EndOf(e);
    // `best == 0` takes the first timed event whatever `latest` holds; the strict `>` keeps the
    // first in key order among equal ends.
    if (end && (best == 0 || *end > latest)) {
      best = static_cast<int>(n);
      latest = *end;
    }
  }
  return best;
}

}  // namespace tavlin
