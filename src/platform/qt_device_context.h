// Internal to the window layer: the state of a device context and the
// surface it draws on.
#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>
#include <optional>

#include "platform/device_context.h"
#include "platform/qt_gdi.h"
#include "platform/qt_printer.h"
#include "platform/qt_window.h"

namespace tavlin::platform {

// The state behind a device context: the target it draws on, the selected pen, brush and font, the
// text and background settings, and, for a printer, the open document and page. Draw is the one
// path for painting, and Record describes each drawing to an attached recording.
class DeviceContext::Impl {
 public:
  enum class Target { kWindow, kImage, kPrinter };

  Target target = Target::kImage;
  Window* window = nullptr;
  // Compared in Surface with the window's own serial: the context draws on the window's picture
  // only while that window is live and still carries this serial; otherwise Surface gives nullptr
  // and Draw returns false.
  std::uint64_t window_serial = 0;
  QImage own_image;
  std::optional<QRegion> clip;
  // Grows by the bounds of each successful Draw, printer drawing included.
  QRect dirty;
  std::unique_ptr<PrinterTarget> printer;
  std::unique_ptr<QPainter> doc_painter;
  bool doc_open = false;
  bool page_open = false;
  int pages = 0;
  AbortProc abort;
  int dpi = 96;

  Pen* pen = StockPen(kBlackPen);
  Brush* brush = StockBrush(kWhiteBrush);
  Font* font = StockFont(kSystemFont);
  ColorRef text_color = 0;
  ColorRef bk_color = Rgb(255, 255, 255);
  int bk_mode = kOpaque;
  unsigned align = kTaLeft | kTaTop;
  Point position;
  DrawRecording* recording = nullptr;

  // A printer context has no surface here; its device comes from Device instead.
  QImage* Surface() {
    if (target == Target::kImage) return &own_image;
    if (target == Target::kWindow && IsLive(window) && window->serial == window_serial)
      return &window->surface;
    return nullptr;
  }

  QPaintDevice* Device() {
    if (target == Target::kPrinter) return printer ? printer->Device() : nullptr;
    return Surface();
  }

  // A deleted font handle is passed as nullptr and so yields the system font.
  QFont CurrentFont() { return QFontOf(IsObject(font) ? font : nullptr, dpi); }

  QFontMetrics Metrics() {
    QPaintDevice* device = Device();
    // Without a device the metrics use the toolkit's default resolution.
    return device ? QFontMetrics(CurrentFont(), device) : QFontMetrics(CurrentFont());
  }

  // Runs `draw` with a painter on the surface, clipped as the context is.
  template <class F>
  bool Draw(const QRect& bounds, F&& draw) {
    QPainter local;
    QPainter* p = nullptr;
    if (target == Target::kPrinter) {
      // Printing needs the document painter that the open document holds; before it opens or after
      // it ends, nothing is drawn.
      if (!doc_open || !doc_painter) return false;
      p = doc_painter.get();
      // The document painter lives across every draw, so save and restore keep the clip and hints
      // of one draw from reaching the next.
      p->save();
    } else {
      QImage* surface = Surface();
      // The local painter ends when it goes out of scope, after the drawing.
      if (!surface || surface->isNull() || !local.begin(surface)) return false;
      p = &local;
    }
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    if (clip) p->setClipRegion(*clip);
    draw(*p);
    if (target == Target::kPrinter) p->restore();
    dirty |= bounds;
    return true;
  }

  void Record(DrawRecord record) {
    if (!recording) return;
    record.window = target == Target::kWindow && IsLive(window) ? window : nullptr;
    const Font* f = IsObject(font) ? font : nullptr;
    // A deleted font or the system font records the application's default family.
    record.font_face = FromQt(f && !f->system ? FamilyFor(f->log) : QApplication::font().family());
    const QFont q = CurrentFont();
    record.font_height = q.pixelSize();
    record.font_weight = q.weight();
    recording->Add(std::move(record));
  }

  QPen QtPen() const {
    const Pen* p = IsObject(pen) ? pen : StockPen(kBlackPen);
    QPen q(ToQColor(p->color));
    // Widths 0 and 1 become 0, the toolkit's one-pixel cosmetic pen; a width of 3 stays 3.
    q.setWidth(p->width <= 1 ? 0 : p->width);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    switch (p->style) {
      case kPsDash:
        q.setStyle(Qt::DashLine);
        break;
      case kPsDot:
        q.setStyle(Qt::DotLine);
        break;
      case kPsDashDot:
        q.setStyle(Qt::DashDotLine);
        break;
      case kPsNull:
        q.setStyle(Qt::NoPen);
        break;
      // kPsSolid and any style not listed draw solid.
      default:
        q.setStyle(Qt::SolidLine);
        break;
    }
    return q;
  }

  // Unlike QtPen, which falls back to black, a deleted pen counts as no pen here.
  bool PenIsNull() const { return !IsObject(pen) || pen->style == kPsNull; }

  void ApplyBackground(QPainter& p) const {
    p.setBackground(ToQColor(bk_color));
    p.setBackgroundMode(bk_mode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
  }

  Rect SurfaceRect() {
    if (target == Target::kPrinter) {
      // For a printer this is the printable area from 0,0, and an empty rectangle with no printer.
      const QSize s = printer ? printer->PrintableSize() : QSize();
      return {0, 0, s.width(), s.height()};
    }
    QImage* s = Surface();
    return s ? Rect{0, 0, s->width(), s->height()} : Rect{};
  }
};

}  // namespace tavlin::platform
