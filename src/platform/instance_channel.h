// The channel between running copies of the program.
//
// Each copy listens on a local socket in a private runtime directory of the
// user ($XDG_RUNTIME_DIR/tavlin, else /tmp/tavlin-<uid>; mode 0700, owned
// by the user, refused otherwise). A message carries a number and two
// texts. A broadcast sends it to every other listener in turn and waits for
// each one's answer, at most a second; a listener that does not answer in
// time is passed over, and the socket of a copy that is gone is removed.
// Only a peer of the same user is heard or believed.
//
// The handler of incoming messages runs from the message loop; the
// broadcasting copy waits (its loop does not run) until it has every answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavlin::platform {

struct ChannelMessage {
  unsigned message = 0;
  std::string first;
  std::string second;
};

// Names a running copy (its socket's file name).
using PeerId = std::string;

class InstanceChannel {
 public:
  // Answers a message, or gives no answer.
  using Handler =
      std::function<std::optional<ChannelMessage>(const PeerId& from, const ChannelMessage&)>;
  using AnswerHandler = std::function<void(const PeerId& from, const ChannelMessage& answer)>;

  InstanceChannel();
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // Starts listening; false when the runtime directory is not private or
  // the socket cannot be made.
  bool Open(Handler handler);
  void Close();
  bool IsOpen() const;
  const PeerId& id() const;

  // Sends to every other copy and hands each answer to `on_answer`, in
  // the order the copies answered. Returns how many copies answered.
  int Broadcast(const ChannelMessage& message, const AnswerHandler& on_answer);
  // Sends to one copy; true when it answered within the second.
  bool Send(const PeerId& to, const ChannelMessage& message, ChannelMessage* answer = nullptr);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The directory of the sockets, created when missing; empty when it cannot
// be made private.
std::string InstanceRuntimeDirectory();
// Puts the sockets elsewhere (empty: back to the default). Allows override
// by test.
void SetInstanceRuntimeDirectory(std::string_view directory);

}  // namespace tavlin::platform
