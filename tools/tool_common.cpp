/*
 * Helpers that the tool's commands share: printing an error line, turning a directory argument
 * into an absolute path, reading a JSON input with a size cap, and turning errno into text.
 * ReadOnlyCatalog holds one read-only handle on a catalog file for its whole lifetime, and finds
 * records by the fixed 16-byte key that NameKey builds. A writing command first calls
 * TakeWriterLock and then AttachForWriting. The attach rolls back what killed writers left,
 * creates any missing catalogs, and opens the change that the caller commits or discards.
 */
#include "tool_common.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog/records.h"
#include "plan/data_check.h"
#include "tool_json.h"

#include "catalog/catalog.h"
#include "os/files.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"
#include "timefmt/text.h"

namespace tavlin::tool {

int Fail(std::string_view message) {
  // Names and paths in the line are shown with control characters escaped.
  const std::string line = EscapeControls(message);
  std::fprintf(stderr, "tavlin-tool: %s\n", line.c_str());
  return kExitBadInput;
}

std::string DataDirArgument(const std::string& arg, bool create) {
  if (arg.empty()) return {};
  std::string path = platform::AbsolutePath(arg);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (create && !platform::IsDirectory(path)) platform::MakeDirectories(path);
  // A failed MakeDirectories is not reported on its own; this check then returns empty.
  if (!platform::IsDirectory(path)) return {};
  return path;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error_out) {
  std::string ignored;
  // With this, every failure path can write its reason without testing for null.
  std::string* error = error_out != nullptr ? error_out : &ignored;
  const std::string shown = "\"" + EscapeControls(path) + "\"";
  // Cleared so that SystemCause reports only what the calls made here set.
  errno = 0;
  // O_NONBLOCK makes opening a FIFO that has no writer return at once instead of hanging; blocking
  // is restored before reading.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = "cannot read " + shown + SystemCause();
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Only a regular file has a size worth checking up front; pipes and devices are capped in the
  // read loop instead. If fstat fails, the code goes on to reading.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > static_cast<off_t>(kMaxJsonBytes)) {
    *error = shown + " is larger than 16 MB";
    return std::nullopt;
  }
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "cannot read " + shown + ": " + std::strerror(EISDIR);
    return std::nullopt;
  }
  // Blocking reads from here on (a pipe waits for its writer).
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // An interrupted read is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + shown + SystemCause();
      return std::nullopt;
    }
    // End of input returns what was read, so an empty file gives an empty string, not nullopt.
    if (n == 0) return text;
    // The cap is checked before appending, so the text never grows past kMaxJsonBytes, whatever
    // the source.
    if (text.size() + static_cast<std::size_t>(n) > kMaxJsonBytes) {
      *error = shown + " is larger than 16 MB";
      return std::nullopt;
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string SystemCause() {
  // Read once, at entry: it reports what the caller's last failing call left.
  const int cause = errno;
  if (cause == 0) return {};
  return std::string(": ") + std::strerror(cause);
}

ReadOnlyCatalog::ReadOnlyCatalog(const std::string& directory, int name_string_id)
    : path_(DataFilePath(directory, StringText(name_string_id).value_or(""))) {
  // One handle for every read: a commit meanwhile cannot mix two versions.
  int slot = RecFileOpen(nullptr, path_, kRecOpenReadOnly | kRecOpenHoldHandle);
  // Zero and negative results both become 0, the "not open" mark that Names, Has and the
  // destructor test.
  slot_ = slot > 0 ? slot : 0;
}

ReadOnlyCatalog::~ReadOnlyCatalog() {
  if (slot_ > 0) RecFileClose(slot_, 0);
}

std::vector<std::string> ReadOnlyCatalog::Names() const {
  if (slot_ <= 0) return {};
  return CatalogNames(slot_);
}

bool ReadOnlyCatalog::Has(std::string_view name) const {
  // The temporary key lives until the end of the full expression, so data() stays valid during
  // RecFind.
  return slot_ > 0 && RecFind(slot_, NameKey(name).data(), kRecEqual, nullptr) > 0;
}

bool AttachForWriting(const std::string& directory) {
  // What writers killed before their commit left is rolled back first.
  DataRollBack(directory);
  bool all_there = true;
  for (int id : {kStrCalendarCatalog, kStrResourceCatalog, kStrPlanIndex}) {
    all_there = all_there && platform::FileExists(DataFilePath(directory, StringText(id).value_or("")));
  }
  // If any of the three files is missing, an open/close pair creates and commits them;
  // CatalogClose runs only after a successful open. Either failure discards.
  if (!all_there && (CatalogOpen(directory) != 1 || CatalogClose() != 1)) {
    CatalogDiscard();
    return false;
  }
  // This second open starts the change that the caller ends with CatalogClose or CatalogDiscard.
  if (CatalogOpen(directory) != 1) {
    CatalogDiscard();
    return false;
  }
  return true;
}

std::string TakeWriterLock(const std::string& directory, DataDirectoryLock* lock) {
  const int taken = lock->Take(directory);
  // Take returns 1 when the lock is held, 0 when another holder has it, and anything else as a
  // failure with errno set.
  if (taken == 1) return {};
  if (taken == 0) return "data directory " + directory + " is in use by another copy of the program";
  // errno is captured before the string building below.
  const int cause = errno;
  return "cannot lock data directory " + directory + " (" + kDataDirectoryLockFile +
         "): " + std::strerror(cause);
}

std::vector<char> NameKey(std::string_view name) {
  // At most 15 bytes are copied, so the last byte stays zero. A longer name is cut: two names that
  // share their first 15 bytes give one key.
  std::vector<char> key(16, '\0');
  for (std::size_t i = 0; i < name.size() && i < 15; ++i) key[i] = name[i];
  return key;
}

}  // namespace tavlin::tool
