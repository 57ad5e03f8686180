// The message queue: sending, posting in order, the message loop, and
// running posted messages to completion for tests.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <algorithm>
#include <deque>

#include "platform/menu.h"
#include "platform/qt_window.h"
#include "platform/test_hooks.h"

namespace tavlin::platform {
namespace {

struct Posted {
  Window* window = nullptr;
  std::uint64_t serial = 0;
  unsigned message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  bool quit = false;
};

// Receives the wake-up events that deliver posted messages.
class Waker : public QObject {
 public:
  bool event(QEvent* e) override;
};
struct Queue {
  std::deque<Posted> queue;
  bool wake_pending = false;
  std::uint64_t delivered = 0;  // posted messages delivered, for RunPostedMessages
  bool quit_seen = false;
  int quit_code = 0;
  std::vector<QEventLoop*> loops;
  Waker* waker = nullptr;
  QEvent::Type wake_type = QEvent::None;
};

Queue& L() {
  static Queue queue;
  return queue;
}

// Posts at most one wake event at a time, and none while the queue is empty. On first use it
// creates the waker, parented to the application object, and registers a custom event type for it.
void ScheduleWake() {
  Queue& g = L();
  if (g.wake_pending || g.queue.empty()) return;
  EnsureWindowSystem();
  if (!g.waker) {
    g.waker = new Waker;
    g.waker->setParent(QCoreApplication::instance());
    g.wake_type = static_cast<QEvent::Type>(QEvent::registerEventType());
  }
  g.wake_pending = true;
  QCoreApplication::postEvent(g.waker, new QEvent(g.wake_type));
}

// Delivers the first posted message; false when there was none.
bool DeliverOne() {
  Queue& g = L();
  if (g.queue.empty()) return false;
  // The entry is copied before it is popped, so it stays valid while it is handled.
  Posted p = g.queue.front();
  g.queue.pop_front();
  // The next wake is scheduled before this message is handled. Messages still in the queue then
  // keep arriving through the Qt event loop even if the handler runs a nested loop.
  ScheduleWake();
  if (p.quit) {
    g.quit_seen = true;
    // Only PostQuitMessage sets wparam to 1, which marks lparam as carrying its exit code; a
    // wparam of 0 gives the code 0.
    g.quit_code = p.wparam == 0 ? 0 : static_cast<int>(p.lparam);
    // Every registered loop is asked to exit, nested ones included; quit_seen stops RunMessageLoop
    // from entering exec again.
    for (QEventLoop* loop : g.loops) loop->exit(0);
    return true;
  }
  // Counted before the liveness check, so messages dropped for a stale window still count toward
  // the limit of RunPostedMessages.
  ++g.delivered;
  // The serial taken at posting must still match; otherwise the message is dropped without being
  // delivered.
  if (!IsLive(p.window) || p.window->serial != p.serial) return true;
  if (p.message == kLayerDriverStep) {
    DialogDriverStep(p.window);
    return true;
  }
  SendMessage(p.window, p.message, p.wparam, p.lparam);
  return true;
}

bool Waker::event(QEvent* e) {
  // Clearing wake_pending before delivery lets the ScheduleWake inside DeliverOne post the wake
  // for the next message.
  if (e->type() != L().wake_type) return QObject::event(e);
  L().wake_pending = false;
  DeliverOne();
  return true;
}
}  // namespace

// --- messages ------------------------------------------------------------------

LResult SendMessage(WindowHandle w, unsigned message, WParam wparam, LParam lparam) {
  // Synchronous delivery; a window that is not live, or that has no procedure, yields 0.
  if (!IsLive(w) || !w->proc) return 0;
  CallScope scope(w);
  return w->proc(w, message, wparam, lparam);
}

bool PostMessage(WindowHandle w, unsigned message, WParam wparam, LParam lparam) {
  if (!IsLive(w)) return false;
  L().queue.push_back({w, w->serial, message, wparam, lparam, false});
  ScheduleWake();
  return true;
}

void PostQuitMessage(int exit_code) {
  L().queue.push_back({nullptr, 0, kWmQuit, 1, exit_code, true});
  ScheduleWake();
}

int RunMessageLoop(WindowHandle accelerator_window) {
  EnsureWindowSystem();
  Queue& g = L();
  SetAcceleratorWindow(accelerator_window);
  g.quit_seen = false;
  QEventLoop loop;
  g.loops.push_back(&loop);
  while (!g.quit_seen) loop.exec();
  g.loops.erase(std::remove(g.loops.begin(), g.loops.end(), &loop), g.loops.end());
  // Reset so the next loop or pump starts fresh; quit_code keeps the exit code that is returned.
  g.quit_seen = false;
  return g.quit_code;
}

bool PumpWaitingMessages() {
  EnsureWindowSystem();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Drains the queue directly and stops as soon as a quit is delivered; quit_seen is left set for
  // the caller to see.
  while (!L().quit_seen && DeliverOne()) {
  }
  return !L().quit_seen;
}

bool QuitSeen() { return L().quit_seen; }

// Nested loops registered here are exited by a quit like the main loop; PopLoop removes every copy
// of the pointer.
void PushLoop(QEventLoop* loop) { L().loops.push_back(loop); }
void PopLoop(QEventLoop* loop) {
  auto& loops = L().loops;
  loops.erase(std::remove(loops.begin(), loops.end(), loop), loops.end());
}

// Returns how many posted messages were delivered, or -1 when the limit is reached while messages
// remain. For example, with limit 5 and a message that posts itself again each time it runs, five
// are delivered and -1 is returned. The outer loop is capped at 100000 rounds.
int RunPostedMessages(int limit) {
  EnsureWindowSystem();
  Queue& g = L();
  const std::uint64_t start = g.delivered;
  auto count = [&] { return static_cast<int>(g.delivered - start); };
  for (int round = 0; round < 100000; ++round) {
    // Objects queued for deferred deletion are deleted before each round, so they are gone before
    // the messages that follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (count() < limit && DeliverOne()) {
    }
    if (count() >= limit && !g.queue.empty()) return -1;
    if (g.queue.empty()) break;
  }
  // A final pass handles events and deletions caused by the last messages delivered.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return count();
}

bool PostLayerMessage(Window* w, unsigned message) {
  if (!IsLive(w)) return false;
  L().queue.push_back({w, w->serial, message, 0, 0, false});
  ScheduleWake();
  return true;
}

bool QueueIsEmpty() { return L().queue.empty(); }

// The pointer is dropped without deleting the waker. The next ScheduleWake creates a new waker and
// registers a fresh event type for it.
void ForgetQueueWaker() {
  L().waker = nullptr;
  L().wake_pending = false;
}
LResult CallWindowProc(WindowProc procedure, WindowHandle w, unsigned message, WParam wparam,
                       LParam lparam) {
  // Calls the given procedure instead of the window's own; returns 0 if the procedure is null or
  // the window is not live.
  if (!procedure || !IsLive(w)) return 0;
  CallScope scope(w);
  return procedure(w, message, wparam, lparam);
}

}  // namespace tavlin::platform
