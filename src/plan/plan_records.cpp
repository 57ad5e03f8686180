/*
 * Builds, measures and reads the byte images of a plan file's records: the header with its notes
 * of varying length, the font record, and event records. An event record is a fixed part followed
 * by lists of assignments, predecessor names and notes. Readers copy stored bytes into zeroed
 * storage and clip each count to both the stored length and the room in memory. EventRecordParse
 * runs EventRecordCheck before any copy. EventRecordBuild sets the three counts from the lists it
 * appends, so a record it builds passes that check.
 */
#include "plan/plan_records.h"

#include <algorithm>
#include <cstring>

#include "catalog/records.h"

namespace tavlin {
namespace {

constexpr std::uint16_t kNewDefaultUsage = 100;
constexpr std::uint16_t kNewColumnWidth = 100;
constexpr std::uint16_t kNewLineHeight = 25;
constexpr std::uint16_t kDefaultPointSize = 100;  // tenths of a point
constexpr std::uint8_t kDefaultPitchAndFamily = 0x20;

}  // namespace

// Compares exactly 16 bytes, the plan file's key length; the terminating zero is part of each key.
bool PlanIsHeaderKey(const void* key) {
  return std::memcmp(key, kPlanHeaderKey, sizeof kPlanHeaderKey) == 0 ||
         std::memcmp(key, kPlanFontKey, sizeof kPlanFontKey) == 0;
}

void PlanMakeNewHeader(PlanHeader* header, std::string_view planName) {
  // Zeroing first leaves the description, colors, colorFlags and reserved bytes zero.
  std::memset(header, 0, sizeof *header);
  std::memcpy(header->key, kPlanHeaderKey, sizeof header->key);
  header->formatWord = 1;
  SetText(header->planName, planName);
  SetText(header->defaultResource, "Time Only");
  SetText(header->defaultCalendar, "Open");
  header->defaultUsage = kNewDefaultUsage;
  header->columnScale = kScaleWeek;
  header->columnWidth = kNewColumnWidth;
  header->lineHeight = kNewLineHeight;
  // The same value PlanResolutionSeconds(1, kResolutionDays) gives.
  header->resolutionSeconds = 86400;
  header->resolutionCount = 1;
  header->resolutionUnit = kResolutionDays;
  // "None." gives notesLength 6, so PlanHeaderLength returns 178 + 6 = 184.
  PlanSetHeaderNotes(header, "None.");
}

std::uint16_t PlanHeaderLength(const PlanHeader& header) {
  // A notesLength read from disk can exceed the block; clipping keeps notesLength 60000 to 178 +
  // 513 = 691.
  const std::size_t notes = std::min<std::size_t>(header.notesLength, kPlanHeaderNotesCapacity);
  return static_cast<std::uint16_t>(kPlanHeaderFixedSize + notes);
}

void PlanSetHeaderNotes(PlanHeader* header, std::string_view text) {
  // One byte is kept for the zero: a 600-character text stores 512 characters and notesLength 513,
  // and an empty text stores notesLength 1.
  const std::size_t n = std::min<std::size_t>(text.size(), kPlanHeaderNotesCapacity - 1);
  // Clearing the whole block puts the zero right after the copied characters and wipes any longer
  // earlier notes.
  std::memset(header->notes, 0, sizeof header->notes);
  std::memcpy(header->notes, text.data(), n);
  header->notesLength = static_cast<std::uint16_t>(n + 1);
}

bool PlanHeaderFromBytes(const std::uint8_t* bytes, std::size_t length, PlanHeader* header) {
  if (bytes == nullptr || length < kPlanHeaderFixedSize ||
      std::memcmp(bytes, kPlanHeaderKey, sizeof kPlanHeaderKey) != 0) {
    return false;
  }
  // Working in a local means `header` is written only after the checks and clips, and bytes past
  // `length` read as zero.
  PlanHeader h;
  std::memset(&h, 0, sizeof h);
  std::memcpy(&h, bytes, std::min(length, sizeof h));
  // The notes are what the record holds, at most the block's room, ending in
  // a zero whatever the stored count says.
  std::size_t notes = std::min<std::size_t>(h.notesLength, length - kPlanHeaderFixedSize);
  notes = std::min<std::size_t>(notes, kPlanHeaderNotesCapacity);
  // Example: length 183 with notesLength 11 keeps 5 bytes, and the fifth becomes the zero, leaving
  // "Some". With length exactly 178 no byte is kept, and the memset below clears the whole block.
  if (notes > 0) h.notes[notes - 1] = '\0';
  std::memset(h.notes + notes, 0, sizeof h.notes - notes);
  h.notesLength = static_cast<std::uint16_t>(notes);
  std::memcpy(header, &h, sizeof h);
  return true;
}

std::int32_t PlanResolutionSeconds(std::int32_t count, std::uint16_t unit) {
  const std::int64_t per = unit == kResolutionDays    ? 86400
                           : unit == kResolutionHours ? 3600
                           : unit == kResolutionMinutes ? 60
                                                        : 0;
  // The product is formed in 64 bits so it cannot overflow: 30000 days is 2,592,000,000 seconds,
  // past INT32_MAX, and yields 0, while 9999 days is 863,913,600 and fits.
  const std::int64_t seconds = per * count;
  return seconds > INT32_MAX || seconds < INT32_MIN ? 0 : static_cast<std::int32_t>(seconds);
}

void PlanMakeDefaultFonts(PlanFontRecord* record) {
  // Zeroing leaves slots 2 to 11 unused and the font heights zero.
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->key, kPlanFontKey, sizeof record->key);
  for (int i = 0; i < 2; ++i) {
    PlanFontSlot& slot = record->slots[i];
    slot.inUse = 1;
    slot.pointSize = kDefaultPointSize;
    SetText(slot.font.faceName, "Arial");
    slot.font.charSet = 0;
    slot.font.quality = 0;
    slot.font.pitchAndFamily = kDefaultPitchAndFamily;
  }
}

std::uint32_t PlanColorFromTriple(const std::uint8_t triple[3]) {
  // Red (triple[2]) is the low byte and blue (triple[0]) the high one: {0x12, 0x34, 0x56} gives
  // 0x123456.
  return static_cast<std::uint32_t>(triple[2]) | (static_cast<std::uint32_t>(triple[1]) << 8) |
         (static_cast<std::uint32_t>(triple[0]) << 16);
}

void PlanColorToTriple(std::uint32_t color, std::uint8_t triple[3]) {
  triple[0] = static_cast<std::uint8_t>(color >> 16);  // blue
  triple[1] = static_cast<std::uint8_t>(color >> 8);   // green
  triple[2] = static_cast<std::uint8_t>(color);        // red
}

EventRecordFault EventRecordCheck(const std::uint8_t* bytes, std::size_t length) {
  // All three counts lie inside the first 152 bytes, so they can be read once that length is
  // known.
  if (bytes == nullptr || length < kEventFixedSize) return EventRecordFault::kTooShort;
  std::uint16_t resources, predecessors, notes;
  // Copying from the packed offsets avoids forming a pointer to a possibly misaligned field.
  std::memcpy(&resources, bytes + offsetof(EventRecord, resourceCount), sizeof resources);
  std::memcpy(&predecessors, bytes + offsetof(EventRecord, predecessorCount), sizeof predecessors);
  std::memcpy(&notes, bytes + offsetof(EventRecord, notesLength), sizeof notes);
  // The tests run in order: a count over 8 is reported as such even when the length test would
  // also fail.
  if (resources > kPlanMaxAssignments) return EventRecordFault::kTooManyResources;
  if (predecessors > kPlanMaxPredecessors) return EventRecordFault::kTooManyPredecessors;
  // A record longer than its counts need is accepted: 152 + 68 + 48 + 3 = 271 bytes needed of 285
  // passes.
  if (EventRecordLength(resources, predecessors, notes) > length) {
    return EventRecordFault::kCountsPastEnd;
  }
  return EventRecordFault::kNone;
}

bool EventRecordParse(const std::uint8_t* bytes, std::size_t length, EventRecordParts* parts) {
  // Checking first keeps every copy below within `length`.
  if (EventRecordCheck(bytes, length) != EventRecordFault::kNone) return false;
  std::memcpy(&parts->fixed, bytes, kEventFixedSize);
  const std::uint16_t resources = parts->fixed.resourceCount;
  const std::uint16_t predecessors = parts->fixed.predecessorCount;
  const std::uint16_t notes = parts->fixed.notesLength;
  std::size_t at = kEventFixedSize;
  parts->assignments.resize(resources);
  for (auto& assignment : parts->assignments) {
    std::memcpy(&assignment, bytes + at, kAssignmentSize);
    at += kAssignmentSize;
  }
  parts->predecessors.clear();
  for (int i = 0; i < predecessors; ++i) {
    char name[kPredecessorNameSize];
    std::memcpy(name, bytes + at, sizeof name);
    parts->predecessors.emplace_back(TextOf(name));
    at += kPredecessorNameSize;
  }
  const char* text = reinterpret_cast<const char*>(bytes + at);
  // The notes end at the first zero or after notesLength bytes; notesLength 0 gives an empty
  // string because memchr searches nothing.
  const void* zero = std::memchr(text, 0, notes);
  parts->notes.assign(text, zero != nullptr ? static_cast<const char*>(zero) - text : notes);
  return true;
}

std::vector<std::uint8_t> EventRecordBuild(const EventRecordParts& parts) {
  // Surplus list entries are dropped, so the stored counts never exceed what EventRecordCheck
  // allows.
  const std::size_t resources = std::min<std::size_t>(parts.assignments.size(), kPlanMaxAssignments);
  const std::size_t predecessors =
      std::min<std::size_t>(parts.predecessors.size(), kPlanMaxPredecessors);
  const std::size_t notes = std::min<std::size_t>(parts.notes.size(), kPlanNotesCapacity - 1);
  // The buffer is zero-filled, so the zero after the notes needs no separate write.
  std::vector<std::uint8_t> bytes(EventRecordLength(resources, predecessors, notes + 1), 0);

  EventRecord fixed = parts.fixed;
  fixed.resourceCount = static_cast<std::uint16_t>(resources);
  fixed.predecessorCount = static_cast<std::uint16_t>(predecessors);
  // Empty notes still store notesLength 1 and a single zero byte.
  fixed.notesLength = static_cast<std::uint16_t>(notes + 1);
  std::memcpy(bytes.data(), &fixed, kEventFixedSize);

  std::size_t at = kEventFixedSize;
  for (std::size_t i = 0; i < resources; ++i) {
    std::memcpy(bytes.data() + at, &parts.assignments[i], kAssignmentSize);
    at += kAssignmentSize;
  }
  for (std::size_t i = 0; i < predecessors; ++i) {
    char name[kPredecessorNameSize];
    SetText(name, parts.predecessors[i]);
    std::memcpy(bytes.data() + at, name, sizeof name);
    at += kPredecessorNameSize;
  }
  // Only the characters are copied; their zero comes from the buffer's fill.
  std::memcpy(bytes.data() + at, parts.notes.data(), notes);
  return bytes;
}

}  // namespace tavlin
