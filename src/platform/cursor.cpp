// Mouse capture and cursors.
#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <map>
#include <memory>

#include "platform/qt_window.h"

namespace tavlin::platform {

// Keeps one Cursor object per id in a process-wide map. Each is made on first request from a
// standard toolkit shape, or replaced by a picture drawn from text rows, and the current one is
// shown as the application's override cursor. SetCursor and GetCursor track the current handle in
// g_current and treat null as the arrow. A handle stays valid until RegisterCursor replaces the
// entry for its id. Mouse capture is a window pointer plus that window's serial, so a destroyed or
// reused window reads as having no capture; the real pointer grab happens only on platforms that
// have a pointer.
class Cursor {
 public:
  Cursor(int cursor_id, QCursor shape) : id(cursor_id), qt(std::move(shape)) {}
  int id;
  QCursor qt;
};

namespace {

std::map<int, std::unique_ptr<Cursor>>& Cursors() {
  static std::map<int, std::unique_ptr<Cursor>> cursors;
  return cursors;
}

CursorHandle g_current = nullptr;
int g_show_count = 0;
Window* g_capture = nullptr;
// The captured window's serial at the time of capture; GetCapture compares against it to reject a
// reused window.
std::uint64_t g_capture_serial = 0;

// The program's own cursors have a built-in likeness until their images
// are registered: 2000 moves an event, 2001 creates or stretches one.
constexpr int kMoveCursorId = 2000;
constexpr int kStretchCursorId = 2001;

// For null or the arrow, every override cursor is popped so the widgets' own cursors show again.
// Otherwise the top override is changed, or one is pushed if the stack is empty, so this code
// never stacks more than one.
void Apply(CursorHandle cursor) {
  EnsureWindowSystem();
  if (!cursor || cursor->id == kIdcArrow) {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    return;
  }
  if (QGuiApplication::overrideCursor()) {
    QGuiApplication::changeOverrideCursor(cursor->qt);
  } else {
    QGuiApplication::setOverrideCursor(cursor->qt);
  }
}

// The headless platform has no pointer to grab; capture is then the
// layer's own bookkeeping alone.
bool PointerGrabbing() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

}  // namespace

// Returns the cached object for id, including an image registered for it. An id the switch does
// not know returns null and caches nothing.
CursorHandle LoadCursor(int id) {
  auto& cursors = Cursors();
  auto it = cursors.find(id);
  if (it != cursors.end()) return it->second.get();
  Qt::CursorShape shape;
  switch (id) {
    case kIdcArrow:
      shape = Qt::ArrowCursor;
      break;
    case kIdcIBeam:
      shape = Qt::IBeamCursor;
      break;
    case kIdcWait:
      shape = Qt::WaitCursor;
      break;
    case kIdcCross:
      shape = Qt::CrossCursor;
      break;
    case kMoveCursorId:
      shape = Qt::SizeAllCursor;
      break;
    case kStretchCursorId:
      shape = Qt::SizeHorCursor;
      break;
    default:
      return nullptr;
  }
  auto cursor = std::make_unique<Cursor>(id, QCursor(shape));
  CursorHandle handle = cursor.get();
  cursors.emplace(id, std::move(cursor));
  return handle;
}

// Each string is one row of pixels: 'X' is black, 'o' is white, and any other character is
// transparent. Every row must be as wide as the first; a mismatch returns false before the map is
// touched. The hot spot is given in pixels from the top-left corner.
bool RegisterCursor(int id, const std::vector<std::string>& rows, Point hot_spot) {
  if (rows.empty() || rows.front().empty()) return false;
  EnsureWindowSystem();
  const int width = static_cast<int>(rows.front().size());
  QImage image(width, static_cast<int>(rows.size()), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < image.height(); ++y) {
    const std::string& row = rows[static_cast<std::size_t>(y)];
    if (static_cast<int>(row.size()) != width) return false;
    for (int x = 0; x < width; ++x) {
      const char c = row[static_cast<std::size_t>(x)];
      if (c == 'X') image.setPixelColor(x, y, Qt::black);
      if (c == 'o') image.setPixelColor(x, y, Qt::white);
    }
  }
  auto& slot = Cursors()[id];
  // If this id is the current cursor, g_current is moved to the new object and shown again,
  // because assigning the slot deletes the old object.
  const bool current = g_current && slot && g_current == slot.get();
  slot = std::make_unique<Cursor>(id, QCursor(QPixmap::fromImage(image), hot_spot.x, hot_spot.y));
  if (current) {
    g_current = slot.get();
    Apply(g_current);
  }
  return true;
}

CursorHandle SetCursor(CursorHandle cursor) {
  CursorHandle previous = GetCursor();
  // Null selects the arrow; the handle returned is what GetCursor gave before the change.
  g_current = cursor ? cursor : LoadCursor(kIdcArrow);
  Apply(g_current);
  return previous;
}

CursorHandle GetCursor() { return g_current ? g_current : LoadCursor(kIdcArrow); }

int CursorId(CursorHandle cursor) { return cursor ? cursor->id : 0; }

int ShowCursor(bool show) {
  // Only a count, kept from going below zero.
  g_show_count = show ? g_show_count + 1 : std::max(0, g_show_count - 1);
  return g_show_count;
}

// Shows the wait cursor for the object's lifetime and then restores the cursor that was current
// before it.
ScopedHourglass::ScopedHourglass() : previous_(SetCursor(LoadCursor(kIdcWait))) {}
ScopedHourglass::~ScopedHourglass() { SetCursor(previous_); }

WindowHandle SetCapture(WindowHandle w) {
  WindowHandle previous = GetCapture();
  // A dead target, or one without a widget, leaves the capture unchanged and returns its current
  // holder.
  if (!IsLive(w) || !w->widget) return previous;
  if (PointerGrabbing()) {
    if (previous && previous != w && previous->widget) previous->widget->releaseMouse();
    w->widget->grabMouse();
  }
  g_capture = w;
  g_capture_serial = w->serial;
  // The window that held the capture hears that it lost it.
  if (previous && previous != w) SendMessage(previous, kWmCaptureChanged, 0, WindowParam(w));
  return previous;
}

void ReleaseCapture() {
  // The grab is released before the record is cleared; no capture-changed message is sent.
  if (WindowHandle w = GetCapture(); w && w->widget && PointerGrabbing()) w->widget->releaseMouse();
  g_capture = nullptr;
}

WindowHandle GetCapture() {
  // A stale capture, whose window is dead or has been reused, is cleared here and read as none.
  if (g_capture && IsLive(g_capture) && g_capture->serial == g_capture_serial) return g_capture;
  g_capture = nullptr;
  return nullptr;
}

}  // namespace tavlin::platform
