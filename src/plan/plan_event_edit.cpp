/*
 * Sets and clears kCalcFlagDependent on events-table entries to mark an event and everything that
 * follows it, and writes an edited event record through one PlanRecordChange. Marking walks the
 * table in key order: one pass marks the edited entry and its direct successors, then passes
 * repeat until none adds a mark. PlanWriteEvent renames references and deletes the old record
 * before writing the new one, and rolls the change back on a file error.
 */
#include "plan/plan_event_edit.h"

#include <cstring>

#include "containers/keyed_table.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

// Calls `visit(entryNumber, entry)` for every event entry in key order.
template <class Visit>
void ForEachEntry(const PlanState& state, Visit visit) {
  if (state.eventsTable <= 0) return;
  EventEntry entry;
  std::memset(&entry, 0, sizeof entry);
  for (;;) {
    const TableResult n = KeyedTable(kKeyedRead, state.eventsTable, 0, 0, kKeyedNext, &entry);
    if (n <= 0) break;
    visit(static_cast<int>(n), entry);
  }
}

// Writes only when the flag actually changes, so a pass leaves entries that already have the
// wanted state untouched.
void SetMark(const PlanState& state, int n, EventEntry entry, bool on) {
  const std::uint16_t flags = on ? entry.calcFlags | kCalcFlagDependent
                                 : entry.calcFlags & ~kCalcFlagDependent;
  if (flags == entry.calcFlags) return;
  entry.calcFlags = flags;
  PlanWriteEntry(state, n, entry);
}

bool HasPredecessor(const EventEntry& entry, int predecessor) {
  for (int i = 0; i < entry.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    if (entry.predecessors[i] == predecessor) return true;
  }
  return false;
}

bool HasMarkedPredecessor(const PlanState& state, const EventEntry& entry) {
  for (int i = 0; i < entry.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    if (PlanIsMarked(state, entry.predecessors[i])) return true;
  }
  return false;
}

// strncmp stops at the first zero, so bytes after a key's terminator are ignored.
bool SameKey(const char* a, const char* b) { return std::strncmp(a, b, 16) == 0; }

int WriteSteps(PlanState* state, const char oldKey[16], const std::vector<std::uint8_t>& record,
               PlanRecordChange* change) {
  // Only 15 bytes are copied, so the name always ends in a zero.
  char name[16] = {};
  std::memcpy(name, record.data(), 15);
  if (!SameKey(oldKey, name)) {
    // A new event only refuses a taken name, returning 0 before anything is written.
    if (oldKey[0] == '\0') {
      if (RecFind(state->slot, name, kRecEqual, nullptr) > 0) return 0;
    } else {
      const int renamed = PlanRenameReferencesIn(state, oldKey, name, change);
      // A result of 0 (new name taken) or a file error stops here, before the old record is
      // deleted.
      if (renamed != 1) return renamed;
      const int deleted = change->Delete(oldKey);
      if (deleted < 0) return kPlanOpFileError;
    }
  }
  if (!change->Write(record.data(), record.size())) return kPlanOpFileError;
  state->modified = true;
  return 1;
}

}  // namespace

int PlanMarkDependents(PlanState* state, int edited) {
  int marked = 0;
  ForEachEntry(*state, [&](int n, const EventEntry& entry) {
    const bool on = edited != 0 && (n == edited || HasPredecessor(entry, edited));
    SetMark(*state, n, entry, on);
    marked += on ? 1 : 0;
  });
  if (edited == 0) return 0;
  // Example: A -> B -> C -> D edited at A, with the entries in that order: the first pass marks A
  // and B, the next marks C and then D, a third finds nothing, returning 4.
  for (bool more = true; more;) {
    more = false;
    ForEachEntry(*state, [&](int n, const EventEntry& entry) {
      // Skipping marked entries ends the loop: each further pass needs at least one new mark.
      if ((entry.calcFlags & kCalcFlagDependent) != 0 || !HasMarkedPredecessor(*state, entry)) return;
      SetMark(*state, n, entry, true);
      ++marked;
      more = true;
    });
  }
  return marked;
}

bool PlanIsMarked(const PlanState& state, int entry) {
  EventEntry e;
  return PlanReadEntry(state, entry, &e) == 1 && (e.calcFlags & kCalcFlagDependent) != 0;
}

bool PlanNameClosesCycle(PlanState* state, const char name[16]) {
  const int entry = PlanFindEntry(*state, name);
  EventEntry e;
  if (entry <= 0 || PlanReadEntry(*state, entry, &e) != 1 || !PlanIsPlaceholder(e)) return false;
  // A calculation-block predecessor marked from the placeholder would then follow the event it is
  // meant to precede.
  PlanMarkDependents(state, entry);
  bool cycle = false;
  const PlanCalc& c = state->calc;
  for (int i = 0; i < c.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    cycle = cycle || PlanIsMarked(*state, c.predecessors[i]);
  }
  PlanMarkDependents(state, 0);
  return cycle;
}

std::vector<PlanEventName> PlanEventNames(const PlanState& state) {
  std::vector<PlanEventName> names;
  ForEachEntry(state, [&](int n, const EventEntry& entry) {
    if (!PlanIsPlaceholder(entry)) names.push_back({n, std::string(TextOf(entry.name))});
  });
  return names;
}

int PlanWriteEvent(PlanState* state, const char oldKey[16], const std::vector<std::uint8_t>& record,
                   PlanRecordChange* change) {
  if (record.size() < kEventFixedSize) return kPlanOpFileError;
  const bool wasModified = state->modified;
  const int result = WriteSteps(state, oldKey, record, change);
  // Only a file error is rolled back; 0 means nothing was written.
  if (result != kPlanOpFileError) return result;
  if (!change->Rollback()) return kPlanEventNotRestored;
  state->modified = wasModified;
  return result;
}

}  // namespace tavlin
