/*
 * Wraps POSIX descriptors for the storage code: files are opened by the static constructors
 * through OpenFd, transferred with positioned reads and writes, optionally preloaded into memory,
 * and closed by the destructor or Close. ReplaceFile flushes a work file, renames it over the
 * target and flushes the directory. A process-wide FileFaults value, set only by the test seam,
 * may answer for WriteAt and refuse ReplaceFile before any system call.
 */
#include "os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

namespace tavlin::platform {
namespace {

FileFaults& Faults() {
  static FileFaults faults;
  return faults;
}

// Retries an open interrupted by a signal; O_CLOEXEC keeps the descriptor out of child programs,
// and 0644 is the mode of a created file before the umask.
int OpenFd(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Flushing the directory itself makes a rename in it last across a crash; false when it cannot be
// opened or flushed.
bool SyncDirectory(const std::string& directory) {
  int fd = OpenFd(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    image_ = std::move(other.image_);
    other.fd_ = -1;
  }
  return *this;
}

File File::OpenRegular(const std::string& path, int flags) {
  // O_NONBLOCK: opening a pipe planted under the name must not wait for
  // the other end; the open is then refused because it is no regular file.
  File f(OpenFd(path, flags | O_NONBLOCK));
  struct stat st {};
  // Every refusal returns an empty File; f closes the descriptor on its way out.
  if (!f.IsOpen() || ::fstat(f.fd_, &st) != 0 || !S_ISREG(st.st_mode)) return File();
  const int status = ::fcntl(f.fd_, F_GETFL);
  // Blocking mode is restored so later reads and writes wait normally.
  if (status < 0 || ::fcntl(f.fd_, F_SETFL, status & ~O_NONBLOCK) != 0) return File();
  return f;
}

File File::OpenReadWrite(const std::string& path) { return OpenRegular(path, O_RDWR | O_NOFOLLOW); }
File File::OpenRead(const std::string& path) { return OpenRegular(path, O_RDONLY); }
File File::Create(const std::string& path) {
  return File(OpenFd(path, O_RDWR | O_CREAT | O_TRUNC));
}
File File::CreateNew(const std::string& path) {
  return File(OpenFd(path, O_RDWR | O_CREAT | O_EXCL));
}
File File::OpenOrCreate(const std::string& path) { return File(OpenFd(path, O_RDWR | O_CREAT)); }
File File::OpenOrCreateRegular(const std::string& path) {
  return OpenRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW);
}

bool File::Preload(std::int64_t limit) {
  if (image_) return true;
  const std::int64_t size = Size();
  if (size < 0 || size > limit) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // The read runs before image_ is set, so it goes to the descriptor; a short read leaves the file
  // unloaded.
  if (ReadAt(0, bytes.data(), size) != size) return false;
  image_ = std::move(bytes);
  return true;
}

std::int64_t File::ReadAt(std::int64_t offset, void* buffer, std::int64_t length) {
  if (fd_ < 0 || length < 0) return -1;
  if (image_) {
    if (offset < 0) return -1;
    const auto size = static_cast<std::int64_t>(image_->size());
    // Example: a 10-byte copy read at offset 6 for 8 bytes gives n = 4; at offset 10 or beyond it
    // gives 0.
    const std::int64_t n = offset >= size ? 0 : std::min(length, size - offset);
    if (n > 0) std::memcpy(buffer, image_->data() + offset, static_cast<std::size_t>(n));
    return n;
  }
  auto* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < length) {
    // Loops because one call may move fewer bytes than asked; a negative offset uses and advances
    // the descriptor's position.
    ssize_t n = offset >= 0 ? ::pread(fd_, out + done, static_cast<size_t>(length - done),
                                      static_cast<off_t>(offset + done))
                            : ::read(fd_, out + done, static_cast<size_t>(length - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t File::WriteAt(std::int64_t offset, const void* data, std::int64_t length) {
  if (fd_ < 0 || length < 0 || image_) return -1;
  if (Faults().write) {
    // A hook answer is returned as is, and nothing reaches the file.
    if (auto answer = Faults().write(offset, length)) return *answer;
  }
  const auto* in = static_cast<const char*>(data);
  std::int64_t done = 0;
  while (done < length) {
    ssize_t n = offset >= 0 ? ::pwrite(fd_, in + done, static_cast<size_t>(length - done),
                                       static_cast<off_t>(offset + done))
                            : ::write(fd_, in + done, static_cast<size_t>(length - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;  // the system moved nothing: do not spin
    done += n;
  }
  return done;
}

std::int64_t File::Size() const {
  if (image_) return static_cast<std::int64_t>(image_->size());
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool File::IsFileAt(const std::string& path) const {
  struct stat mine {}, there {};
  if (fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::stat(path.c_str(), &there) != 0) return false;
  // The same device and inode number means the same file, whatever names it has.
  return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

bool File::Truncate(std::int64_t length) {
  return fd_ >= 0 && !image_ && ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool File::LockExclusive(int timeout_ms) {
  if (fd_ < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Polls a non-blocking lock every millisecond; with a timeout of 0 there is one try. Errors
    // other than a held lock or an interrupt fail at once.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void File::Close() {
  image_.reset();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool ReplaceFile(const std::string& from, const std::string& to) {
  // The hook runs before anything touches the disk, so a refusal leaves both files as they were.
  if (Faults().replace && !Faults().replace(from, to)) return false;
  {
    // OpenReadWrite refuses a link or a non-regular source; the inner scope closes it after the
    // data flush and before the rename.
    File f = File::OpenReadWrite(from);
    if (!f.IsOpen() || !f.Sync()) return false;
  }
  // rename replaces `to` in one step, so the name always names either the old or the new file.
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncDirectory(DirectoryOf(to));  // the rename stands even if this flush fails
  return true;
}

std::string CreateTempFile(const std::string& directory, const std::string& prefix) {
  static std::minstd_rand generator(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
  std::string base = directory.empty() ? std::string(".") : directory;
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string stem = "~" + prefix.substr(0, 3);
  // The search starts at a random number and wraps: from 0xFFFE it tries FFFE, FFFF, 0000 and so
  // on.
  unsigned start = generator() & 0xFFFF;
  // Every one of the 65536 numbers is tried once before giving up.
  for (unsigned i = 0; i < 0x10000; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", (start + i) & 0xFFFF);
    std::string path = base + "/" + stem + hex + ".TMP";
    // O_EXCL makes the name this call's own; only the path is returned, the file itself is closed.
    int fd = OpenFd(path, O_RDWR | O_CREAT | O_EXCL);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

bool SetCurrentDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  std::string parent = DirectoryOf(path);
  // Recursion stops at "/" (its own parent) or at "." for a relative path; for "a/b" it makes "a"
  // and then "a/b".
  if (parent != path && parent != "." && !MakeDirectories(parent)) return false;
  // EEXIST is accepted when a directory appeared meanwhile, as from another process.
  return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path));
}

std::string CanonicalPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return path;
  if (cwd.back() != '/') cwd += '/';
  return cwd + path;
}

void SetFileFaultsForTest(FileFaults faults) { Faults() = std::move(faults); }

}  // namespace tavlin::platform
