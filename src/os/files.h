// Files, as the program's own storage code needs them: a file is opened for
// one operation and closed again, transfers are positioned, and a file is
// replaced by another in one step that never leaves the name without a file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavlin::platform {

// An open file; closed when the object goes.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(File&& other) noexcept : fd_(other.fd_), image_(std::move(other.image_)) {
    other.fd_ = -1;
  }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // An existing regular file, for reading and writing; never through a
  // symbolic link (a link planted under the name is refused, so a write
  // cannot land outside the directory).
  static File OpenReadWrite(const std::string& path);
  // An existing regular file, for reading. A pipe, device, socket or
  // directory under the name is refused at once, without blocking.
  static File OpenRead(const std::string& path);
  // Creates the file, or truncates it when it exists; reading and writing.
  static File Create(const std::string& path);
  // Creates a file that must not exist yet; reading and writing.
  static File CreateNew(const std::string& path);
  // Opens the file for reading and writing, creating it when missing.
  static File OpenOrCreate(const std::string& path);
  // As OpenOrCreate, but never through a symbolic link and only a regular
  // file (a link, a pipe or a device planted under the name is refused).
  static File OpenOrCreateRegular(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }

  // Transfers up to `length` bytes at `offset` (the current position when
  // `offset` is negative). Returns the bytes moved; fewer than asked when
  // the file ends (read) or the system moved nothing (write); -1 on error.
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t length);
  std::int64_t WriteAt(std::int64_t offset, const void* data, std::int64_t length);

  // Reads the whole file into memory when it holds at most `limit` bytes;
  // from then on reads are served from that copy and writes fail. For a
  // file opened for reading that is read in many small pieces. False when
  // the file is larger or cannot be read (it is then read as before).
  bool Preload(std::int64_t limit);

  std::int64_t Size() const;  // -1 on error
  // Whether `path` names this very file now (not one renamed over it
  // since it was opened, nor none).
  bool IsFileAt(const std::string& path) const;
  bool Truncate(std::int64_t length);
  bool Sync();
  // Takes an exclusive advisory lock, waiting at most `timeout_ms`.
  bool LockExclusive(int timeout_ms);
  void Close();

 private:
  explicit File(int fd) : fd_(fd) {}
  static File OpenRegular(const std::string& path, int flags);
  int fd_ = -1;
  std::optional<std::vector<std::uint8_t>> image_;  // the contents, after Preload
};

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool RemoveFile(const std::string& path);

// Makes `from` the file called `to` in one step: `from` is flushed to disk,
// renamed over `to`, and the directory is flushed. On failure `to` is as it
// was and false is returned.
bool ReplaceFile(const std::string& from, const std::string& to);

// Creates a new empty file "~" + prefix (at most 3 characters) + four
// hexadecimal digits + ".TMP" in `directory`, exclusively, and returns its
// path; empty when no name could be taken.
std::string CreateTempFile(const std::string& directory, const std::string& prefix);

// The directory part of a path ("." for a bare name), without trailing "/".
std::string DirectoryOf(const std::string& path);
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& path);
// Creates the directory and any missing parents (mode 0700 for those made).
bool MakeDirectories(const std::string& path);
// The canonical absolute path of an existing file or directory, or empty.
std::string CanonicalPath(const std::string& path);
// `path` made absolute against the current directory when it is relative.
std::string AbsolutePath(const std::string& path);

// Test seam: faults for the storage code's error paths. `write` sees every
// WriteAt and may answer for it (a negative error, or a byte count the
// write pretends to have moved without writing); `replace` may refuse a
// ReplaceFile. Empty functions give the real behaviour.
struct FileFaults {
  std::function<std::optional<std::int64_t>(std::int64_t offset, std::int64_t length)> write;
  std::function<bool(const std::string& from, const std::string& to)> replace;
};
// Allows override by test.
void SetFileFaultsForTest(FileFaults faults);

}  // namespace tavlin::platform
