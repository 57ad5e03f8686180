// Helpers shared by the commands of tavlin-tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"

namespace tavlin::tool {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;
// Done, but with warnings on standard error (records that could not be
// read, findings of check).
constexpr int kExitWarnings = 3;

// Prints "tavlin-tool: <message>" on standard error; returns kExitBadInput.
int Fail(std::string_view message);

// A directory argument made absolute; empty when it does not name a
// directory (with `create`, a missing one is created first).
std::string DataDirArgument(const std::string& arg, bool create);

// The whole text of a JSON input file; nothing when it cannot be read or
// holds more than 16 MB (checked before and while reading, so a device or
// pipe without end is refused too), with `error` saying why (the system's
// cause included).
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error = nullptr);

// ": " and the system's cause of the last failure (errno), or nothing when
// the system reported none.
std::string SystemCause();

// A catalog file of a data directory opened for reading only, closed when
// the object goes. slot() is 0 when the file could not be opened.
class ReadOnlyCatalog {
 public:
  ReadOnlyCatalog(const std::string& directory, int name_string_id);
  ~ReadOnlyCatalog();
  ReadOnlyCatalog(const ReadOnlyCatalog&) = delete;
  ReadOnlyCatalog& operator=(const ReadOnlyCatalog&) = delete;
  int slot() const { return slot_; }
  const std::string& path() const { return path_; }
  // The names of its records in key order.
  std::vector<std::string> Names() const;
  // Whether a record of that name exists.
  bool Has(std::string_view name) const;

 private:
  std::string path_;
  int slot_ = 0;
};

// Attaches `directory` for a change that is committed with CatalogClose or
// dropped with CatalogDiscard, after rolling back what killed writers left
// (DataRollBack).
// REQUIRES: the writer's lock of `directory` is held. Missing catalogs are created and committed
// first, so dropping a change never drops their first records.
bool AttachForWriting(const std::string& directory);

// Takes the writer's lock of `directory` for a changing command (waiting
// briefly for another writer). Returns an empty text when held, else the
// error line: "data directory DIR is in use by another copy of the
// program", or why the lock file cannot be opened.
std::string TakeWriterLock(const std::string& directory, DataDirectoryLock* lock);

// A 16-byte zero-padded key for a name.
std::vector<char> NameKey(std::string_view name);

}  // namespace tavlin::tool
