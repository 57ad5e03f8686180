/*
 * Checks the record layouts byte by byte against the offsets documented in the header, and checks
 * that readers clip or reject bad stored counts. The header tests serialize a new header with
 * memcpy and read words back as low byte plus 256 times high byte. The clipping test rewrites
 * notesLength in one serialized header for each case. The event tests build one sample event, then
 * either parse it back or overwrite a count word and cut the length, expecting a given
 * EventRecordFault. EventRecordParse must succeed exactly when that check finds none.
 */
#include "plan/plan_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalog/records.h"

namespace tavlin {
namespace {

TEST(PlanHeaderRecord, NewPlanHeaderHasTheDefaultsAndLength184) {
  PlanHeader header;
  PlanMakeNewHeader(&header, "UNTITLED");
  EXPECT_EQ(PlanHeaderLength(header), 184);
  EXPECT_EQ(std::memcmp(header.key, "~@#$PLN-HDR$#@~", 16), 0);
  // EXPECT_EQ takes its arguments by reference, so packed fields are first copied to locals.
  const std::uint16_t format = header.formatWord;
  EXPECT_EQ(format, 1);
  EXPECT_EQ(TextOf(header.planName), "UNTITLED");
  EXPECT_EQ(TextOf(header.defaultResource), "Time Only");
  EXPECT_EQ(TextOf(header.defaultCalendar), "Open");
  const int usage = header.defaultUsage, scale = header.columnScale, width = header.columnWidth,
            height = header.lineHeight, seconds = header.resolutionSeconds,
            count = header.resolutionCount, unit = header.resolutionUnit,
            notes = header.notesLength;
  EXPECT_EQ(usage, 100);
  EXPECT_EQ(scale, 512);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 25);
  EXPECT_EQ(seconds, 86400);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(unit, 1);
  EXPECT_EQ(notes, 6);
  EXPECT_STREQ(header.notes, "None.");

  // The stored bytes at their offsets.
  std::uint8_t bytes[sizeof header];
  std::memcpy(bytes, &header, sizeof header);
  EXPECT_EQ(bytes[126], 100);
  // Read as low byte plus 256 times high byte, 512 is stored as bytes 0 and 2.
  EXPECT_EQ(bytes[128] + 256 * bytes[129], 512);
  // notesLength 6 counts "None." and its zero.
  EXPECT_EQ(bytes[144], 6);
  EXPECT_EQ(std::memcmp(bytes + 178, "None.", 6), 0);
}

TEST(PlanHeaderRecord, StoredNotesAreCutToTheRecordAndAlwaysEnd) {
  PlanHeader header;
  PlanMakeNewHeader(&header, "P");
  PlanSetHeaderNotes(&header, "Some notes");
  std::vector<std::uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);

  struct Case {
    std::size_t length;        // bytes stored
    std::uint16_t claimed;     // notesLength in the record
    std::uint16_t expect_length;
    const char* expect_notes;
  };
  // The kept notes length is the smallest of the claimed count, the bytes stored past 178, and
  // 513, and the last kept byte becomes the zero. In the 60000 case this gives 513, with the text
  // still ending at its own zero.
  const Case cases[] = {
      {178 + 11, 11, 11, "Some notes"},
      {178 + 5, 11, 5, "Some"},         // the record ends inside the notes
      {178, 11, 0, ""},                 // no notes stored at all
      {178 + 11, 4, 4, "Som"},          // notes without their zero get one
      {sizeof header, 60000, 513, "Some notes"},
  };
  for (const Case& c : cases) {
    // Every case reuses the same serialized "Some notes" header, changing only the count word at
    // 144.
    std::memcpy(bytes.data() + 144, &c.claimed, 2);
    PlanHeader out;
    ASSERT_TRUE(PlanHeaderFromBytes(bytes.data(), c.length, &out)) << c.length;
    const int length = out.notesLength;
    EXPECT_EQ(length, c.expect_length) << c.length << " " << c.claimed;
    EXPECT_STREQ(out.notes, c.expect_notes);
  }
  PlanHeader out;
  // 177 bytes is one short of the fixed part.
  EXPECT_FALSE(PlanHeaderFromBytes(bytes.data(), 177, &out));
  bytes[0] = 'X';
  // A damaged key is rejected even at full length.
  EXPECT_FALSE(PlanHeaderFromBytes(bytes.data(), bytes.size(), &out));
}

TEST(PlanFontRecord, DefaultsAreTenPointArialInSlotsZeroAndOne) {
  PlanFontRecord record;
  PlanMakeDefaultFonts(&record);
  EXPECT_EQ(std::memcmp(record.key, "~@#$PLN-HD2$#@~", 16), 0);
  for (int i = 0; i < kPlanFontSlots; ++i) {
    const int in_use = record.slots[i].inUse, size = record.slots[i].pointSize;
    EXPECT_EQ(in_use, i < 2 ? 1 : 0);
    EXPECT_EQ(size, i < 2 ? 100 : 0);
  }
  std::uint8_t bytes[sizeof record];
  std::memcpy(bytes, &record, sizeof record);
  // Slot 1 at 16 + 62: in use, 100 tenths, then the logical font.
  EXPECT_EQ(bytes[78], 1);
  EXPECT_EQ(bytes[80], 100);
  EXPECT_EQ(bytes[82 + 17], 0x20);  // pitch and family
  // The six bytes include the zero after the face name.
  EXPECT_EQ(std::memcmp(bytes + 82 + 18, "Arial", 6), 0);
}

TEST(PlanColors, TriplesAreBlueGreenRed) {
  std::uint8_t triple[3];
  PlanColorToTriple(0x123456, triple);  // red 0x56, green 0x34, blue 0x12
  EXPECT_EQ(triple[0], 0x12);
  EXPECT_EQ(triple[1], 0x34);
  EXPECT_EQ(triple[2], 0x56);
  EXPECT_EQ(PlanColorFromTriple(triple), 0x123456u);
}

EventRecordParts SampleEvent() {
  EventRecordParts parts;
  // Zeroing the fixed part and each assignment gives defined bytes in every field the sample does
  // not set.
  std::memset(&parts.fixed, 0, sizeof parts.fixed);
  SetText(parts.fixed.name, "Weld");
  parts.fixed.calcMethod = kCalcTimeForAll;
  for (const char* resource : {"Welder", "Helper"}) {
    ResourceAssignment a;
    std::memset(&a, 0, sizeof a);
    SetText(a.resourceName, resource);
    SetText(a.calendarName, "Office");
    a.usage = 50;
    parts.assignments.push_back(a);
  }
  parts.predecessors = {"Cut", "Bend", "Drill"};
  // 16 characters, so the built notesLength is 17.
  parts.notes = "Check the seams.";
  return parts;
}

TEST(EventRecordLayout, BuildPutsTheListsAfterTheFixedPart) {
  const std::vector<std::uint8_t> bytes = EventRecordBuild(SampleEvent());
  // Two assignments, three predecessor names, and 16 characters of notes with their zero: 285
  // bytes.
  ASSERT_EQ(bytes.size(), 152u + 34 * 2 + 16 * 3 + 17);
  EXPECT_EQ(bytes[132], 2);  // resourceCount
  EXPECT_EQ(bytes[134], 3);  // predecessorCount
  EXPECT_EQ(bytes[80], 17);  // notesLength with the zero
  EXPECT_EQ(std::memcmp(bytes.data() + 152, "Welder", 7), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 152 + 16, "Office", 7), 0);
  // Offset 184 is the first assignment's usage word.
  EXPECT_EQ(bytes[152 + 32], 50);
  EXPECT_EQ(std::memcmp(bytes.data() + 152 + 34, "Helper", 7), 0);
  // Predecessor names start at 152 + 68 = 220, so the third is at 252.
  EXPECT_EQ(std::memcmp(bytes.data() + 220 + 32, "Drill", 6), 0);
  // The notes follow the names at 220 + 48 = 268.
  EXPECT_EQ(std::memcmp(bytes.data() + 268, "Check the seams.", 17), 0);

  EventRecordParts back;
  ASSERT_TRUE(EventRecordParse(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.predecessors, SampleEvent().predecessors);
  EXPECT_EQ(back.notes, "Check the seams.");
  ASSERT_EQ(back.assignments.size(), 2u);
  EXPECT_EQ(TextOf(back.assignments[1].resourceName), "Helper");
}

TEST(EventRecordLayout, CountsThatDoNotFitTheLengthAreFaults) {
  const std::vector<std::uint8_t> good = EventRecordBuild(SampleEvent());
  struct Case {
    const char* what;
    std::size_t offset;    // word to overwrite, or 0
    std::uint16_t value;
    std::size_t length;    // bytes handed over
    EventRecordFault fault;
  };
  // Offset 0 is the name, never a count, so it marks cases that leave the counts as built. Eight
  // resources need 152 + 272 + 48 + 17 = 489 of 285 bytes, and notes of 500 need 768. Notes of 3
  // need only 271, and the extra bytes are allowed.
  const Case cases[] = {
      {"as built", 0, 0, good.size(), EventRecordFault::kNone},
      {"one byte short", 0, 0, good.size() - 1, EventRecordFault::kCountsPastEnd},
      {"no fixed part", 0, 0, 151, EventRecordFault::kTooShort},
      {"nine resources", 132, 9, good.size(), EventRecordFault::kTooManyResources},
      {"nine predecessors", 134, 9, good.size(), EventRecordFault::kTooManyPredecessors},
      {"notes past the end", 80, 500, good.size(), EventRecordFault::kCountsPastEnd},
      {"eight resources", 132, 8, good.size(), EventRecordFault::kCountsPastEnd},
      {"fewer notes than stored", 80, 3, good.size(), EventRecordFault::kNone},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    // Writes the value's two bytes in host order over the count word.
    if (c.offset != 0) std::memcpy(bytes.data() + c.offset, &c.value, 2);
    // Only `length` bytes exist: a copy of exactly that size lets the
    // sanitizers catch any read past it.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<long>(c.length));
    EXPECT_EQ(EventRecordCheck(exact.data(), exact.size()), c.fault) << c.what;
    EventRecordParts parts;
    // Parse must succeed for exactly the cases the check passes.
    EXPECT_EQ(EventRecordParse(exact.data(), exact.size(), &parts),
              c.fault == EventRecordFault::kNone)
        << c.what;
  }
}

}  // namespace
}  // namespace tavlin
