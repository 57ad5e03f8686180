// Painting: update regions, paint and window device contexts, scrolling a
// window's picture, and scroll bars.
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/device_context.h"
#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// Maps a bar kind to the stored scroll state and its Qt scroll bar. kSbCtl is accepted only for
// scroll-bar controls and always uses their vscroll state. *qbar can stay null, and an unknown bar
// returns null.
ScrollInfo* InfoOf(Window* w, int bar, QScrollBar** qbar) {
  *qbar = nullptr;
  switch (bar) {
    case kSbCtl:
      if (w->kind != WindowKind::kScrollBar) return nullptr;
      *qbar = qobject_cast<QScrollBar*>(w->widget.data());
      return &w->vscroll;
    case kSbHorz:
      *qbar = w->hbar;
      return &w->hscroll;
    case kSbVert:
      *qbar = w->vbar;
      return &w->vscroll;
    default:
      return nullptr;
  }
}

}  // namespace

// Resizes the backing image to the widget, at least 1x1, and keeps the old picture at the top
// left. Custom windows always get a white RGB32 surface at the screen DPI. Other windows are
// resized only if they already have a surface, and get a transparent one that keeps its old DPI.
void FitSurface(Window* w) {
  if (!w->widget) return;
  const QSize size = w->widget->size().expandedTo(QSize(1, 1));
  if (w->kind == WindowKind::kCustom) {
    if (w->surface.size() == size) return;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Inches per metre is 1/0.0254, rounded; at 96 dpi this gives 96/0.0254 = 3779.53, and adding
    // 0.5 and truncating gives 3780.
    const int dpm = static_cast<int>(ScreenDpi() / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    if (!w->surface.isNull()) {
      QPainter p(&image);
      p.drawImage(0, 0, w->surface);
    }
    w->surface = image;
  } else if (!w->surface.isNull() && w->surface.size() != size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(w->surface.dotsPerMeterX());
    image.setDotsPerMeterY(w->surface.dotsPerMeterY());
    QPainter p(&image);
    p.drawImage(0, 0, w->surface);
    p.end();
    w->surface = image;
  }
}

void InvalidateAll(Window* w, bool erase) {
  if (!w->widget) return;
  // The whole client area replaces whatever region was pending.
  w->update = QRegion(w->widget->rect());
  if (erase) w->erase = true;
  w->widget->update();
}

void PaintPending(Window* w) {
  if (!IsLive(w) || w->update.isEmpty()) return;
  // Only custom and dialog windows are sent kWmPaint; for others the pending region is just
  // discarded.
  if (w->kind != WindowKind::kCustom && w->kind != WindowKind::kDialog) {
    w->update = QRegion();
    return;
  }
  // The region stays pending while the window is hidden, so it is painted once the window is
  // shown.
  if (!w->widget || !w->widget->isVisible()) return;
  w->began_paint = false;
  SendMessage(w, kWmPaint, 0, 0);
  // Checked again because the procedure may have destroyed the window; began_paint is set only by
  // BeginPaint.
  if (IsLive(w) && !w->began_paint) {
    // A procedure that does not paint must not be asked again and again.
    w->update = QRegion();
    w->erase = false;
  }
}

DeviceContext* BeginPaint(WindowHandle w, PaintInfo* info) {
  if (!IsLive(w) || !info) return nullptr;
  w->began_paint = true;
  // The pending region becomes the clip and is cleared before painting, so invalidations made
  // while painting form a new region.
  const QRegion clip = w->update;
  const bool erase = w->erase;
  w->update = QRegion();
  w->erase = false;
  DeviceContext* dc = NewSurfaceDC(w, &clip);
  info->dc = dc;
  info->paint_rect = FromQRect(clip.boundingRect());
  info->erase = false;
  // An erase handler that returns 0 has not erased; info->erase then tells the painter to clear
  // the background itself.
  if (erase && dc && SendMessage(w, kWmEraseBkgnd, reinterpret_cast<WParam>(dc), 0) == 0) {
    info->erase = true;
  }
  return dc;
}

void EndPaint(WindowHandle, PaintInfo* info) {
  // Nulling dc makes a second EndPaint on the same info do nothing.
  if (!info || !info->dc) return;
  DeleteSurfaceDC(info->dc);
  info->dc = nullptr;
}

DeviceContext* GetDC(WindowHandle w) {
  if (!IsLive(w)) return nullptr;
  return NewSurfaceDC(w, nullptr);
}

int ReleaseDC(WindowHandle, DeviceContext* dc) {
  if (!dc) return 0;
  DeleteSurfaceDC(dc);
  // Returns 1 once a device context has been deleted, and 0 for a null one.
  return 1;
}

void InvalidateRect(WindowHandle w, const Rect* rect, bool erase) {
  if (!IsLive(w) || !w->widget) return;
  const QRect client = w->widget->rect();
  // A null rect means the whole client area; a given rect is clipped to it and ignored if nothing
  // is left.
  const QRect r = rect ? ToQRect(*rect) & client : client;
  if (r.isEmpty()) return;
  // Only custom and dialog windows keep an update region; others are only asked to repaint through
  // Qt.
  if (w->kind == WindowKind::kCustom || w->kind == WindowKind::kDialog) {
    w->update += r;
    if (erase) w->erase = true;
  }
  w->widget->update(r);
}

void ValidateRect(WindowHandle w, const Rect* rect) {
  if (!IsLive(w) || !w->widget) return;
  if (rect) {
    w->update -= ToQRect(*rect);
  } else {
    w->update = QRegion();
  }
  // When nothing is left to paint, the pending erase request is dropped as well.
  if (w->update.isEmpty()) w->erase = false;
}

bool GetUpdateRect(WindowHandle w, Rect* rect) {
  if (!IsLive(w)) return false;
  // The bounding rectangle of the pending region; the return value tells whether anything is
  // pending.
  if (rect) *rect = FromQRect(w->update.boundingRect());
  return !w->update.isEmpty();
}

void UpdateWindow(WindowHandle w) {
  if (!IsLive(w)) return;
  PaintPending(w);
}

void ScrollWindow(WindowHandle w, int dx, int dy, const Rect* scroll, const Rect* clip) {
  // Only custom windows that already have a surface can scroll their picture.
  if (!IsLive(w) || w->kind != WindowKind::kCustom || !w->widget || w->surface.isNull()) return;
  const QRect client = w->widget->rect();
  const QRect area = scroll ? ToQRect(*scroll) & client : client;
  const QRect limit = clip ? ToQRect(*clip) & client : area;
  const QRect src = area & limit;
  if (src.isEmpty() || (dx == 0 && dy == 0)) return;
  const QImage part = w->surface.copy(src);
  {
    QPainter p(&w->surface);
    p.setClipRect(src);
    // The copy is drawn shifted by (dx, dy), clipped to src, so no pixels leak outside the
    // scrolled area.
    p.drawImage(src.topLeft() + QPoint(dx, dy), part);
  }
  // For a 100x100 client scrolled by dy = -10, moved covers rows 0 to 89, and the uncovered rows
  // 90 to 99 are invalidated with erase.
  const QRegion moved = QRegion(src.translated(dx, dy) & src);
  const QRegion pending = w->update & QRegion(src);
  w->update -= pending;
  // Pending invalid parts move with the picture so that they are still repainted in their new
  // place.
  w->update += pending.translated(dx, dy) & QRegion(src);
  const QRegion uncovered = QRegion(src) - moved;
  if (!uncovered.isEmpty()) {
    w->update += uncovered;
    w->erase = true;
  }
  // Only a whole-window scroll, with no scroll rect, moves children that have an outer widget and
  // are not sub; a partial scroll leaves them in place.
  if (!scroll) {
    for (Window* c : w->children) {
      if (c->outer && !c->sub) c->outer->move(c->outer->pos() + QPoint(dx, dy));
    }
  }
  w->widget->update(src);
}

int SetScrollPos(WindowHandle w, int bar, int position, bool) {
  if (!IsLive(w)) return 0;
  QScrollBar* qbar = nullptr;
  ScrollInfo* info = InfoOf(w, bar, &qbar);
  if (!info) return 0;
  const int previous = info->position;
  // The range may be given with minimum above maximum, so the clamp orders the two bounds; the
  // redraw flag is ignored.
  info->position = std::clamp(position, std::min(info->minimum, info->maximum),
                              std::max(info->minimum, info->maximum));
  if (qbar) {
    // Signals are blocked so that setting the value does not report a change back as user
    // scrolling.
    const QSignalBlocker block(qbar);
    qbar->setValue(info->position);
  }
  return previous;
}

int GetScrollPos(WindowHandle w, int bar) {
  if (!IsLive(w)) return 0;
  QScrollBar* qbar = nullptr;
  ScrollInfo* info = InfoOf(w, bar, &qbar);
  return info ? info->position : 0;
}

void SetScrollRange(WindowHandle w, int bar, int minimum, int maximum, bool) {
  if (!IsLive(w)) return;
  QScrollBar* qbar = nullptr;
  ScrollInfo* info = InfoOf(w, bar, &qbar);
  if (!info) return;
  // The bounds are stored as given; only the Qt bar receives them in order.
  info->minimum = minimum;
  info->maximum = maximum;
  info->position =
      std::clamp(info->position, std::min(minimum, maximum), std::max(minimum, maximum));
  if (qbar) {
    const QSignalBlocker block(qbar);
    qbar->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
    qbar->setValue(info->position);
    // A window's own scroll bar with nothing to scroll is hidden.
    if (bar != kSbCtl) qbar->setVisible(minimum != maximum);
  }
}

void GetScrollRange(WindowHandle w, int bar, int* minimum, int* maximum) {
  // A dead window or an unknown bar reports 0 to 0; null output pointers are skipped.
  int lo = 0;
  int hi = 0;
  if (IsLive(w)) {
    QScrollBar* qbar = nullptr;
    if (ScrollInfo* info = InfoOf(w, bar, &qbar)) {
      lo = info->minimum;
      hi = info->maximum;
    }
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

}  // namespace tavlin::platform
