// Where windows are, whether they show, take input and have the focus, and
// their timers.
#include <QApplication>
#include <QLayout>
#include <QTimer>
#include <algorithm>

#include "platform/qt_window.h"

namespace tavlin::platform {

// --- geometry ----------------------------------------------------------------

bool MoveWindow(WindowHandle w, int x, int y, int width, int height, bool repaint) {
  // A dead handle returns false. Otherwise a kSizeRestored size check always follows, even for a
  // minimized or maximized window.
  if (!IsLive(w) || !w->outer) return false;
  // Negative sizes are clamped: -5 x 40 becomes 0 x 40.
  width = std::max(0, width);
  height = std::max(0, height);
  // A top-level window is moved and resized in two steps; a child is placed by setGeometry in its
  // parent's coordinates.
  if (w->outer->isWindow()) {
    w->outer->move(x, y);
    w->outer->resize(width, height);
  } else {
    w->outer->setGeometry(x, y, width, height);
  }
  SettleLayout(w);
  if (repaint && w->kind == WindowKind::kCustom) InvalidateAll(w, true);
  SendSizeIfChanged(w, kSizeRestored);
  return true;
}

// Keeps the current outer-minus-client difference: with outer 320 x 240, client 300 x 200 and a
// request for 400 x 300, the outer becomes 420 x 340.
bool SetClientSize(WindowHandle w, int width, int height) {
  if (!IsLive(w) || !w->outer || !w->widget) return false;
  SettleLayout(w);
  // usable keeps the asked size even when the outer size below is clamped to zero.
  w->usable = QSize(width, height);
  const QSize client = w->widget->size();
  const QSize outer = w->outer->size();
  w->outer->resize(std::max(0, outer.width() + width - client.width()),
                   std::max(0, outer.height() + height - client.height()));
  SettleLayout(w);
  SendSizeIfChanged(w, kSizeRestored);
  return true;
}

Rect GetClientRect(WindowHandle w) {
  if (!IsLive(w) || !w->widget) return {};
  return {0, 0, w->widget->width(), w->widget->height()};
}

// Right and bottom are origin plus size: a top-level frame at 100,50 of 320 x 240 gives {100, 50,
// 420, 290}. A child uses its own rectangle mapped to the screen.
Rect GetWindowRect(WindowHandle w) {
  if (!IsLive(w) || !w->outer) return {};
  QRect r = w->outer->isWindow() ? w->outer->frameGeometry() : w->outer->rect();
  const QPoint origin = w->outer->isWindow() ? r.topLeft() : w->outer->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), origin.x() + r.width(), origin.y() + r.height()};
}

Point ClientToScreen(WindowHandle w, Point p) {
  if (!IsLive(w) || !w->widget) return p;
  const QPoint g = w->widget->mapToGlobal(QPoint(p.x, p.y));
  return {g.x(), g.y()};
}

Point ScreenToClient(WindowHandle w, Point p) {
  if (!IsLive(w) || !w->widget) return p;
  const QPoint c = w->widget->mapFromGlobal(QPoint(p.x, p.y));
  return {c.x(), c.y()};
}

// Returns the visibility before the call, not success. An unknown command just shows the window.
bool ShowWindow(WindowHandle w, int command) {
  if (!IsLive(w) || !w->outer) return false;
  const bool was_visible = w->outer->isVisible();
  QWidget* o = w->outer;
  switch (command) {
    case kSwHide:
      o->hide();
      break;
    case kSwMinimize:
    case kSwShowMinimized:
      o->showMinimized();
      break;
    case kSwShowMaximized:
      o->showMaximized();
      break;
    case kSwRestore:
    case kSwShowNormal:
      o->showNormal();
      break;
    default:
      o->show();
      break;
  }
  if (w->sub) MdiChildStateChanged(w);
  SettleLayout(w);
  SendSizeIfChanged(w, IsIconic(w) ? kSizeMinimized : kSizeRestored);
  return was_visible;
}

bool IsWindowVisible(WindowHandle w) { return IsLive(w) && w->outer && w->outer->isVisible(); }

bool IsIconic(WindowHandle w) {
  if (!IsLive(w) || !w->outer) return false;
  return w->outer->isMinimized();
}

bool IsZoomed(WindowHandle w) {
  if (!IsLive(w) || !w->outer) return false;
  return w->outer->isMaximized();
}

bool EnableWindow(WindowHandle w, bool enable) {
  if (!IsLive(w) || !w->outer) return false;
  // Disabled means either forced off by setEnabled(false) or held by a positive modal_disabled
  // count.
  const bool was_disabled = w->outer->testAttribute(Qt::WA_ForceDisabled) || w->modal_disabled > 0;
  w->outer->setEnabled(enable);
  // kWmEnable goes out only when the state flips, as when a disabled window is enabled and both
  // sides are true.
  if (was_disabled == enable) SendMessage(w, kWmEnable, enable ? 1 : 0, 0);
  return was_disabled;
}

bool IsWindowEnabled(WindowHandle w) {
  return IsLive(w) && w->outer && !w->outer->testAttribute(Qt::WA_ForceDisabled) &&
         w->modal_disabled == 0;
}

// The previous focus is returned even for a dead w.
WindowHandle SetFocus(WindowHandle w) {
  WindowHandle previous = GetFocus();
  if (!IsLive(w) || !w->widget) return previous;
  QWidget* top = w->widget->window();
  if (top && top->isVisible() && !top->isActiveWindow()) {
    QApplication::setActiveWindow(top);
  }
  if (w->sub && w->parent && w->parent->mdi && w->parent->mdi->active != w) {
    // Giving the focus to an MDI child does not change the active child.
  }
  QWidget* target = w->widget;
  if (w->kind == WindowKind::kComboBox && target->focusProxy()) target = target->focusProxy();
  target->setFocus(Qt::OtherFocusReason);
  return previous;
}

WindowHandle GetFocus() {
  QWidget* f = QApplication::focusWidget();
  return f ? WindowOfWidget(f, true) : nullptr;
}

// The handle also moves to the front of its parent's children, and the others keep their order:
// [a, b, c] with c brought up gives [c, a, b].
bool BringWindowToTop(WindowHandle w) {
  if (!IsLive(w) || !w->outer) return false;
  w->outer->raise();
  if (w->parent) {
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it != sib.end()) std::rotate(sib.begin(), it, it + 1);
  }
  return true;
}

bool SetForegroundWindow(WindowHandle w) {
  if (!IsLive(w) || !w->outer) return false;
  // Raises and activates the top-level window holding w, not w itself.
  QWidget* top = w->outer->window();
  top->raise();
  top->activateWindow();
  return true;
}

// --- timers --------------------------------------------------------------------

bool SetTimer(WindowHandle w, int id, int milliseconds) {
  if (!IsLive(w) || milliseconds < 0) return false;
  // A new id gets a null entry from operator[]. An existing id's timer is restarted with the new
  // interval.
  QTimer*& timer = w->timers[id];
  if (!timer) {
    timer = new QTimer;
    const std::uint64_t serial = w->serial;
    // The captured serial makes the timer send kWmTimer only while w is live with the serial it
    // had when the timer was made.
    QObject::connect(timer, &QTimer::timeout, [w, serial, id] {
      if (IsLive(w) && w->serial == serial) SendMessage(w, kWmTimer, static_cast<WParam>(id), 0);
    });
  }
  timer->start(milliseconds);
  return true;
}

bool KillTimer(WindowHandle w, int id) {
  if (!IsLive(w)) return false;
  auto it = w->timers.find(id);
  if (it == w->timers.end()) return false;
  delete it->second;
  w->timers.erase(it);
  return true;
}

}  // namespace tavlin::platform
