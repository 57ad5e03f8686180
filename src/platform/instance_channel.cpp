// Local sockets between running copies of the program.
//
// Wire format, all numbers 32-bit little-endian, texts without terminator
// and at most kMaxText bytes:
//   request: "TVLN", message, n1, text1, n2, text2, n3, sender id
//   answer:  "TVLA", 0                                   (no answer)
//            "TVLA", 1, message, n1, text1, n2, text2
#include "platform/instance_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// Limit in milliseconds for connecting, for writing, and for the whole wait for an answer.
constexpr int kAnswerMs = 1000;
// PutText truncates longer texts to this length, and Reader::Text rejects any received length
// above it.
constexpr std::uint32_t kMaxText = 4096;

// Guards g_dir_override, which SetInstanceRuntimeDirectory and InstanceRuntimeDirectory may reach
// from different threads.
std::mutex g_dir_mutex;
std::string g_dir_override;
// Counts channels opened in this process, so each one gets a distinct socket name.
std::atomic<int> g_channel_count{0};

// Least significant byte first: 0x01020304 is sent as 04 03 02 01.
void PutU32(QByteArray* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(QByteArray* out, std::string_view text) {
  // The length written matches the bytes actually sent, so a truncated text is never rejected by
  // the receiver.
  const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxText));
  PutU32(out, n);
  out->append(text.data(), static_cast<qsizetype>(n));
}

// kIncomplete: call again once more bytes arrive. kDone: the whole message was read. kBad: stop
// and drop the connection.
enum class Parse { kIncomplete, kDone, kBad };

// A cursor over the bytes received so far. Each read checks the remaining length first, so a short
// buffer yields false instead of a read past the end. It keeps a reference, so the array must
// outlive it.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
  bool U32(std::uint32_t* v) {
    if (bytes_.size() - at_ < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i)
      *v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return true;
  }
  // false: incomplete; `bad` set for a text that is too long.
  bool Text(std::string* text, bool* bad) {
    std::uint32_t n = 0;
    if (!U32(&n)) return false;
    // The length is checked before waiting for the text, so an oversized length fails at once
    // instead of waiting for bytes that would be refused anyway.
    if (n > kMaxText) {
      *bad = true;
      return false;
    }
    if (bytes_.size() - at_ < static_cast<qsizetype>(n)) return false;
    text->assign(bytes_.constData() + at_, n);
    at_ += static_cast<qsizetype>(n);
    return true;
  }
  bool Magic(const char* magic) {
    if (bytes_.size() - at_ < 4) return false;
    const bool ok = std::memcmp(bytes_.constData() + at_, magic, 4) == 0;
    at_ += 4;
    return ok;
  }
  // Lets the decoders tell "too few bytes to judge" from "wrong header".
  bool HasMagic() const { return bytes_.size() - at_ >= 4; }

 private:
  const QByteArray& bytes_;
  qsizetype at_ = 0;
};

QByteArray EncodeRequest(const ChannelMessage& m, const PeerId& from) {
  QByteArray out("TVLN");
  PutU32(&out, m.message);
  PutText(&out, m.first);
  PutText(&out, m.second);
  PutText(&out, from);
  return out;
}

// Parses from the start of the whole buffer on every call. For example, "TVLN", the message and
// only 2 bytes of n1 give kIncomplete.
Parse DecodeRequest(const QByteArray& bytes, ChannelMessage* m, PeerId* from) {
  Reader r(bytes);
  if (!r.HasMagic()) return Parse::kIncomplete;
  if (!r.Magic("TVLN")) return Parse::kBad;
  bool bad = false;
  if (!r.U32(&m->message) || !r.Text(&m->first, &bad) || !r.Text(&m->second, &bad) ||
      !r.Text(from, &bad)) {
    // Only Text sets `bad`, for an oversized length. Any other failure just means the bytes ran
    // out.
    return bad ? Parse::kBad : Parse::kIncomplete;
  }
  return Parse::kDone;
}

QByteArray EncodeAnswer(const std::optional<ChannelMessage>& m) {
  QByteArray out("TVLA");
  PutU32(&out, m ? 1 : 0);
  if (m) {
    PutU32(&out, m->message);
    PutText(&out, m->first);
    PutText(&out, m->second);
  }
  return out;
}

Parse DecodeAnswer(const QByteArray& bytes, std::optional<ChannelMessage>* m) {
  Reader r(bytes);
  if (!r.HasMagic()) return Parse::kIncomplete;
  if (!r.Magic("TVLA")) return Parse::kBad;
  std::uint32_t has = 0;
  if (!r.U32(&has)) return Parse::kIncomplete;
  // A zero flag means the other side gave no answer; any nonzero flag means a message follows.
  if (has == 0) {
    m->reset();
    return Parse::kDone;
  }
  ChannelMessage answer;
  bool bad = false;
  if (!r.U32(&answer.message) || !r.Text(&answer.first, &bad) || !r.Text(&answer.second, &bad)) {
    return bad ? Parse::kBad : Parse::kIncomplete;
  }
  *m = answer;
  return Parse::kDone;
}

// Whether the process at the other end of the socket runs as this user.
bool PeerIsThisUser(qintptr descriptor) {
  // SO_PEERCRED gives the credentials of the process at the other end. If they cannot be read, the
  // peer is treated as a different user.
  if (descriptor < 0) return false;
  ucred cred{};
  socklen_t length = sizeof cred;
  if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
    return false;
  return cred.uid == getuid();
}

std::string DefaultDirectory() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // XDG_RUNTIME_DIR is used only when it is an absolute path; otherwise a per-uid directory under
  // /tmp is used.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tavlin";
  return "/tmp/tavlin-" + std::to_string(getuid());
}

// Sends a request on a connected socket and waits for the answer.
bool Exchange(const std::string& path, const QByteArray& request,
              std::optional<ChannelMessage>* answer, bool* gone) {
  *gone = false;
  QLocalSocket socket;
  socket.connectToServer(ToQt(path));
  // `gone` is set only when nothing listens at the path (refused or not found). Callers take that
  // as a leftover socket file and unlink it. A timeout or any other error leaves the file in
  // place.
  if (!socket.waitForConnected(kAnswerMs)) {
    const auto error = socket.error();
    *gone =
        error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError;
    return false;
  }
  // The exchange is dropped before anything is written when the peer runs as another user.
  if (!PeerIsThisUser(socket.socketDescriptor())) return false;
  // One timer covers the whole read loop, so the total wait for the answer stays within kAnswerMs
  // however many pieces it arrives in.
  QElapsedTimer timer;
  timer.start();
  socket.write(request);
  if (!socket.waitForBytesWritten(kAnswerMs)) return false;
  QByteArray received;
  for (;;) {
    received += socket.readAll();
    const Parse p = DecodeAnswer(received, answer);
    if (p == Parse::kDone) return true;
    if (p == Parse::kBad) return false;
    const qint64 left = kAnswerMs - timer.elapsed();
    if (left <= 0) return false;
    // A failed wait still loops once more when bytes are already buffered, so they get decoded.
    if (!socket.waitForReadyRead(static_cast<int>(left)) && socket.bytesAvailable() == 0)
      return false;
  }
}

}  // namespace

// Returns an empty string unless the directory exists (made with mode 0700 if missing), is a real
// directory and is owned by this user. lstat does not follow links, so a symbolic link fails
// S_ISDIR. Group and other permission bits are removed.
std::string InstanceRuntimeDirectory() {
  std::string dir;
  {
    const std::lock_guard<std::mutex> lock(g_dir_mutex);
    dir = g_dir_override.empty() ? DefaultDirectory() : g_dir_override;
  }
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    // EEXIST covers another process creating the directory in between; the second lstat then
    // checks what is there.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (lstat(dir.c_str(), &st) != 0) return {};
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return {};
  return dir;
}

void SetInstanceRuntimeDirectory(std::string_view directory) {
  const std::lock_guard<std::mutex> lock(g_dir_mutex);
  // An empty string restores the default directory. A channel keeps the directory it had when it
  // was opened.
  g_dir_override = std::string(directory);
}

struct InstanceChannel::Impl {
  std::unique_ptr<QLocalServer> server;
  Handler handler;
  std::string directory;
  PeerId id;

  // A peer's id is its socket's file name inside the directory.
  std::string PathOf(const PeerId& peer) const { return directory + "/" + peer; }

  // Drains all pending connections. Each connection gets its own buffer, shared with its readyRead
  // handler, so a request that arrives in pieces builds up across signals. Each connection carries
  // one request: after answering, the server disconnects.
  void Accept() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (!PeerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        ChannelMessage message;
        PeerId from;
        const Parse p = DecodeRequest(*buffer, &message, &from);
        if (p == Parse::kIncomplete) return;
        if (p == Parse::kBad) {
          socket->abort();
          return;
        }
        // Cleared before the handler runs, so the next request on the buffer starts empty.
        buffer->clear();
        const std::optional<ChannelMessage> answer =
            handler ? handler(from, message) : std::nullopt;
        socket->write(EncodeAnswer(answer));
        socket->flush();
        socket->disconnectFromServer();
      });
    }
  }
};

InstanceChannel::InstanceChannel() : impl_(std::make_unique<Impl>()) {}

InstanceChannel::~InstanceChannel() { Close(); }

bool InstanceChannel::Open(Handler handler) {
  Close();
  if (!QCoreApplication::instance()) EnsureWindowSystem();
  impl_->directory = InstanceRuntimeDirectory();
  if (impl_->directory.empty()) return false;
  impl_->handler = std::move(handler);
  // The third channel opened in process 4321 gets the id "4321-2.sock". Broadcast finds peers by
  // the .sock suffix.
  impl_->id = std::to_string(getpid()) + "-" + std::to_string(g_channel_count++) + ".sock";
  const QString path = ToQt(impl_->PathOf(impl_->id));
  QLocalServer::removeServer(path);  // a socket left by a copy that had this number
  impl_->server = std::make_unique<QLocalServer>();
  // Restricts the socket file to its owner.
  impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!impl_->server->listen(path)) {
    impl_->server.reset();
    return false;
  }
  // Captures the raw Impl pointer. The connection belongs to the server, which Close destroys.
  Impl* impl = impl_.get();
  QObject::connect(impl_->server.get(), &QLocalServer::newConnection, impl_->server.get(),
                   [impl] { impl->Accept(); });
  return true;
}

void InstanceChannel::Close() {
  // Stops listening only. The directory and id stay, so Broadcast and Send still work afterwards
  // with the old id.
  if (impl_->server) {
    impl_->server->close();
    impl_->server.reset();
  }
}

bool InstanceChannel::IsOpen() const { return impl_->server != nullptr; }

const PeerId& InstanceChannel::id() const { return impl_->id; }

int InstanceChannel::Broadcast(const ChannelMessage& message, const AnswerHandler& on_answer) {
  const std::string dir = impl_->directory.empty() ? InstanceRuntimeDirectory() : impl_->directory;
  if (dir.empty()) return 0;
  const QStringList names =
      QDir(ToQt(dir)).entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files, QDir::Name);
  const QByteArray request = EncodeRequest(message, impl_->id);
  int answered = 0;
  // Peers are asked one at a time in name order, and each step with a peer may wait up to
  // kAnswerMs. The count includes every peer that answered, with or without a message; on_answer
  // runs only for answers that carry one.
  for (const QString& name : names) {
    const PeerId peer = FromQt(name);
    if (peer == impl_->id) continue;
    std::optional<ChannelMessage> answer;
    bool gone = false;
    const std::string path = dir + "/" + peer;
    if (!Exchange(path, request, &answer, &gone)) {
      if (gone) ::unlink(path.c_str());
      continue;
    }
    ++answered;
    if (answer && on_answer) on_answer(peer, *answer);
  }
  return answered;
}

bool InstanceChannel::Send(const PeerId& to, const ChannelMessage& message,
                           ChannelMessage* answer) {
  const std::string dir = impl_->directory.empty() ? InstanceRuntimeDirectory() : impl_->directory;
  // A name containing '/' is rejected, which keeps the path inside the directory.
  if (dir.empty() || to.empty() || to.find('/') != std::string::npos) return false;
  std::optional<ChannelMessage> reply;
  bool gone = false;
  const std::string path = dir + "/" + to;
  if (!Exchange(path, EncodeRequest(message, impl_->id), &reply, &gone)) {
    if (gone) ::unlink(path.c_str());
    return false;
  }
  // An answer without a message gives a default ChannelMessage and still returns true.
  if (answer) *answer = reply.value_or(ChannelMessage{});
  return true;
}

}  // namespace tavlin::platform
