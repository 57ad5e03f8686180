/*
 * Carries out the plan edits that change its file: events made, moved, copied and stretched with
 * the mouse, the event dialog's open and store, plan information, scale, shifting starts, and
 * colors and fonts, along with readers the dialogs use. Writes go through a PlanRecordChange,
 * whose Rollback undoes a failed step, and most edits open a PlanUndoStep named for the action
 * before writing. Finish and WriteRecord turn the outcome of a change into a PlanEditResult and
 * set state->modified, while header edits keep state->header equal to what was written.
 * state->calc is shared with the event dialog: PlanEditOpenEvent or PlanEditOpenNewEvent fills it,
 * and PlanEditStoreEvent reads it back.
 */
#include "plan/plan_edit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "catalog/catalog.h"
#include "plan/plan_change.h"
#include "plan/plan_colors.h"
#include "plan/plan_event_edit.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_history.h"
#include "plan/plan_load.h"
#include "plan/plan_options.h"
#include "plan/plan_timing.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

// The stamp of an event made by the mouse.
constexpr std::uint16_t kNewEventStamp = 31;
// The largest value of the 16-bit length that RecRead takes, and the room ReadRecord gives a
// record.
constexpr std::uint16_t kRecordBufferSize = 0xFFFF;

// Indexes of PlanColorsChoice::working.
enum : int {
  // The order of PlanStandardColors: three grid colors, then the event fill, text and border,
  // which StoreEventTriples reads.
  kGridBackground = 0,
  kGridLabels = 1,
  kGridLines = 2,
  kEventBackground = 3,
  kEventText = 4,
  kEventBorder = 5,
};

// The name of an undo step, such as "Move of " followed by the event's name; TextOf reads the
// 16-byte field.
std::string StepName(std::string_view action, const char (&name)[16]) {
  return std::string(action) + " of " + std::string(TextOf(name));
}

// Ends a change: kDone when `ok` and something was written, kUnchanged
// when nothing was; otherwise the change is rolled back.
PlanEditResult Finish(PlanState* state, PlanRecordChange* change, bool ok) {
  // A failed change is rolled back: kFailed when that restored the file, kFailedNotRestored when
  // it did not. modified is left alone in both cases.
  if (!ok) return change->Rollback() ? PlanEditResult::kFailed : PlanEditResult::kFailedNotRestored;
  // No image taken means the change wrote nothing.
  if (change->images().empty()) return PlanEditResult::kUnchanged;
  state->modified = true;
  return PlanEditResult::kDone;
}

PlanEditResult WriteRecord(PlanState* state, const std::vector<std::uint8_t>& bytes) {
  PlanRecordChange change(state->slot);
  const bool wrote = change.Write(bytes.data(), bytes.size());
  const PlanEditResult result = Finish(state, &change, wrote);
  // A record written as it was is still the user's gesture: the plan counts as changed.
  if (result == PlanEditResult::kUnchanged) state->modified = true;
  // So this never returns kUnchanged, only kDone or a failure.
  return result == PlanEditResult::kUnchanged ? PlanEditResult::kDone : result;
}

std::vector<std::uint8_t> ReadRecord(const PlanState& state, const char name[16]) {
  std::vector<std::uint8_t> bytes(kRecordBufferSize);
  // Reads at most 0xFFFF bytes; a missing record, or one shorter than the fixed event part, gives
  // an empty vector. Unlike PlanEditReadEvent, this does not check the record.
  const std::int32_t got = RecRead(state.slot, name, bytes.data(), kRecordBufferSize, kRecEqual);
  if (got < static_cast<std::int32_t>(kEventFixedSize)) return {};
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

// Writes PlanHeaderLength bytes, not the whole struct. On success the state's header becomes
// header, and the plan counts as changed even when the bytes were the same.
PlanEditResult WriteHeader(PlanState* state, const PlanHeader& header) {
  PlanRecordChange change(state->slot);
  const bool wrote =
      change.Write(reinterpret_cast<const std::uint8_t*>(&header), PlanHeaderLength(header));
  const PlanEditResult result = Finish(state, &change, wrote);
  if (result == PlanEditResult::kFailed || result == PlanEditResult::kFailedNotRestored) return result;
  std::memcpy(&state->header, &header, sizeof header);
  state->modified = true;
  return PlanEditResult::kDone;
}

// Takes entries 3 to 5 of a working array (fill, text, border) and stores each blue first.
void StoreEventTriples(const platform::ColorRef* w, std::uint8_t (&fill)[3], std::uint8_t (&text)[3],
                       std::uint8_t (&border)[3]) {
  PlanColorToTriple(w[kEventBackground], fill);
  PlanColorToTriple(w[kEventText], text);
  PlanColorToTriple(w[kEventBorder], border);
}

// Event `name`'s color choice (and, for 2, its own colors) through
// `change`; false when its record could not be read or written.
bool StoreEventColors(const PlanState& state, const char name[16], const PlanColorsChoice& c,
                      PlanRecordChange* change) {
  // The record is read and checked by PlanEditReadEvent, so a damaged record fails the store.
  std::vector<std::uint8_t> bytes = PlanEditReadEvent(state, name);
  if (bytes.empty()) return false;
  EventRecord e;
  std::memcpy(&e, bytes.data(), sizeof e);
  e.colorChoice = static_cast<std::uint8_t>(c.eventChoice);
  // Only choice 2 writes the event's own triples; choices 0 and 1 leave them as stored.
  if (c.eventChoice == 2) StoreEventTriples(c.working, e.eventFillColor, e.eventTextColor, e.eventBorderColor);
  // When the fixed part is the same as read there is nothing to write, and this does not count as
  // a failure.
  if (std::memcmp(&e, bytes.data(), sizeof e) == 0) return true;
  std::memcpy(bytes.data(), &e, sizeof e);
  // The whole record is written back, its assignments and notes as read, with only the fixed part
  // replaced.
  return change->Write(bytes.data(), bytes.size());
}

// The header as the colors choice makes it.
void ApplyToHeader(const PlanColorsChoice& c, bool eventSelected, PlanHeader* h) {
  // Bits 0-2 take the grid choice and the other bits are kept. The grid triples change only for
  // choice 1; choices 0 and 2 keep the stored ones.
  h->colorFlags = static_cast<std::uint8_t>((h->colorFlags & ~kColorFlagsChoiceMask) | c.gridChoice);
  if (c.gridChoice == 1) {
    PlanColorToTriple(c.working[kGridBackground], h->backgroundColor);
    PlanColorToTriple(c.working[kGridLabels], h->labelColor);
    PlanColorToTriple(c.working[kGridLines], h->gridColor);
  }
  // The new-event bit follows the dialog only when no event is selected: it is cleared, then set
  // again for choice 1. With an event selected the bit keeps its value. Choice 1 writes the event
  // triples to the header either way. For example, choice 2 with no event selected clears the bit
  // and leaves the header's event triples alone.
  if (!eventSelected) h->colorFlags &= static_cast<std::uint8_t>(~kColorFlagsNewEventsPlanColors);
  if (c.eventChoice == 1) {
    if (!eventSelected) h->colorFlags |= kColorFlagsNewEventsPlanColors;
    StoreEventTriples(c.working, h->eventFillColor, h->eventTextColor, h->eventBorderColor);
  }
}

}  // namespace

PlanEditResult PlanEditCreate(PlanState* state, TimeValue start, std::int64_t duration, int line,
                              char name[16]) {
  // The duration must fit the record's 32-bit field, and the line must lie from 1 to kPlanMaxLine.
  if (duration <= 0 || duration > INT32_MAX || line < 1 || line > kPlanMaxLine) {
    return PlanEditResult::kRefused;
  }
  EventRecordParts parts;
  char newName[16] = {};
  PlanNewEventName(state, newName);
  std::memcpy(parts.fixed.name, newName, sizeof newName);
  parts.fixed.createStamp = kNewEventStamp;
  parts.fixed.calcMethod = kCalcDuration;
  parts.fixed.startTime = start;
  parts.fixed.duration = static_cast<std::int32_t>(duration);
  parts.fixed.line = static_cast<std::uint16_t>(line);
  parts.fixed.creationByte = 1;
  // Bit 4 of the state's colorFlags decides between the plan default colors (1) and the standard
  // ones (0).
  parts.fixed.colorChoice = PlanNewEventColorChoice(state->colorFlags);
  ResourceAssignment a{};
  // Empty header defaults give the resource "Time Only" and the calendar "Open".
  SetText(a.resourceName, TextOf(state->header.defaultResource).empty()
                              ? std::string_view("Time Only")
                              : TextOf(state->header.defaultResource));
  SetText(a.calendarName, TextOf(state->header.defaultCalendar).empty()
                              ? std::string_view("Open")
                              : TextOf(state->header.defaultCalendar));
  a.usage = state->defaultUsage;
  parts.assignments.push_back(a);
  const std::vector<std::uint8_t> bytes = EventRecordBuild(parts);
  // The undo step is opened before the record is written and lasts until the function returns.
  PlanUndoStep step(*state, StepName("Creation", newName));
  const PlanEditResult result = WriteRecord(state, bytes);
  if (result != PlanEditResult::kDone) return result;
  // The event joins the in-memory table only after the write has succeeded, and name is set only
  // then too.
  PlanPutEvent(state, bytes.data(), bytes.size());
  std::memcpy(name, newName, sizeof newName);
  return result;
}

PlanEditResult PlanEditMove(PlanState* state, int entryNumber, TimeValue start, int line, bool copy,
                            char name[16]) {
  EventEntry entry;
  // Refused when the entry cannot be read or the line is outside 1 to kPlanMaxLine.
  if (PlanReadEntry(*state, entryNumber, &entry) != 1 || line < 1 || line > kPlanMaxLine) {
    return PlanEditResult::kRefused;
  }
  std::vector<std::uint8_t> bytes = ReadRecord(*state, entry.name);
  if (bytes.empty()) return PlanEditResult::kRefused;
  EventRecord fixed;
  std::memcpy(&fixed, bytes.data(), sizeof fixed);
  // An event timed from its predecessors keeps its start: only its line moves.
  if (entry.predecessorCount == 0) fixed.startTime = start;
  fixed.line = static_cast<std::uint16_t>(line);
  PlanUndoStep step(*state, StepName(copy ? "Copy" : "Move", entry.name));
  // A copy takes a fresh name from PlanNewEventName; otherwise its record is the same as the moved
  // one.
  if (copy) {
    char newName[16] = {};
    PlanNewEventName(state, newName);
    std::memcpy(fixed.name, newName, sizeof newName);
  }
  std::memcpy(bytes.data(), &fixed, sizeof fixed);
  const PlanEditResult result = WriteRecord(state, bytes);
  // name gets the copy's new name, or the moved event's own name.
  if (result == PlanEditResult::kDone) std::memcpy(name, fixed.name, sizeof fixed.name);
  return result;
}

PlanEditResult PlanEditStretch(PlanState* state, int entryNumber, TimeValue start, TimeValue end) {
  // The events table stays locked through the read, the recalculation and the write.
  KeyedTableLock events(state->eventsTable);
  EventEntry entry;
  if (end <= start || PlanReadEntry(*state, entryNumber, &entry) != 1) return PlanEditResult::kRefused;
  std::vector<std::uint8_t> bytes = ReadRecord(*state, entry.name);
  if (bytes.empty()) return PlanEditResult::kRefused;
  EventRecord fixed;
  std::memcpy(&fixed, bytes.data(), sizeof fixed);
  fixed.startTime = start;
  // End minus start is computed in 64 bits, then kept in the 32-bit duration; end <= start was
  // refused above.
  fixed.duration = static_cast<std::int32_t>(static_cast<std::int64_t>(end) - start);
  // For the two time-based methods the work quantity follows the new duration. The entry is loaded
  // into state->calc, its times are set and its per-resource times cleared, then
  // PlanWorkInDuration gives the quantity for resourceCount resources or for one. When the entry
  // cannot be loaded, the old quantities stay.
  if (fixed.calcMethod == kCalcTimeForAll || fixed.calcMethod == kCalcTimePerResource) {
    if (PlanCalcLoadEntry(state, entryNumber) >= 0) {
      PlanCalc& calc = state->calc;
      calc.start = fixed.startTime;
      calc.duration = fixed.duration;
      calc.end = fixed.startTime + fixed.duration;
      std::fill(std::begin(calc.resourceTime), std::end(calc.resourceTime), 0);
      if (fixed.calcMethod == kCalcTimeForAll) {
        fixed.quantityAll = PlanWorkInDuration(state, calc.resourceCount);
      } else {
        fixed.quantityPerResource = PlanWorkInDuration(state, 1);
      }
    }
  }
  std::memcpy(bytes.data(), &fixed, sizeof fixed);
  PlanUndoStep step(*state, StepName("Stretch", entry.name));
  return WriteRecord(state, bytes);
}

std::vector<std::uint8_t> PlanEditReadEvent(const PlanState& state, const char key[16]) {
  // Finds the length first, so exactly that many bytes are read. A record shorter than the fixed
  // part, a short read, or a fault found by EventRecordCheck gives an empty vector.
  const std::int32_t length = RecFind(state.slot, key, kRecEqual, nullptr);
  if (length < static_cast<std::int32_t>(kEventFixedSize)) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (RecRead(state.slot, key, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual) != length ||
      EventRecordCheck(bytes.data(), bytes.size()) != EventRecordFault::kNone) {
    return {};
  }
  return bytes;
}

std::optional<std::string> PlanEditEventDescription(const PlanState& state, const char key[16]) {
  // The fixed part up to the description's end is all that is needed.
  constexpr std::size_t kRead = offsetof(EventRecord, description) + sizeof(EventRecord::description);
  // Zeroed, so a record shorter than kRead leaves the rest of the description empty.
  std::uint8_t record[kRead] = {};
  // With no open plan (slot 0) or no record the result is nullopt, not an empty description.
  if (state.slot == 0 || RecRead(state.slot, key, record, kRead, kRecEqual) <= 0) return std::nullopt;
  EventRecord fixed{};
  std::memcpy(&fixed, record, std::min(sizeof fixed, kRead));
  return std::string(TextOf(fixed.description));
}

bool PlanEditOpenEvent(PlanState* state, int entryNumber, const char* key, PlanEventDraft* draft) {
  EventEntry entry;
  // Placeholder entries cannot be opened.
  if (PlanReadEntry(*state, entryNumber, &entry) != 1 || PlanIsPlaceholder(entry)) return false;
  char name[16] = {};
  // When key is given it names the record to open in place of the entry's own name; the draft
  // keeps it as oldKey for the store.
  std::memcpy(name, key != nullptr ? key : entry.name, sizeof name);
  std::vector<std::uint8_t> record = PlanEditReadEvent(*state, name);
  if (record.empty()) return false;
  draft->record = std::move(record);
  std::memcpy(draft->oldKey, name, sizeof name);
  draft->entry = entryNumber;

  EventRecord fixed;
  std::memcpy(&fixed, draft->record.data(), sizeof fixed);
  // calc is filled from the table entry, not the record, except for createStamp;
  // PlanEditStoreEvent later builds the record from calc.
  PlanCalc& c = state->calc;
  c.createStamp = fixed.createStamp;
  c.calcMethod = entry.calcMethod;
  // The dependent flag is dropped here, and again on store.
  c.calcFlags = entry.calcFlags & ~kCalcFlagDependent;
  c.start = entry.start;
  c.duration = entry.duration;
  // A start of 0 gives an end of 0 rather than the duration.
  c.end = entry.start == 0 ? 0 : entry.start + entry.duration;
  c.quantityAll = entry.quantityAll;
  c.quantityPerResource = entry.quantityPerResource;
  c.createStamp2 = entry.createStamp2;
  // The counts are kept within the calc arrays: kPlanMaxAssignments resources and
  // kPlanMaxPredecessors predecessors.
  c.resourceCount = std::min<std::uint16_t>(entry.resourceCount, kPlanMaxAssignments);
  for (int i = 0; i < c.resourceCount; ++i) {
    c.resources[i] = entry.resources[i];
    c.calendars[i] = entry.calendars[i];
    c.usages[i] = entry.usages[i];
  }
  c.predecessorCount = std::min<std::uint16_t>(entry.predecessorCount, kPlanMaxPredecessors);
  std::memcpy(c.predecessors, entry.predecessors, sizeof c.predecessors);
  return true;
}

void PlanEditOpenNewEvent(PlanState* state, PlanEventDraft* draft) {
  *draft = PlanEventDraft{};
  draft->record.assign(kEventFixedSize + kAssignmentSize, 0);
  EventRecord fixed;
  std::memset(&fixed, 0, sizeof fixed);
  fixed.createStamp = kEventCreateStamp;
  fixed.calcMethod = kCalcDuration;
  fixed.createStamp2 = kEventCreateStamp2Dialog;
  fixed.creationByte = 1;
  fixed.resourceCount = 1;
  std::memcpy(draft->record.data(), &fixed, sizeof fixed);
  ResourceAssignment assignment;
  std::memset(&assignment, 0, sizeof assignment);
  assignment.usage = state->defaultUsage;
  std::memcpy(draft->record.data() + kEventFixedSize, &assignment, sizeof assignment);

  // calc gets the state's default resource and calendar entries, so the dialog starts with one
  // assignment.
  PlanCalc& c = state->calc;
  c.createStamp = kEventCreateStamp;
  c.calcMethod = kCalcDuration;
  c.createStamp2 = kEventCreateStamp2Dialog;
  c.resourceCount = 1;
  c.resources[0] = state->defaultResourceEntry;
  c.calendars[0] = state->defaultCalendarEntry;
  c.usages[0] = state->defaultUsage;
}

PlanEditResult PlanEditStoreEvent(PlanState* state, const PlanEventDraft& draft,
                                  const PlanEventFields& fields) {
  // A draft shorter than the fixed part is refused before anything is read from it.
  if (draft.record.size() < sizeof(EventRecord)) return PlanEditResult::kRefused;
  const PlanCalc& c = state->calc;
  EventRecordParts parts;
  std::memcpy(&parts.fixed, draft.record.data(), sizeof parts.fixed);
  EventRecord& f = parts.fixed;
  // The draft's fixed part is overlaid with what calc and the dialog fields hold; fields not set
  // here, such as the colors, stay as read.
  f.calcMethod = c.calcMethod;
  f.calcFlags = c.calcFlags & ~kCalcFlagDependent;
  f.startTime = c.start;
  f.duration = c.duration;
  f.quantityAll = c.quantityAll;
  f.quantityPerResource = c.quantityPerResource;
  SetText(f.description, fields.description);
  SetText(f.eventClass, fields.eventClass);
  f.fixedIncome = fields.fixedIncome;
  f.fixedCost = fields.fixedCost;
  f.line = static_cast<std::uint16_t>(fields.line);
  // Predecessors are stored by name; an entry number that no longer reads gives an empty name.
  for (int i = 0; i < c.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    EventEntry e;
    parts.predecessors.push_back(PlanReadEntry(*state, c.predecessors[i], &e) == 1 ? std::string(TextOf(e.name))
                                                                                   : std::string());
  }
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    ResourceAssignment a;
    std::memset(&a, 0, sizeof a);
    PlanResourceEntry r;
    // A resource entry that cannot be read gives an empty name.
    SetText(a.resourceName, PlanReadResource(*state, c.resources[i], &r) == 1 ? TextOf(r.name) : std::string_view());
    SetText(a.calendarName, PlanCalendarName(*state, c.calendars[i]));
    a.usage = c.usages[i];
    parts.assignments.push_back(a);
  }
  parts.notes = fields.notes;
  // Zeroed first, so no byte of a longer old name remains after the new text.
  std::memset(f.name, 0, sizeof f.name);
  SetText(f.name, fields.name);
  const std::vector<std::uint8_t> record = EventRecordBuild(parts);

  PlanRecordChange change(state->slot);
  // Written under oldKey: 1 means done, 0 means the new name is taken, kPlanEventNotRestored is a
  // failure that could not be undone, and anything else is a failure.
  const int written = PlanWriteEvent(state, draft.oldKey, record, &change);
  if (written == 1) return PlanEditResult::kDone;
  if (written == 0) return PlanEditResult::kNameTaken;
  return written == kPlanEventNotRestored ? PlanEditResult::kFailedNotRestored : PlanEditResult::kFailed;
}

PlanEditResult PlanEditInformation(PlanState* state, const PlanInformationFields& fields) {
  PlanHeader header;
  std::memcpy(&header, &state->header, sizeof header);
  SetText(header.description, fields.description);
  SetText(header.defaultResource, fields.defaultResource);
  SetText(header.defaultCalendar, fields.defaultCalendar);
  header.defaultUsage = fields.defaultUsage;
  // One byte of the notes capacity is kept back, and Utf8CutLength cuts the notes at a character
  // boundary within that room.
  constexpr std::size_t kNotesRoom = kPlanHeaderNotesCapacity - 1;
  const std::string_view notes(fields.notes);
  PlanSetHeaderNotes(&header, notes.substr(0, Utf8CutLength(notes, kNotesRoom)));
  // Equal length and equal bytes up to that length mean there is nothing to write and no undo step
  // is opened.
  if (PlanHeaderLength(header) == PlanHeaderLength(state->header) &&
      std::memcmp(&header, &state->header, PlanHeaderLength(header)) == 0) {
    return PlanEditResult::kUnchanged;
  }
  PlanUndoStep step(*state, "Plan Information");
  const PlanEditResult result = WriteHeader(state, header);
  if (result != PlanEditResult::kDone) return result;
  // After the write, the state's default usage and its default resource and calendar entries
  // follow the new header.
  state->defaultUsage = header.defaultUsage;
  PlanLoadDefaults(state, header.defaultResource, header.defaultCalendar, true);
  return result;
}

PlanEditResult PlanEditScale(PlanState* state, const PlanScaleFields& fields) {
  PlanHeader header;
  std::memcpy(&header, &state->header, sizeof header);
  header.columnWidth = fields.columnWidth;
  header.lineHeight = fields.lineHeight;
  // A column scale or resolution unit of 0 keeps the header's own value.
  if (fields.columnScale != 0) header.columnScale = fields.columnScale;
  if (fields.resolutionUnit != 0) header.resolutionUnit = fields.resolutionUnit;
  header.resolutionCount = fields.resolutionCount;
  // The seconds are derived from the count and the unit, so the comparison below leaves them out.
  header.resolutionSeconds = PlanResolutionSeconds(header.resolutionCount, header.resolutionUnit);
  const PlanHeader& h = state->header;
  if (header.columnScale == h.columnScale && header.resolutionCount == h.resolutionCount &&
      header.resolutionUnit == h.resolutionUnit && header.columnWidth == h.columnWidth &&
      header.lineHeight == h.lineHeight) {
    return PlanEditResult::kUnchanged;
  }
  PlanUndoStep step(*state, "Scale");
  return WriteHeader(state, header);
}

PlanEditResult PlanEditShift(PlanState* state, std::int32_t shift) {
  PlanUndoStep step(*state, "Shift Events");
  PlanRecordChange change(state->slot);
  const int written = PlanShiftStarts(state, &change, shift);
  // A negative count is a failure and is rolled back; when no event was written the result is
  // kUnchanged.
  return Finish(state, &change, written >= 0);
}

PlanEditResult PlanEditColors(PlanState* state, int selected, const PlanColorsChoice& c) {
  // The undo step is opened before anything is read or written.
  PlanUndoStep step(*state, "Colors and Fonts");
  PlanRecordChange change(state->slot);
  EventEntry entry;
  // 0 means no event is selected, and an entry that cannot be read counts the same.
  const bool eventSelected = selected != 0 && PlanReadEntry(*state, selected, &entry) == 1;
  PlanHeader header;
  std::memcpy(&header, &state->header, sizeof header);
  ApplyToHeader(c, eventSelected, &header);
  const bool wasModified = state->modified;
  bool ok = true;
  // Writes go in this order: the selected event, then all events when applyToAll is set, then the
  // font record, and the header last; the first failure stops the rest. An eventChoice below 0
  // skips both event steps.
  if (eventSelected && c.eventChoice >= 0) ok = StoreEventColors(*state, entry.name, c, &change);
  if (ok && c.applyToAll && c.eventChoice >= 0) {
    ok = PlanApplyEventColors(state, &change, c.eventChoice, c.working[kEventBackground],
                              c.working[kEventText], c.working[kEventBorder]) >= 0;
  }
  // A plan without a font record gets one, with the default slots.
  const bool hasFonts = RecFind(state->slot, kPlanFontKey, kRecEqual, nullptr) > 0;
  // PlanSaveFonts returns 0 when no record is kept, which fails the whole change here, so this
  // needs the record to have been kept by PlanLoadFonts with keepRecord set.
  if (ok && (c.fontsChanged || !hasFonts)) ok = PlanSaveFonts(state, &change) == 1;
  const std::uint16_t length = PlanHeaderLength(header);
  // The header is written only when its bytes differ.
  if (ok && std::memcmp(&header, &state->header, length) != 0) {
    ok = change.Write(reinterpret_cast<const std::uint8_t*>(&header), length);
  }
  if (!ok) {
    // The modified flag goes back to its value from before the change, then the change is rolled
    // back.
    state->modified = wasModified;
    return change.Rollback() ? PlanEditResult::kFailed : PlanEditResult::kFailedNotRestored;
  }
  const bool wrote = !change.images().empty();
  // Even when nothing was written, the state takes the header and PlanCopyHeader refreshes its
  // colorFlags, triples and scale; the kept font record is dropped either way.
  std::memcpy(&state->header, &header, sizeof header);
  PlanCopyHeader(state, header);
  state->fontRecordKept = false;
  if (!wrote) return PlanEditResult::kUnchanged;
  state->modified = true;
  return PlanEditResult::kDone;
}

std::int32_t PlanEditReadFontRecord(const PlanState& state, PlanFontRecord* out) {
  // With no open plan this returns 0, the same as for a missing record; otherwise it returns
  // RecRead's result for the read into out.
  if (state.slot <= 0) return 0;
  return RecRead(state.slot, kPlanFontKey, out, sizeof *out, kRecEqual);
}

std::vector<std::string> PlanEditCatalogNames(int slot) {
  // A slot of 0 or below has no catalog.
  if (slot <= 0) return {};
  return CatalogNames(slot);
}

std::vector<std::string> PlanEditCatalogNamesByEntry(int slot) {
  std::vector<std::string> names;
  RecForEach(slot, kRecByEntry, [&](const RecVisit& v) {
    if (v.read >= 16 && v.bytes != nullptr) {
      // 17 bytes with the last left zero, so a name that fills all 16 bytes still ends; records
      // shorter than 16 bytes are skipped.
      char name[17] = {};
      std::memcpy(name, v.bytes, 16);
      names.emplace_back(name);
    }
    // The visitor returns true for every record.
    return true;
  });
  return names;
}

bool PlanEditReadResource(const PlanState& state, std::string_view name, ResourceRecord* out) {
  // The key is zero-padded to 16 bytes.
  char key[16] = {};
  SetText(key, name);
  ResourceRecord record;
  std::memset(&record, 0, sizeof record);
  // A read shorter than the whole record counts as not found, and out is left as it was.
  if (RecRead(PlanResourceSlot(state), key, &record, sizeof record, kRecEqual) <
      static_cast<std::int32_t>(sizeof record)) {
    return false;
  }
  *out = record;
  return true;
}

}  // namespace tavlin
