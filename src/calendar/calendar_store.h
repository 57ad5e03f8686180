// Reading and writing whole calendar records in a calendar catalog file.
//
// A calendar is stored as its 260-byte header and its schedule entries,
// 260 + 48 × n bytes, n the sum of the header's five counts (at most 64).
// A stored record whose length disagrees with its counts is refused: its
// entries are never read past the record's end, and an entry the counts
// promise is never taken from bytes the record does not hold.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalog/records.h"

namespace tavlin {

// A stored calendar whose length is not 260 + 48 × its schedule count, or
// whose counts add up to more than 64.
constexpr int kCalErrorMalformed = -30;
// The catalog stored the calendar cut short (it ran out of blocks).
constexpr int kCalErrorShortWrite = -31;

// Reads the calendar `name` (exact key) from the record file in `slot` into
// `cal`; the entries beyond the stored ones are zeroed. Returns the stored
// length; 0 when there is no such calendar (or `name` is empty or longer
// than 15 characters); kCalErrorMalformed; or the record file's negative
// code. On any result but a length, `cal` is unchanged.
int CalReadRecord(int slot, std::string_view name, CalendarRecord* cal);

// The stored length of calendar `name` (its first 15 characters) in the
// record file in `slot`: 0 when there is none, or the record file's
// negative code.
std::int32_t CalFindRecord(int slot, std::string_view name);

// Writes `cal` whole, 260 + 48 × n bytes, under its `calName`, inserting or
// replacing. Returns the length stored; kCalErrorMalformed (counts over 64,
// nothing written); kCalErrorShortWrite; 0 after a write error; or the
// record file's negative code.
int CalWriteRecord(int slot, const CalendarRecord& cal);

}  // namespace tavlin
