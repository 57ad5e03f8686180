/*
 * Runs record-engine self tests chosen by command number and logs each result. Commands 102 to 107
 * work on the test file through a TestFile that is opened for that one step and closed with a
 * commit. Command 108 writes a sample calendar record to CalendarSlot, and 109 exercises a list
 * table. The test file persists between commands, so the records added by 102 are the ones that
 * 103 and 104 later read back and rewrite and that 106 deletes.
 */
#include "shell/self_check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "containers/list_table.h"
#include "messages/log.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

constexpr const char* kTestFile = "testz.dat";

// The text of a record buffer, never past it.
std::string Text(const char* buffer, std::size_t size) {
  // Counts up to the first NUL or the buffer's end, so a record that fills its buffer still yields
  // bounded text.
  std::size_t n = 0;
  while (n < size && buffer[n] != '\0') ++n;
  return std::string(buffer, n);
}

// Opens the test file on a working copy for one step; commits at the end.
class TestFile {
 public:
  // A failed open leaves slot_ at zero or below; every caller checks slot() before working, and
  // the destructor closes only a real slot.
  TestFile() : slot_(RecFileOpen(nullptr, kTestFile, kRecOpenWorkingCopy)) {
    if (slot_ <= 0) LogMessage(0, "*ERROR* Unable to connect to {%s}", kTestFile);
  }
  ~TestFile() {
    if (slot_ > 0) RecFileClose(slot_, 1);
  }
  // Copying is deleted so that the slot has a single owner to close it.
  TestFile(const TestFile&) = delete;
  TestFile& operator=(const TestFile&) = delete;
  int slot() const { return slot_; }

 private:
  int slot_;
};

void AddRecords(int slot) {
  // A fixed seed of 1 gives the same 25 values on every run. With r 42 and step 3, the record text
  // is "00000042(03)00000042", 20 bytes.
  SelfTestRandom random(1);
  for (int step = 0; step < 25; ++step) {
    const int r = random.Next();
    char text[40];
    std::snprintf(text, sizeof text, "%.8d(%.2d)%.8d", r, step, r);
    const std::int32_t result =
        RecWrite(slot, text, static_cast<std::uint16_t>(std::strlen(text)));
    // A non-positive RecWrite result is logged as a refusal together with its value.
    if (result > 0) {
      LogMessage(0, "added = {%s}", text);
    } else {
      LogMessage(0, "NOT added (%ld)= {%s}", result, text);
    }
  }
}

void ReadAll(int slot, bool rewrite) {
  LogMessage(0, "%s", "Reading all records...");
  char key[16] = {};
  // The walk starts from the key "00000000", and each record's first 8 bytes become the key for
  // the next read; the guard caps the walk at 65536 reads.
  std::memcpy(key, "00000000", 8);
  for (int guard = 0; guard < 65536; ++guard) {
    char buffer[300] = {};
    // One byte less than the buffer is read, so the zeroed last byte keeps the text terminated.
    if (RecRead(slot, key, buffer, sizeof buffer - 1, kRecNext) <= 0) break;
    LogMessage(0, "read = {%s}", Text(buffer, sizeof buffer));
    std::memset(key, 0, sizeof key);
    std::memcpy(key, buffer, 8);
    if (rewrite) {
      // Bytes 12 to 25 are overwritten and the record is written back as 26 bytes. A 20-byte
      // record from AddRecords therefore grows, while its first 12 bytes, the 8 digits and the
      // bracketed step, stay.
      std::memcpy(buffer + 12, "longernewstuff", 14);
      buffer[26] = '\0';
      RecWrite(slot, buffer, 26);
      LogMessage(0, "wrote = {%s}", Text(buffer, sizeof buffer));
    }
  }
}

void DeleteAll(int slot) {
  char key[16] = {};
  std::memcpy(key, "00000000", 8);
  // At most 25 records are deleted, the count AddRecords writes. Each one is found from the
  // previous key and deleted by its own first 8 bytes.
  for (int i = 0; i < 25; ++i) {
    char buffer[300] = {};
    if (RecRead(slot, key, buffer, sizeof buffer - 1, kRecNext) <= 0) break;
    LogMessage(0, "read = {%s}", Text(buffer, sizeof buffer));
    std::memset(key, 0, sizeof key);
    std::memcpy(key, buffer, 8);
    LogMessage(0, "%s", RecDelete(slot, key) == 1 ? "deleted" : "NOT deleted");
  }
}

void WriteTestCalendar() {
  CalendarRecord cal;
  std::memset(&cal, 0, sizeof cal);
  SetText(cal.calName, "calendar a");
  SetText(cal.calClass, "class a");
  SetText(cal.calDescription, "this is a test");
  CalInitScale(&cal);
  // Each of the five schedule kinds is counted once, matching the five entries below.
  cal.countDefault = 1;
  cal.countPattern = 1;
  cal.countEveryMonth = 1;
  cal.countEveryYear = 1;
  cal.countDoNotRepeat = 1;
  struct Entry {
    std::uint16_t type;
    const char* name;
    std::uint8_t days[6];
    std::uint16_t segments[3];
  };
  // kOff is ORed onto a segment value to mark that segment unavailable.
  constexpr std::uint16_t kOff = kSegmentUnavailable;
  const Entry entries[5] = {
      {kSchedDefault, "DEFAULT", {0, 0, 0, 0, 0, 0}, {kOff | 480, 1020, kOff | 1440}},
      {kSchedPattern, "sundays off", {1, 1, 1, 1, 1, 1}, {kOff | 1440, 0, 0}},
      {kSchedEveryMonth, "12th", {0, 12, 94, 1, 0, 0}, {kOff | 1440, 0, 0}},
      {kSchedEveryYear, "Holiday Feb 5", {1, 5, 94, 1, 0, 0}, {kOff | 1440, 0, 0}},
      {kSchedDoNotRepeat, "Evening", {1, 18, 94, 1, 0, 0}, {1080, kOff | 1440, 0}},
  };
  for (int i = 0; i < 5; ++i) {
    ScheduleEntry& e = cal.schedules[i];
    e.schedType = entries[i].type;
    std::memcpy(e.schedDays, entries[i].days, sizeof e.schedDays);
    SetText(e.schedName, entries[i].name);
    std::memcpy(e.segments, entries[i].segments, sizeof entries[i].segments);
  }
  // Writes to CalendarSlot, so that slot must already be open.
  RecWrite(CalendarSlot, &cal, 500);
}

void ListTableTest() {
  const auto table = static_cast<int>(ListTable(kListCreate, 0, 4, 12, 4));
  if (table <= 0) {
    LogMessage(0, "%s", "NOT created list table");
    return;
  }
  ListTable(kListLock, table, 0);
  // Thread i receives the eight values 10*i+1 to 10*i+8, so thread 2 holds 21 to 28.
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t value = 10 * i + j;
      ListTable(kListInsert, table, i, &value);
    }
  }
  auto content = [](TableResult r) {
    std::int32_t value = 0;
    std::memcpy(&value, TablePointer<const void>(r), sizeof value);
    return value;
  };
  for (int i = 1; i <= 4; ++i) {
    int j = 1;
    for (TableResult r = ListTable(kListFirst, table, i); r > 0;
         r = ListTable(kListNext, table, i), ++j) {
      LogMessage(0, "(%d,%d) content = %ld", i, j, content(r));
    }
    // If j is still 1 after the walk, kListFirst found nothing for that thread.
    if (j == 1) LogMessage(0, "thread %d,%d failed GET_xxx", i, j);
  }
  // The index of thread 2 at its fourth step is remembered; the thread is then sought back to it
  // and its current element is read.
  int remembered = 0;
  for (int i = 1; i <= 4; ++i) {
    int step = 1;
    for (TableResult r = ListTable(kListFirst, table, i); r > 0;
         r = ListTable(kListNext, table, i), ++step) {
      if (i == 2 && step == 4) remembered = static_cast<int>(ListTable(kListIndex, table, i));
    }
  }
  ListTable(kListSeek, table, 2, 0, remembered);
  const TableResult current = ListTable(kListCurrent, table, 2);
  if (current > 0) {
    LogMessage(0, "(2,5) content = %ld", content(current));
  } else {
    LogMessage(0, "%s", "failed GET_CURR");
  }
  // Unlocked before it is destroyed, pairing with the lock taken after creation.
  ListTable(kListUnlock, table, 0);
  ListTable(kListDestroy, table, 0);
}

}  // namespace

// frame is unused, and commands outside 102 to 109 do nothing.
void RecSelfTest(platform::WindowHandle /*frame*/, int command) {
  switch (command) {
    case 102: {
      TestFile file;
      if (file.slot() > 0) AddRecords(file.slot());
      return;
    }
    case 103:
    case 104: {
      TestFile file;
      if (file.slot() > 0) ReadAll(file.slot(), command == 104);
      return;
    }
    case 105: {
      TestFile file;
      char key[16] = {};
      std::memcpy(key, "00019169", 8);
      if (file.slot() > 0) RecDelete(file.slot(), key);
      return;
    }
    case 106: {
      TestFile file;
      if (file.slot() > 0) DeleteAll(file.slot());
      return;
    }
    case 107: {
      TestFile file;
      if (file.slot() <= 0) return;
      LogMessage(0, "Free blocks = %ld", RecFileInfo(file.slot(), 501, 0));
      LogMessage(0, "Free nodes = %ld", RecFileInfo(file.slot(), 502, 0));
      // These three queries run but their results are not logged; the last one packs 10 into the
      // low 16 bits and 5 above them.
      RecFileInfo(file.slot(), 591, 0);
      RecFileInfo(file.slot(), 592, 0);
      RecFileInfo(file.slot(), 593, 10u | (5u << 16));
      return;
    }
    case 108:
      WriteTestCalendar();
      return;
    case 109:
      ListTableTest();
      return;
    default:
      return;
  }
}

}  // namespace tavlin
