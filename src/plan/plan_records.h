// The records of a plan file: one `PlanHeader`, at most one
// `PlanFontRecord`, and one `EventRecord` per event, each keyed by the
// 16-byte text at its start. A plan file is a record file of its own in the
// data directory, created with block size 256, 2048 blocks, a key table of
// 256 entries, key length 16 at position 0, 128 key segment descriptors and
// 4 record segment descriptors.
//
// All integers are little-endian ("word" 16 bits, "long" 32 bits signed);
// texts are zero-terminated inside their fields and the rest of a field is
// zero. Money is a long count of cents; times are `TimeValue`s; durations
// and quantities are longs of seconds. A color triple is three bytes in the
// order blue, green, red (the color value is red + 256 * green + 65536 *
// blue). The structs below are the bytes on disk; records move between them
// and buffers with std::memcpy only, and packed fields are copied to locals
// before a reference is bound to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

// Record keys of the two header records (15 characters and the zero).
inline constexpr char kPlanHeaderKey[16] = "~@#$PLN-HDR$#@~";
inline constexpr char kPlanFontKey[16] = "~@#$PLN-HD2$#@~";

// Creation parameters of a plan file.
inline constexpr std::uint16_t kPlanFileBlockSize = 256;
inline constexpr std::uint16_t kPlanFileBlocks = 2048;
inline constexpr std::uint16_t kPlanFileKeyTable = 256;
inline constexpr std::uint16_t kPlanFileKeyLength = 16;
inline constexpr std::uint16_t kPlanFileKeyPosition = 0;
inline constexpr std::uint16_t kPlanFileKeySegments = 128;
inline constexpr std::uint16_t kPlanFileRecordSegments = 4;

inline constexpr int kPlanMaxLine = 255;
inline constexpr int kPlanLineDigits = 3;  // a line number as typed
inline constexpr int kPlanMaxAssignments = 8;
inline constexpr int kPlanMaxPredecessors = 8;
inline constexpr int kPlanNotesCapacity = 512;  // at most 511 characters and the zero
// The plan information dialog takes 512 characters of header notes, stored
// with `notesLength` 513.
inline constexpr int kPlanHeaderNotesCapacity = 513;

// `columnScale`: the high byte is the unit; for weeks the low byte is the
// weekday a column begins on (0 = Sunday).
enum PlanColumnScale : std::uint16_t {
  kScaleDay = 256,
  kScaleWeek = 512,
  kScaleMonth = 768,
  kScaleYear = 1024,
};

// `resolutionUnit`.
enum PlanResolutionUnit : std::uint16_t {
  kResolutionDays = 1,
  kResolutionHours = 2,
  kResolutionMinutes = 3,
};

// `calcMethod`.
enum PlanCalcMethod : std::uint16_t {
  kCalcDuration = 1,          // "Duration"
  kCalcTimeForAll = 2,        // "Time for all Resources"
  kCalcTimePerResource = 3,   // "Time per Resource"
};

// `calcFlags` bits.
inline constexpr std::uint16_t kCalcFlagDayIs8Hours = 0x0001;  // "&1 Day = 8 Hrs."
inline constexpr std::uint16_t kCalcFlagShowDays = 0x0002;     // "Sho&w Days"
inline constexpr std::uint16_t kCalcFlagDependent = 0x0004;    // in memory only

// `colorFlags`: bits 0-2 the plan's colors, bit 4 new events take the plan
// default event colors.
inline constexpr std::uint8_t kColorFlagsChoiceMask = 0x07;
inline constexpr std::uint8_t kColorFlagsNewEventsPlanColors = 0x10;

// Stamps of a newly created event.
inline constexpr std::uint16_t kEventCreateStamp = 31;
inline constexpr std::uint16_t kEventCreateStamp2Dialog = 2;
inline constexpr std::uint16_t kEventCreateStamp2Mouse = 0;

#pragma pack(push, 1)

// PlanHeader, key "~@#$PLN-HDR$#@~"; stored length 178 + `notesLength`.
// In memory the block has room for the longest notes.
//     0  16  key                "~@#$PLN-HDR$#@~"
//    16   2  formatWord         1 when created; never read
//    18  16  planName           same text as the plan index key
//    34  60  description        at most 59 characters
//    94  16  defaultResource    resource of new events ("Time Only")
//   110  16  defaultCalendar    calendar of new events ("Open")
//   126   2  defaultUsage       usage % of new events, 1-100 (100)
//   128   2  columnScale        256 Day, 512 Week, 768 Month, 1024 Year (512)
//   130   2  columnWidth        hundredths of an inch (100)
//   132   2  lineHeight         hundredths of an inch (25)
//   134   4  resolutionSeconds  resolutionCount * 86400, 3600 or 60 (86400)
//   138   4  resolutionCount    1-9999 (1)
//   142   2  resolutionUnit     1 Days, 2 Hours, 3 Minutes (1)
//   144   2  notesLength        length of notes with its zero (6)
//   146   1  colorFlags         (0)
//   147   1  reserved
//   148   3  backgroundColor    the six color triples, blue green red
//   151   3  gridColor
//   154   3  labelColor
//   157   3  eventFillColor
//   160   3  eventBorderColor
//   163   3  eventTextColor
//   166  12  reserved
//   178   n  notes              at most 512 characters and the zero ("None.")
//   = 16 + 2 + 16 + 60 + 2 * 16 + 4 * 2 + 2 * 4 + 2 * 2 + 2 + 6 * 3 + 12 = 178
struct PlanHeader {
  char key[16];
  std::uint16_t formatWord;
  char planName[16];
  char description[60];
  char defaultResource[16];
  char defaultCalendar[16];
  std::uint16_t defaultUsage;
  std::uint16_t columnScale;
  std::uint16_t columnWidth;
  std::uint16_t lineHeight;
  std::int32_t resolutionSeconds;
  std::int32_t resolutionCount;
  std::uint16_t resolutionUnit;
  std::uint16_t notesLength;
  std::uint8_t colorFlags;
  std::uint8_t reserved1;
  std::uint8_t backgroundColor[3];
  std::uint8_t gridColor[3];
  std::uint8_t labelColor[3];
  std::uint8_t eventFillColor[3];
  std::uint8_t eventBorderColor[3];
  std::uint8_t eventTextColor[3];
  std::uint8_t reserved2[12];
  char notes[kPlanHeaderNotesCapacity];
};
inline constexpr std::size_t kPlanHeaderFixedSize = 16 + 2 + 16 + 60 + 2 * 16 + 4 * 2 + 2 * 4 + 2 * 2 + 2 + 6 * 3 + 12;
static_assert(kPlanHeaderFixedSize == 178);
static_assert(offsetof(PlanHeader, formatWord) == 16);
static_assert(offsetof(PlanHeader, planName) == 18);
static_assert(offsetof(PlanHeader, description) == 34);
static_assert(offsetof(PlanHeader, defaultResource) == 94);
static_assert(offsetof(PlanHeader, defaultCalendar) == 110);
static_assert(offsetof(PlanHeader, defaultUsage) == 126);
static_assert(offsetof(PlanHeader, columnScale) == 128);
static_assert(offsetof(PlanHeader, columnWidth) == 130);
static_assert(offsetof(PlanHeader, lineHeight) == 132);
static_assert(offsetof(PlanHeader, resolutionSeconds) == 134);
static_assert(offsetof(PlanHeader, resolutionCount) == 138);
static_assert(offsetof(PlanHeader, resolutionUnit) == 142);
static_assert(offsetof(PlanHeader, notesLength) == 144);
static_assert(offsetof(PlanHeader, colorFlags) == 146);
static_assert(offsetof(PlanHeader, backgroundColor) == 148);
static_assert(offsetof(PlanHeader, gridColor) == 151);
static_assert(offsetof(PlanHeader, labelColor) == 154);
static_assert(offsetof(PlanHeader, eventFillColor) == 157);
static_assert(offsetof(PlanHeader, eventBorderColor) == 160);
static_assert(offsetof(PlanHeader, eventTextColor) == 163);
static_assert(offsetof(PlanHeader, notes) == kPlanHeaderFixedSize);
static_assert(sizeof(PlanHeader) == kPlanHeaderFixedSize + kPlanHeaderNotesCapacity);

// The 50-byte logical font of a font slot:
//     0  2  height          set from the point size when the font is made
//     2  2  width
//     4  2  escapement
//     6  2  orientation
//     8  2  weight
//    10  1  italic
//    11  1  underline
//    12  1  strikeOut
//    13  1  charSet
//    14  1  outPrecision
//    15  1  clipPrecision
//    16  1  quality
//    17  1  pitchAndFamily
//    18 32  faceName
//   = 5 * 2 + 8 + 32 = 50
struct PlanLogFont {
  std::int16_t height;
  std::int16_t width;
  std::int16_t escapement;
  std::int16_t orientation;
  std::int16_t weight;
  std::uint8_t italic;
  std::uint8_t underline;
  std::uint8_t strikeOut;
  std::uint8_t charSet;
  std::uint8_t outPrecision;
  std::uint8_t clipPrecision;
  std::uint8_t quality;
  std::uint8_t pitchAndFamily;
  char faceName[32];
};
static_assert(sizeof(PlanLogFont) == 5 * 2 + 8 + 32);
static_assert(offsetof(PlanLogFont, weight) == 8);
static_assert(offsetof(PlanLogFont, italic) == 10);
static_assert(offsetof(PlanLogFont, charSet) == 13);
static_assert(offsetof(PlanLogFont, quality) == 16);
static_assert(offsetof(PlanLogFont, pitchAndFamily) == 17);
static_assert(offsetof(PlanLogFont, faceName) == 18);

// A font slot, 62 bytes:
//     0   2  inUse       1 = the slot holds a font
//     2   2  pointSize   tenths of a point
//     4  50  font
//    54   8  reserved
struct PlanFontSlot {
  std::uint16_t inUse;
  std::uint16_t pointSize;
  PlanLogFont font;
  std::uint8_t reserved[8];
};
static_assert(sizeof(PlanFontSlot) == 2 + 2 + 50 + 8);
static_assert(offsetof(PlanFontSlot, font) == 4);

// PlanFontRecord, key "~@#$PLN-HD2$#@~", always 960 bytes:
//     0   16  key
//    16  744  12 font slots, slot i at 16 + 62 * i (0 labels, 1 event names)
//   760  200  reserved
inline constexpr int kPlanFontSlots = 12;
struct PlanFontRecord {
  char key[16];
  PlanFontSlot slots[kPlanFontSlots];
  std::uint8_t reserved[200];
};
static_assert(sizeof(PlanFontRecord) == 16 + 12 * 62 + 200);
static_assert(sizeof(PlanFontRecord) == 960);
static_assert(offsetof(PlanFontRecord, slots) == 16);

// EventRecord: these 152 bytes, then `resourceCount` assignments of 34
// bytes, `predecessorCount` names of 16 bytes, and `notesLength` bytes of
// notes; stored length 152 + 34 R + 16 P + notesLength. Key = name.
//     0  16  name                 1-15 characters
//    16   2  createStamp          31 at creation, carried unchanged
//    18   2  calcFlags            bit 0 "1 Day = 8 Hrs.", bit 1 "Show Days"
//    20  60  description          at most 59 characters
//    80   2  notesLength          with its zero; 0 = no notes
//    82  16  eventClass           at most 15 characters
//    98   2  calcMethod           1 Duration, 2 Time for all, 3 Time per Resource
//   100   4  quantityAll          seconds of work of all resources (method 2)
//   104   4  quantityPerResource  seconds of work of each resource (method 3)
//   108   2  createStamp2         2 by the event dialog, 0 by the mouse
//   110   4  duration             seconds from start to end, as last computed
//   114   4  startTime            ignored while predecessorCount > 0
//   118   2  line                 1-255
//   120   1  selectedMark         written as 0
//   121   1  creationByte         1 at creation, never read
//   122   1  colorChoice          0 standard, 1 plan default, 2 own colors
//   123   1  reserved
//   124   4  fixedIncome          cents
//   128   4  fixedCost            cents
//   132   2  resourceCount        1-8
//   134   2  predecessorCount     0-8
//   136   3  eventFillColor       used when colorChoice = 2
//   139   3  eventBorderColor
//   142   3  eventTextColor
//   145   7  reserved
//   = 16 + 2 + 2 + 60 + 2 + 16 + 2 + 4 + 4 + 2 + 4 + 4 + 2 + 4 * 1 + 4 + 4
//     + 2 + 2 + 3 * 3 + 7 = 152
struct EventRecord {
  char name[16];
  std::uint16_t createStamp;
  std::uint16_t calcFlags;
  char description[60];
  std::uint16_t notesLength;
  char eventClass[16];
  std::uint16_t calcMethod;
  std::int32_t quantityAll;
  std::int32_t quantityPerResource;
  std::uint16_t createStamp2;
  std::int32_t duration;
  std::int32_t startTime;
  std::uint16_t line;
  std::uint8_t selectedMark;
  std::uint8_t creationByte;
  std::uint8_t colorChoice;
  std::uint8_t reserved1;
  std::int32_t fixedIncome;
  std::int32_t fixedCost;
  std::uint16_t resourceCount;
  std::uint16_t predecessorCount;
  std::uint8_t eventFillColor[3];
  std::uint8_t eventBorderColor[3];
  std::uint8_t eventTextColor[3];
  std::uint8_t reserved2[7];
};
inline constexpr std::size_t kEventFixedSize =
    16 + 2 + 2 + 60 + 2 + 16 + 2 + 4 + 4 + 2 + 4 + 4 + 2 + 4 * 1 + 4 + 4 + 2 + 2 + 3 * 3 + 7;
static_assert(kEventFixedSize == 152);
static_assert(sizeof(EventRecord) == kEventFixedSize);
static_assert(offsetof(EventRecord, createStamp) == 16);
static_assert(offsetof(EventRecord, calcFlags) == 18);
static_assert(offsetof(EventRecord, description) == 20);
static_assert(offsetof(EventRecord, notesLength) == 80);
static_assert(offsetof(EventRecord, eventClass) == 82);
static_assert(offsetof(EventRecord, calcMethod) == 98);
static_assert(offsetof(EventRecord, quantityAll) == 100);
static_assert(offsetof(EventRecord, quantityPerResource) == 104);
static_assert(offsetof(EventRecord, createStamp2) == 108);
static_assert(offsetof(EventRecord, duration) == 110);
static_assert(offsetof(EventRecord, startTime) == 114);
static_assert(offsetof(EventRecord, line) == 118);
static_assert(offsetof(EventRecord, selectedMark) == 120);
static_assert(offsetof(EventRecord, creationByte) == 121);
static_assert(offsetof(EventRecord, colorChoice) == 122);
static_assert(offsetof(EventRecord, fixedIncome) == 124);
static_assert(offsetof(EventRecord, fixedCost) == 128);
static_assert(offsetof(EventRecord, resourceCount) == 132);
static_assert(offsetof(EventRecord, predecessorCount) == 134);
static_assert(offsetof(EventRecord, eventFillColor) == 136);
static_assert(offsetof(EventRecord, eventBorderColor) == 139);
static_assert(offsetof(EventRecord, eventTextColor) == 142);
static_assert(offsetof(EventRecord, reserved2) == 145);

// ResourceAssignment, 34 bytes:
//     0  16  resourceName
//    16  16  calendarName
//    32   2  usage         percent, 1-100
struct ResourceAssignment {
  char resourceName[16];
  char calendarName[16];
  std::uint16_t usage;
};
static_assert(sizeof(ResourceAssignment) == 16 + 16 + 2);
static_assert(offsetof(ResourceAssignment, calendarName) == 16);
static_assert(offsetof(ResourceAssignment, usage) == 32);

#pragma pack(pop)

inline constexpr std::size_t kAssignmentSize = sizeof(ResourceAssignment);
inline constexpr std::size_t kPredecessorNameSize = 16;

// The stored length of an event record with these counts.
constexpr std::size_t EventRecordLength(std::size_t resources, std::size_t predecessors,
                                        std::size_t notesLength) {
  return kEventFixedSize + kAssignmentSize * resources + kPredecessorNameSize * predecessors +
         notesLength;
}

// Whether a 16-byte key is one of the two header keys.
bool PlanIsHeaderKey(const void* key);

// A new plan's header for `planName`: the defaults of the table above,
// notes "None."; its stored length is 184.
void PlanMakeNewHeader(PlanHeader* header, std::string_view planName);

// The stored length of a header: 178 + `notesLength` (the notes cut to the
// room of the block).
std::uint16_t PlanHeaderLength(const PlanHeader& header);

// Replaces the header's notes with `text` (cut to 512 characters) and sets
// `notesLength` to its length with the zero.
void PlanSetHeaderNotes(PlanHeader* header, std::string_view text);

// Takes a stored header record of `length` bytes into `header`. The notes
// are cut to the bytes the record holds and to 512 characters, and always
// end in a zero; `notesLength` is made to agree. Returns false, with
// `header` unchanged, when the record is shorter than 178 bytes or does not
// begin with the header key.
bool PlanHeaderFromBytes(const std::uint8_t* bytes, std::size_t length, PlanHeader* header);

// `resolutionSeconds` for a count and unit; 0 for an unknown unit.
std::int32_t PlanResolutionSeconds(std::int32_t count, std::uint16_t unit);

// The fonts a plan without a `PlanFontRecord` uses: slots 0 and 1 in use,
// 10 point "Arial", character set 0, quality 0, pitch and family 0x20.
void PlanMakeDefaultFonts(PlanFontRecord* record);

// A color triple (blue, green, red) as a color value and back.
std::uint32_t PlanColorFromTriple(const std::uint8_t triple[3]);
void PlanColorToTriple(std::uint32_t color, std::uint8_t triple[3]);

// An event record taken apart: the fixed part, the assignments, the
// predecessor names and the notes. The counts of `fixed` are those of the
// vectors once the record is built.
struct EventRecordParts {
  EventRecord fixed{};
  std::vector<ResourceAssignment> assignments;
  std::vector<std::string> predecessors;  // names of at most 15 characters
  std::string notes;                      // without the zero; empty with notesLength 0 or 1
};

// Why an event record cannot be taken apart.
enum class EventRecordFault {
  kNone,
  kTooShort,        // shorter than the 152 fixed bytes
  kTooManyResources,
  kTooManyPredecessors,
  kCountsPastEnd,   // 152 + 34 R + 16 P + notesLength exceeds the length
};

// Checks that the counts of the record at `bytes` fit its `length`: at most
// 8 assignments and 8 predecessors, and 152 + 34 R + 16 P + notesLength no
// more than the length. Nothing past `length` is read.
EventRecordFault EventRecordCheck(const std::uint8_t* bytes, std::size_t length);

// Takes a stored event record apart. Returns false (parts unspecified) when
// EventRecordCheck finds a fault.
bool EventRecordParse(const std::uint8_t* bytes, std::size_t length, EventRecordParts* parts);

// Builds the stored record: `fixed` with `resourceCount`, `predecessorCount`
// and `notesLength` set from the parts (notes length + 1, as the event
// dialog stores it), then the assignments, the predecessor names and the
// notes with their zero. At most 8 assignments, 8 predecessors and 511
// characters of notes are taken.
std::vector<std::uint8_t> EventRecordBuild(const EventRecordParts& parts);

}  // namespace tavlin
