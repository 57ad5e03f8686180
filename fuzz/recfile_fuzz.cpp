// Any bytes as a record file: opening must either refuse them or give a
// slot on which every operation stays inside the file and its buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "os/files.h"
#include "recfile/rec_file.h"

namespace {

const std::string& FuzzPath() {
  static const std::string path = "/tmp/recfile_fuzz_" + std::to_string(::getpid()) + ".dat";
  return path;
}

void ReadEverything(int slot) {
  for (int code : {tavlin::kRecInfoFreeBlocks, tavlin::kRecInfoFreeEntries, tavlin::kRecInfoRecordCount, tavlin::kRecInfoKeyTableAlloc}) tavlin::RecFileInfo(slot, code, 0);
  // The block dump of the first 16 blocks only: all 1024 blocks of a
  // catalog would take most of each run.
  for (int code : {591, 592, 593}) tavlin::RecFileDump(slot, code, 16u << 16, [](std::string_view) {});
  std::vector<std::uint8_t> buffer(65535);
  char key[32] = {};
  for (int steps = 0; steps < 300 && tavlin::RecFind(slot, key, tavlin::kRecNext, key) > 0; ++steps) {
    tavlin::RecRead(slot, key, buffer.data(), static_cast<std::uint16_t>(buffer.size()), tavlin::kRecEqual);
  }
  const std::int32_t alloc = tavlin::RecFileInfo(slot, tavlin::kRecInfoKeyTableAlloc, 0);
  for (std::int32_t n = 1; n < alloc && n < 300; ++n) {
    char number[32] = {};
    const auto entry = static_cast<std::uint16_t>(n);
    std::memcpy(number, &entry, sizeof entry);
    tavlin::RecRead(slot, number, buffer.data(), 64, tavlin::kRecByEntry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = FuzzPath();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const int reader = tavlin::RecFileOpen(nullptr, path, tavlin::kRecOpenReadOnly | tavlin::kRecOpenHoldHandle);
  if (reader > 0) {
    ReadEverything(reader);
    tavlin::RecFileClose(reader, 0);
  }
  // Changes on a working copy of a file the open accepted: an insert that
  // may grow the key table, a replace, a delete; then discarded.
  const int writer = tavlin::RecFileOpen(nullptr, path, tavlin::kRecOpenWorkingCopy);
  if (writer > 0) {
    std::vector<std::uint8_t> record(size % 700 + 40, 0x5A);
    std::memcpy(record.data(), "fuzz-record-key-fuzz-record-key", 31);
    tavlin::RecWrite(writer, record.data(), static_cast<std::uint16_t>(record.size()));
    record.resize(record.size() / 2 + 34);
    tavlin::RecWrite(writer, record.data(), static_cast<std::uint16_t>(record.size()));
    char key[32] = {};
    if (tavlin::RecFind(writer, key, tavlin::kRecNext, key) > 0) tavlin::RecDelete(writer, key);
    ReadEverything(writer);
    tavlin::RecFileClose(writer, 0);
  }
  tavlin::platform::RemoveFile(path);
  return 0;
}
