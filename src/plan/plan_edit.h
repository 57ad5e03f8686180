// The one editing interface of an open plan: what the plan window's
// gestures and dialogs ask of the plan's records. Each edit builds the
// records it writes, writes them through one `PlanRecordChange` inside one
// named undo step (plan_history.h), sets the plan modified when anything
// was written, and returns what came of it. A failed write is rolled back;
// the caller tells the user (and reloads when the plan could not be put
// back). Windows make gestures and read results; they never build a record
// or reach the record engine themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_records.h"
#include "plan/plan_state.h"
#include "catalog/records.h"
#include "platform/geometry.h"
#include "platform/types.h"

namespace tavlin {

enum class PlanEditResult {
  kDone,               // written; the plan is modified
  kUnchanged,          // nothing needed writing; the plan is as it was
  kRefused,            // not possible (no such event, an empty length, ...)
  kNameTaken,          // the event's new name belongs to another event
  kFailed,             // a write failed; the plan was put back as it was
  kFailedNotRestored,  // a write failed and the plan could not be put back:
                       // the caller reloads what the file holds
};

// --- Events made and changed by the mouse.

// A new event of the plan's defaults from `start` for `duration` seconds on
// `line`: its name the next free number, "Duration" as method, one
// assignment of the default resource ("Time Only" when none) on the
// default calendar ("Open" when none). Step "Creation of NAME". On kDone
// the event is in the tables and its name in `name`.
PlanEditResult PlanEditCreate(PlanState* state, TimeValue start, std::int64_t duration, int line,
                              char name[16]);

// Event `entry` moved to `start` on `line`, or copied there under a new
// name (`copy`; the name in `name`). An event timed from its predecessors
// keeps its stored start: only its line moves. Step "Move of NAME" or
// "Copy of NAME". The tables follow with the next reload.
PlanEditResult PlanEditMove(PlanState* state, int entry, TimeValue start, int line, bool copy,
                            char name[16]);

// Event `entry` stretched to run from `start` to `end`; a method that
// counts work gets the work that fits in the new length. Step "Stretch of
// NAME". The tables follow with the next reload.
PlanEditResult PlanEditStretch(PlanState* state, int entry, TimeValue start, TimeValue end);

// --- The event dialog.

// The whole record of event `key`, checked; empty when it cannot be read.
std::vector<std::uint8_t> PlanEditReadEvent(const PlanState& state, const char key[16]);
// The description of event `key`; nullopt when its record cannot be read.
std::optional<std::string> PlanEditEventDescription(const PlanState& state, const char key[16]);
// `record` replaces the event stored as `oldKey` (empty: a new event),
// renaming the references when the name changed. kNameTaken when the new
// name is another event's. Opens no step of its own: the dialog's step,
// opened by the window around the whole dialog, holds it.
PlanEditResult PlanEditStoreEvent(PlanState* state, const char oldKey[16],
                                  const std::vector<std::uint8_t>& record);

// --- The option dialogs.

// The header as the information dialog made it; the defaults it names are
// entered in the tables.
PlanEditResult PlanEditInformation(PlanState* state, const PlanHeader& header);
// The header with a new scale.
PlanEditResult PlanEditScale(PlanState* state, const PlanHeader& header);
// Every event without predecessors moved by `shift` seconds; the tables
// follow with the next reload.
PlanEditResult PlanEditShift(PlanState* state, std::int32_t shift);

// What the colors dialog's OK stores.
struct PlanColorsChoice {
  int gridChoice = 0;        // 0, 1, 2 (bits 0-2 of colorFlags)
  int eventChoice = -1;      // 0, 1, 2; -1 none chosen
  platform::ColorRef working[6] = {};  // grid background, labels, lines,
                                       // event background, text, border
  bool applyToAll = false;   // "&Apply to all existing events in plan."
  bool fontsChanged = false; // a font was chosen
};
// The header's colors, the choice of event `selected` (0: the new events'),
// the other events when asked, and the kept font record when a font was
// chosen or the plan has none.
PlanEditResult PlanEditColors(PlanState* state, int selected, const PlanColorsChoice& choice);

// --- Reading for the dialogs and the printed layout.

// The plan's font record into `out`: the length read, 0 when the plan has
// none (or has no file), negative the record file's failure.
std::int32_t PlanEditReadFontRecord(const PlanState& state, PlanFontRecord* out);

// The names of the records of catalog `slot`, in key order / entry order.
std::vector<std::string> PlanEditCatalogNames(int slot);
std::vector<std::string> PlanEditCatalogNamesByEntry(int slot);
// Resource `name` of the plan's resource catalog; false when unread.
bool PlanEditReadResource(const PlanState& state, std::string_view name, ResourceRecord* out);

}  // namespace tavlin
