#include "shell/plan_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

constexpr char kHeaderKey[16] = "~@#$PLN-HDR$#@~";
constexpr char kFontKey[16] = "~@#$PLN-HD2$#@~";

constexpr std::size_t kHeaderDefaultResource = 94;
constexpr std::size_t kHeaderDefaultCalendar = 110;
constexpr std::size_t kHeaderNamesEnd = 126;

constexpr std::size_t kEventResourceCount = 132;
constexpr std::size_t kEventFixedSize = 152;
constexpr std::size_t kAssignmentSize = 16 + 16 + 2;
constexpr std::size_t kAssignmentCalendar = 16;
constexpr int kMaxAssignments = 8;
constexpr std::size_t kEventReadSize = kEventFixedSize + kMaxAssignments * kAssignmentSize;

// The 16-byte name field at `offset` of `bytes` equals `name`.
bool FieldIs(const std::uint8_t* bytes, std::size_t offset, std::string_view name) {
  char field[16];
  std::memcpy(field, bytes + offset, sizeof field);
  return TextOf(field) == name;
}

// Closes the slot without commit when it goes out of scope.
struct SlotCloser {
  int slot;
  ~SlotCloser() {
    if (slot > 0) RecFileClose(slot, 0);
  }
};

}  // namespace

int PlanFileUses(const std::string& directory, std::string_view file_name, int kind,
                 std::string_view name) {
  if (!IsPlanFileName(file_name)) return -1;
  // One handle from the first read to the last: a plan saved meanwhile
  // cannot mix two versions of the file.
  const int slot = RecFileOpen(nullptr, DataFilePath(directory, file_name),
                               kRecOpenReadOnly | kRecOpenHoldHandle);
  if (slot <= 0) return -1;
  const SlotCloser closer{slot};

  std::uint8_t header[kHeaderNamesEnd] = {};
  if (RecRead(slot, kHeaderKey, header, sizeof header, 'e') >= static_cast<int>(kHeaderNamesEnd)) {
    const std::size_t field =
        kind == kKindResource ? kHeaderDefaultResource : kHeaderDefaultCalendar;
    if (FieldIs(header, field, name)) return 1;
  }

  char key[16] = {};
  for (int guard = 0; guard < 65536; ++guard) {
    char next[16] = {};
    if (RecFind(slot, key, 'g', next) <= 0) break;
    std::memcpy(key, next, sizeof key);
    if (std::memcmp(key, kHeaderKey, sizeof key) == 0 ||
        std::memcmp(key, kFontKey, sizeof key) == 0) {
      continue;
    }
    std::uint8_t event[kEventReadSize] = {};
    const std::int32_t got = RecRead(slot, key, event, sizeof event, 'e');
    if (got < static_cast<std::int32_t>(kEventFixedSize)) continue;
    std::uint16_t count = 0;
    std::memcpy(&count, event + kEventResourceCount, sizeof count);
    // Only the assignments the record really holds are looked at.
    const std::size_t held = (static_cast<std::size_t>(got) - kEventFixedSize) / kAssignmentSize;
    const std::size_t n = std::min<std::size_t>({count, held, kMaxAssignments});
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = kEventFixedSize + i * kAssignmentSize;
      const std::size_t field = kind == kKindResource ? at : at + kAssignmentCalendar;
      if (FieldIs(event, field, name)) return 1;
    }
  }
  return 0;
}

}  // namespace tavlin
