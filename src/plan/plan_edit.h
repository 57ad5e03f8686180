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
#include "os/geometry.h"
#include "os/types.h"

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
// stores the new start too; its timing still follows them. Step "Move of
// NAME" or "Copy of NAME". The tables follow with the next reload.
PlanEditResult PlanEditMove(PlanState* state, int entry, TimeValue start, int line, bool copy,
                            char name[16]);

// Event `entry` stretched to run from `start` to `end`; a method that
// counts work gets the work that fits in the new length. Step "Stretch of
// NAME". The tables follow with the next reload.
PlanEditResult PlanEditStretch(PlanState* state, int entry, TimeValue start, TimeValue end);

// --- The event dialog.

// The event the event dialog edits: its record as read (a new event: one
// of the plan's defaults), its key (empty for a new event) and its
// events-table entry (0 for a new event).
struct PlanEventDraft {
  std::vector<std::uint8_t> record;
  char oldKey[16] = {};
  int entry = 0;
};
// Event `entry` into `draft`, read under its own name or under `key` when
// one is given, and its timing into the calculation block; false when it
// cannot be read (a placeholder, a record that fails its checks).
bool PlanEditOpenEvent(PlanState* state, int entry, const char* key, PlanEventDraft* draft);
// A new event of the plan's defaults into `draft` and the calculation block.
void PlanEditOpenNewEvent(PlanState* state, PlanEventDraft* draft);

// What the event dialog's fields give beside the calculation block.
struct PlanEventFields {
  std::string name;
  std::string description;
  std::string eventClass;
  std::string notes;
  int line = 1;
  std::int32_t fixedIncome = 0;  // cents
  std::int32_t fixedCost = 0;
};
// The event as the draft, the calculation block and `fields` make it,
// stored in place of the draft's event, renaming the references when the
// name changed. kNameTaken when the new name is another event's. Opens no
// step of its own: the dialog's step, opened by the window around the whole
// dialog, holds it.
PlanEditResult PlanEditStoreEvent(PlanState* state, const PlanEventDraft& draft,
                                  const PlanEventFields& fields);

// The whole record of event `key`, checked; empty when it cannot be read.
std::vector<std::uint8_t> PlanEditReadEvent(const PlanState& state, const char key[16]);
// The description of event `key`; nullopt when its record cannot be read.
std::optional<std::string> PlanEditEventDescription(const PlanState& state, const char key[16]);

// --- The option dialogs.

// The plan information dialog's fields.
struct PlanInformationFields {
  std::string description;
  std::string defaultResource;
  std::string defaultCalendar;
  std::uint16_t defaultUsage = 100;
  std::string notes;  // cut to the header's room, whole characters
};
// The header with the information fields; the defaults it names are
// entered in the tables. kUnchanged (nothing written) when the header
// already says so.
PlanEditResult PlanEditInformation(PlanState* state, const PlanInformationFields& fields);

// The scale dialog's fields; 0 for a list without a selection keeps what
// the header has.
struct PlanScaleFields {
  std::uint16_t columnScale = 0;
  std::int32_t resolutionCount = 1;
  std::uint16_t resolutionUnit = 0;
  std::uint16_t columnWidth = 0;  // hundredths of an inch
  std::uint16_t lineHeight = 0;
};
// The header with a new scale; kUnchanged when the scale is the same.
PlanEditResult PlanEditScale(PlanState* state, const PlanScaleFields& fields);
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
