/*
 * Tests the instance channel against real sockets in a fresh per-process folder, and the help
 * window registry. SetUp points the runtime directory at that folder and TearDown restores the
 * default. OtherCopy plays another copy of the program by opening a channel on its own thread and
 * running that thread's event loop, because the handler only runs from a message loop while the
 * broadcasting copy blocks. Dead and silent peers are faked with raw Unix sockets.
 */
#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/help.h"
#include "platform/test_hooks.h"

namespace tavlin::platform {
namespace {

// Appends the pid so parallel runs do not share sockets, and stays short because each socket path
// inside must fit in sun_path.
std::string ShortTempDir(const char* name) {
  std::string dir = ::testing::TempDir();
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  dir += "/" + std::string(name) + std::to_string(getpid());
  return dir;
}

// Uses lstat, so a symbolic link or a socket file with no listener still counts as present.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A socket file with a listener that never answers (or, closed, none).
int BindRawSocket(const std::string& path, bool listening) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  if (listening) {
    EXPECT_EQ(listen(fd, 4), 0);
    return fd;
  }
  // Closing a bound socket that never listened leaves its file behind with nobody to connect to.
  close(fd);
  return -1;
}

// Another copy of the program: a channel in a thread of its own, answering
// 992 with 996 when the data directory is its own.
class OtherCopy {
 public:
  explicit OtherCopy(std::string data_directory) : data_(std::move(data_directory)) {
    // The constructor spins until Run has opened the channel, so id() is valid once construction
    // returns.
    thread_ = QThread::create([this] { Run(); });
    thread_->start();
    while (!ready_) QThread::msleep(5);
  }
  ~OtherCopy() {
    // Run's poll timer sees stop_ within about 10 ms and quits the loop, so wait() returns and the
    // channel closes on its own thread.
    stop_ = true;
    thread_->wait();
    delete thread_;
  }
  PeerId id() const { return id_; }
  int heard() const { return heard_; }

 private:
  void Run() {
    InstanceChannel channel;
    const bool opened = channel.Open(
        [this](const PeerId&, const ChannelMessage& m) -> std::optional<ChannelMessage> {
          // Counts every message, answered or not, so tests can tell broadcasts from directed
          // sends.
          ++heard_;
          if (m.message == 992 && m.first == "Orvanta" && m.second == data_)
            return ChannelMessage{996, m.first, m.second};
          return std::nullopt;
        });
    EXPECT_TRUE(opened);
    id_ = channel.id();
    ready_ = true;
    QEventLoop loop;
    QTimer poll;
    // The event loop has no other way to learn of the stop request, so a timer polls the flag.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (stop_) loop.quit();
    });
    poll.start(10);
    loop.exec();
  }

  std::string data_;
  QThread* thread_ = nullptr;
  std::atomic<bool> ready_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> heard_{0};
  PeerId id_;
};

class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunPostedMessages();  // starts the toolkit
    dir_ = ShortTempDir("ic");
    // Made 0700 up front so the directory is accepted as private.
    mkdir(dir_.c_str(), 0700);
    SetInstanceRuntimeDirectory(dir_);
  }
  void TearDown() override { SetInstanceRuntimeDirectory(""); }
  std::string dir_;
};

TEST_F(InstanceChannelTest, ACopyOnTheSameDirectoryAnswersTheBroadcast) {
  OtherCopy same("/data/plans");
  OtherCopy elsewhere("/data/other");
  InstanceChannel me;
  ASSERT_TRUE(me.Open(nullptr));
  std::vector<std::pair<PeerId, ChannelMessage>> answers;
  const int answered = me.Broadcast(
      {992, "Orvanta", "/data/plans"},
      [&](const PeerId& from, const ChannelMessage& a) { answers.emplace_back(from, a); });
  // Both copies acknowledge the broadcast and both count, but only the copy whose data directory
  // matches returns an answer that reaches on_answer.
  EXPECT_EQ(answered, 2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].first, same.id());
  EXPECT_EQ(answers[0].second.message, 996u);
  EXPECT_EQ(answers[0].second.second, "/data/plans");
  ChannelMessage ack;
  // A message the handler leaves unanswered is still acknowledged, so Send returns true and the
  // answer's number stays 0.
  EXPECT_TRUE(me.Send(same.id(), {993, "Orvanta", "/data/plans"}, &ack));
  EXPECT_EQ(ack.message, 0u);  // acknowledged without an answer
  EXPECT_EQ(same.heard(), 2);
  EXPECT_EQ(elsewhere.heard(), 1);
  // A peer name that climbs out of the runtime directory is not sent to.
  EXPECT_FALSE(me.Send("../escape.sock", {993, "", ""}));
}

TEST_F(InstanceChannelTest, SocketsOfGoneCopiesAreRemovedAndSilentOnesPassedOver) {
  const std::string stale = dir_ + "/1-0.sock";
  const std::string silent = dir_ + "/2-0.sock";
  unlink(stale.c_str());
  unlink(silent.c_str());
  BindRawSocket(stale, false);
  const int fd = BindRawSocket(silent, true);
  ASSERT_TRUE(Exists(stale));
  InstanceChannel me;
  ASSERT_TRUE(me.Open(nullptr));
  // How long the silent one holds the broadcast up: bench/instance_channel.
  EXPECT_EQ(me.Broadcast({992, "Orvanta", "/x"}, nullptr), 0);
  // The broadcast removes the file of the copy that is gone, while the silent listener is only
  // passed over and its file stays.
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(silent));
  close(fd);
  unlink(silent.c_str());
}

TEST_F(InstanceChannelTest, TheRuntimeDirectoryIsMadePrivate) {
  const std::string open_dir = ShortTempDir("icp");
  mkdir(open_dir.c_str(), 0755);
  chmod(open_dir.c_str(), 0755);
  SetInstanceRuntimeDirectory(open_dir);
  // Asking for the directory tightens an existing 0755 directory to 0700 rather than refusing it.
  EXPECT_EQ(InstanceRuntimeDirectory(), open_dir);
  struct stat st {};
  ASSERT_EQ(stat(open_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A link in its place is not trusted.
  const std::string link = ShortTempDir("icl");
  unlink(link.c_str());
  ASSERT_EQ(symlink(open_dir.c_str(), link.c_str()), 0);
  SetInstanceRuntimeDirectory(link);
  EXPECT_EQ(InstanceRuntimeDirectory(), "");
  InstanceChannel me;
  EXPECT_FALSE(me.Open(nullptr));
  unlink(link.c_str());
}

TEST(HelpTest, ShowsRegisteredTextAndLetsGo) {
  RegisterHelpText("tavlin.hlp", "Orvanta help\n\nContents");
  // Only registered help files can be shown.
  EXPECT_FALSE(ShowHelp(nullptr, "other.hlp"));
  EXPECT_TRUE(ShowHelp(nullptr, "tavlin.hlp"));
  EXPECT_TRUE(IsHelpShown("tavlin.hlp"));
  EXPECT_TRUE(ShowHelp(nullptr, "tavlin.hlp"));  // again: the same window
  QuitHelp("tavlin.hlp");
  EXPECT_FALSE(IsHelpShown("tavlin.hlp"));
  QuitHelp("tavlin.hlp");
}

}  // namespace
}  // namespace tavlin::platform
