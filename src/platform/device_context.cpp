// The device context over the toolkit's painter: shapes, capabilities,
// printer escapes, making contexts, and the recording test hook.
#include "platform/device_context.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>

#include "platform/qt_device_context.h"

namespace tavlin::platform {
namespace {

// The recording that contexts made from now on join. Each installed DrawRecording puts itself here
// and keeps the one it replaced in previous_, so nested recordings form a stack.
DrawRecording* g_recording = nullptr;

// Gives -1, 0 or 1 by the sign of v, e.g. Sign(-7) = -1. The line walk uses it as the step per
// pixel on each axis.
int Sign(int v) { return (v > 0) - (v < 0); }

// On and off runs of the styled pens, in pixels.
std::vector<int> PatternOf(int style) {
  // Runs alternate on, off, on, off from the first pixel and then repeat, so kPsDashDot gives 6
  // drawn, 2 skipped, 1 drawn, 2 skipped. Solid, null and any unknown style give an empty pattern,
  // which the caller reads as a continuous line.
  switch (style) {
    case kPsDot:
      return {1, 1};
    case kPsDash:
      return {6, 2};
    case kPsDashDot:
      return {6, 2, 1, 2};
    default:
      return {};
  }
}

// Draws the pixels from `from` up to, not including, `to`: a one-pixel
// line exactly, styled pens with their pattern (the gaps in the background
// colour when it is opaque).
void DrawLineExclusive(QPainter& p, Point from, Point to, const Pen& pen, bool opaque,
                       ColorRef background) {
  const QColor color = ToQColor(pen.color);
  const int dx = to.x - from.x;
  const int dy = to.y - from.y;
  const std::vector<int> pattern = PatternOf(pen.style);
  // Wider pens go through the toolkit's stroker instead of the pixel walk. The half-pixel offsets
  // put the stroke on pixel centres, and the runs are passed unscaled because the toolkit measures
  // dash patterns in pen widths.
  if (pen.width > 1) {
    // A wide styled pen keeps its pattern, each run as long as the pen is
    // wide (a wide dotted line that came out solid read as a border).
    QPen wide(color, pen.width, Qt::SolidLine, Qt::FlatCap);
    if (!pattern.empty()) {
      QList<qreal> dashes;
      for (int run : pattern) dashes << run;
      wide.setDashPattern(dashes);
    }
    p.setPen(wide);
    p.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
    return;
  }
  // A solid one-pixel horizontal or vertical line is one filled rectangle. For (3, 8) to (3, 2),
  // dy = -6, so y0 = 3 and h = 6, covering rows 3 to 8 and leaving out the end row 2. For (2, 5)
  // to (10, 5), x0 = 2 and w = 8, covering columns 2 to 9.
  if (pattern.empty() && (dx == 0 || dy == 0)) {
    const int x0 = dx < 0 ? to.x + 1 : from.x;
    const int y0 = dy < 0 ? to.y + 1 : from.y;
    const int w = dx == 0 ? 1 : std::abs(dx);
    const int h = dy == 0 ? 1 : std::abs(dy);
    p.fillRect(QRect(x0, y0, w, h), color);
    return;
  }
  // Bresenham, leaving out the last point.
  std::vector<QPoint> on;
  std::vector<QPoint> off;
  // steps is the length along the longer axis, so the loop plots exactly that many points starting
  // at `from` and stops before reaching `to`.
  const int steps = std::max(std::abs(dx), std::abs(dy));
  int x = from.x;
  int y = from.y;
  const int sx = Sign(dx);
  const int sy = Sign(dy);
  const int ax = std::abs(dx);
  const int ay = std::abs(dy);
  // err starts at half the longer axis, positive when x leads and negative when y leads. Each pass
  // then moves along every axis whose test passes, which is the usual all-octant Bresenham update.
  int err = (ax > ay ? ax : -ay) / 2;
  std::size_t run = 0;
  // left counts the pixels still to go in the current run. Even-numbered runs are drawn and odd
  // ones are gaps, so kPsDot ({1, 1}) alternates drawn, gap, drawn.
  int left = pattern.empty() ? 0 : pattern[0];
  for (int i = 0; i < steps; ++i) {
    const bool draw = pattern.empty() || run % 2 == 0;
    (draw ? on : off).emplace_back(x, y);
    if (!pattern.empty() && --left == 0) {
      run = (run + 1) % pattern.size();
      left = pattern[run];
    }
    const int e2 = err;
    if (e2 > -ax) {
      err -= ay;
      x += sx;
    }
    if (e2 < ay) {
      err += ax;
      y += sy;
    }
  }
  // Width 0 is the toolkit's cosmetic one-pixel pen. Gap points are painted in the background
  // colour only in opaque mode; in transparent mode they keep what was under them.
  p.setPen(QPen(color, 0));
  if (!on.empty()) p.drawPoints(on.data(), static_cast<int>(on.size()));
  if (opaque && !off.empty()) {
    p.setPen(QPen(ToQColor(background), 0));
    p.drawPoints(off.data(), static_cast<int>(off.size()));
  }
}

}  // namespace

// Takes ownership of the state. Every member function dereferences impl_ without a check, so it
// must not be null.
DeviceContext::DeviceContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DeviceContext::~DeviceContext() {
  // A context destroyed while a document is open aborts the job: the printer target is told to
  // abort and the document painter is ended.
  if (impl_->doc_open) AbortDoc();
}

Pen* DeviceContext::SelectPen(Pen* pen) {
  // IsObject rejects handles that are not live objects, a deleted font among them, and the
  // selection then stays as it was. Otherwise std::exchange stores the new object and hands back
  // the previous one.
  if (!IsObject(pen)) return nullptr;
  return std::exchange(impl_->pen, pen);
}

Brush* DeviceContext::SelectBrush(Brush* brush) {
  if (!IsObject(brush)) return nullptr;
  return std::exchange(impl_->brush, brush);
}

Font* DeviceContext::SelectFont(Font* font) {
  if (!IsObject(font)) return nullptr;
  return std::exchange(impl_->font, font);
}

Pen* DeviceContext::CurrentPen() const { return impl_->pen; }
Brush* DeviceContext::CurrentBrush() const { return impl_->brush; }
Font* DeviceContext::CurrentFont() const { return impl_->font; }

ColorRef DeviceContext::SetTextColor(ColorRef color) {
  // Only the low 24 bits (red, green and blue) are kept, so any high byte given is dropped and
  // GetTextColor never returns it.
  return std::exchange(impl_->text_color, color & 0xFFFFFF);
}
ColorRef DeviceContext::GetTextColor() const { return impl_->text_color; }
ColorRef DeviceContext::SetBkColor(ColorRef color) {
  return std::exchange(impl_->bk_color, color & 0xFFFFFF);
}
ColorRef DeviceContext::GetBkColor() const { return impl_->bk_color; }

int DeviceContext::SetBkMode(int mode) {
  // Any mode other than the two known ones gives 0 and leaves the mode unchanged.
  if (mode != kOpaque && mode != kTransparent) return 0;
  return std::exchange(impl_->bk_mode, mode);
}

int DeviceContext::GetBkMode() const { return impl_->bk_mode; }
// The alignment is stored as given, with no check of its bits.
unsigned DeviceContext::SetTextAlign(unsigned align) { return std::exchange(impl_->align, align); }
unsigned DeviceContext::GetTextAlign() const { return impl_->align; }

bool DeviceContext::Rectangle(int left, int top, int right, int bottom) {
  Impl& d = *impl_;
  // Corners given in any order are sorted first, so both the drawing and the recorded rect are
  // normalised.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // A brush that is not a live object falls back to the stock white brush. With no pen object, the
  // outline counts as one pixel wide.
  const Brush* brush = IsObject(d.brush) ? d.brush : StockBrush(kWhiteBrush);
  const bool no_pen = d.PenIsNull();
  const QPen pen = d.QtPen();
  const int pen_width = IsObject(d.pen) ? d.pen->width : 1;
  // Nothing is painted unless the rectangle is at least 1 by 1, but the record below is still
  // made.
  if (right - left >= 1 && bottom - top >= 1) {
    const QRect outer(left, top, right - left, bottom - top);
    d.Draw(outer, [&](QPainter& p) {
      if (!brush->hollow) {
        // With a pen, the fill is inset one pixel on every side: (10, 10, 20, 16) fills columns 11
        // to 18 and rows 11 to 14, leaving columns 10 and 19 and rows 10 and 15 to the outline.
        // Without a pen, the fill spans right - left - 1 by bottom - top - 1 pixels from the
        // corner.
        const QRect inside = no_pen ? QRect(left, top, right - left - 1, bottom - top - 1)
                                    : QRect(left + 1, top + 1, right - left - 2, bottom - top - 2);
        if (inside.isValid()) p.fillRect(inside, ToQColor(brush->color));
      }
      if (!no_pen) {
        d.ApplyBackground(p);
        QPen thin = pen;
        thin.setWidth(0);
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        // A wide pen is drawn as nested one-pixel outlines, each one pixel further in. Width 3 on
        // (0, 0, 10, 10) draws QRects of width 9, 7 and 5 starting at 0, 1 and 2, stopping early
        // once a side would go negative. The outline is drawn after the fill, so it wins where
        // they overlap.
        for (int k = 0; k < pen_width; ++k) {
          const int w = right - left - 1 - 2 * k;
          const int h = bottom - top - 1 - 2 * k;
          if (w < 0 || h < 0) break;
          p.drawRect(QRect(left + k, top + k, w, h));
        }
      }
    });
  }
  DrawRecord r;
  r.kind = DrawRecord::Kind::kRectangle;
  r.rect = {left, top, right, bottom};
  // A missing pen records colour 0 and a solid style.
  r.color = IsObject(d.pen) ? d.pen->color : 0;
  r.fill = brush->color;
  r.hollow = brush->hollow;
  r.no_pen = no_pen;
  r.pen_style = IsObject(d.pen) ? d.pen->style : kPsSolid;
  d.Record(std::move(r));
  return true;
}

bool DeviceContext::FillRect(const Rect& rect, Brush* brush) {
  // A brush that is not a live object fails without drawing or recording anything.
  if (!IsObject(brush)) return false;
  Impl& d = *impl_;
  // A hollow brush or an empty rect paints nothing but is still recorded.
  if (!brush->hollow && !rect.IsEmpty()) {
    const QRect r = ToQRect(rect);
    d.Draw(r, [&](QPainter& p) { p.fillRect(r, ToQColor(brush->color)); });
  }
  DrawRecord r;
  r.kind = DrawRecord::Kind::kFillRect;
  r.rect = rect;
  r.color = brush->color;
  r.fill = brush->color;
  r.hollow = brush->hollow;
  d.Record(std::move(r));
  return true;
}

bool DeviceContext::InvertRect(const Rect& rect) {
  Impl& d = *impl_;
  // XOR with white turns each channel c into 255 - c, so (10, 200, 30) becomes (245, 55, 225) and
  // a second call restores it. Printer contexts are left unpainted, but the call is still
  // recorded.
  if (!rect.IsEmpty() && d.target != Impl::Target::kPrinter) {
    const QRect r = ToQRect(rect);
    d.Draw(r, [&](QPainter& p) {
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(r, Qt::white);
    });
  }
  DrawRecord r;
  r.kind = DrawRecord::Kind::kInvertRect;
  r.rect = rect;
  d.Record(std::move(r));
  return true;
}

// Only moves the current position and returns the old one; nothing is drawn or recorded.
Point DeviceContext::MoveTo(int x, int y) { return std::exchange(impl_->position, Point{x, y}); }

bool DeviceContext::LineTo(int x, int y) {
  Impl& d = *impl_;
  const Point from = d.position;
  // The position is updated first, so it moves even for a zero-length line, which then returns
  // without drawing or recording.
  d.position = {x, y};
  if (from == d.position) return true;
  if (!d.PenIsNull()) {
    const Pen* pen = d.pen;
    // The area handed to Draw is the line's box, widened by the pen width on every side.
    const QRect bounds = QRect(QPoint(from.x, from.y), QPoint(x, y))
                             .normalized()
                             .adjusted(-pen->width, -pen->width, pen->width, pen->width);
    d.Draw(bounds, [&](QPainter& p) {
      DrawLineExclusive(p, from, {x, y}, *pen, d.bk_mode == kOpaque, d.bk_color);
    });
  }
  DrawRecord r;
  r.kind = DrawRecord::Kind::kLine;
  r.from = from;
  r.to = {x, y};
  // The recorded rect is the box of both end points taken inclusively, e.g. (300, 70) to (0, 70)
  // gives {0, 70, 300, 70}.
  r.rect = {std::min(from.x, x), std::min(from.y, y), std::max(from.x, x), std::max(from.y, y)};
  r.color = IsObject(d.pen) ? d.pen->color : 0;
  r.pen_style = IsObject(d.pen) ? d.pen->style : kPsSolid;
  d.Record(std::move(r));
  return true;
}

Point DeviceContext::GetCurrentPosition() const { return impl_->position; }

bool DeviceContext::DrawIcon(int x, int y, std::string_view icon_name) {
  Impl& d = *impl_;
  const QImage icon = IconImage(icon_name);
  // Both the drawn area and the recorded rect take the icon image's own size at (x, y).
  d.Draw(QRect(QPoint(x, y), icon.size()), [&](QPainter& p) { p.drawImage(x, y, icon); });
  DrawRecord r;
  r.kind = DrawRecord::Kind::kIcon;
  r.rect = {x, y, x + icon.width(), y + icon.height()};
  r.from = {x, y};
  r.text = std::string(icon_name);
  d.Record(std::move(r));
  return true;
}

int DeviceContext::GetDeviceCaps(int index) const {
  Impl& d = *impl_;
  // A printer answers from its surface rect; any other context, image contexts included, answers
  // from the screen metrics. Sizes are in millimetres, computed as pixels * 254 / (10 * dpi), so
  // 800 pixels at 100 dpi give 203 after integer division.
  const bool printer = d.target == Impl::Target::kPrinter;
  const Rect area = d.SurfaceRect();
  switch (index) {
    case kLogPixelsX:
    case kLogPixelsY:
      return d.dpi;
    case kTechnology:
      return printer ? kDtRasPrinter : kDtRasDisplay;
    case kHorzRes:
      return printer ? area.width() : GetSystemMetrics(kSmCxScreen);
    case kVertRes:
      return printer ? area.height() : GetSystemMetrics(kSmCyScreen);
    case kHorzSize:
      return (printer ? area.width() : GetSystemMetrics(kSmCxScreen)) * 254 / (10 * d.dpi);
    case kVertSize:
      return (printer ? area.height() : GetSystemMetrics(kSmCyScreen)) * 254 / (10 * d.dpi);
    case kBitsPixel:
      return 24;
    case kRasterCaps:
      // Only printers report banding; unknown indexes fall through to 0.
      return printer ? kRcBanding : 0;
    default:
      return 0;
  }
}

Rect DeviceContext::GetClipBox() const {
  Impl& d = *impl_;
  const Rect area = d.SurfaceRect();
  // With no clip region, the whole surface is the box; otherwise the box is the region's bounding
  // rect cut to the surface.
  if (!d.clip) return area;
  return FromQRect(d.clip->boundingRect() & ToQRect(area));
}

int DeviceContext::SetAbortProc(AbortProc procedure) {
  // Only printer contexts take an abort procedure. It replaces any procedure set before, and
  // NextBand asks it before each page.
  if (impl_->target != Impl::Target::kPrinter) return kSpError;
  impl_->abort = std::move(procedure);
  return 1;
}

int DeviceContext::StartDoc(std::string_view document_name) {
  Impl& d = *impl_;
  // A second StartDoc while a document is open is refused, as is one on a context without a
  // printer target.
  if (d.target != Impl::Target::kPrinter || !d.printer || d.doc_open) return kSpError;
  d.doc_painter = std::make_unique<QPainter>();
  // The painter is made before Begin, which starts the printer on it. On a refusal the painter is
  // dropped again, so doc_painter is set only while doc_open is true.
  if (!d.printer->Begin(d.doc_painter.get(), ToQt(document_name))) {
    d.doc_painter.reset();
    return kSpError;
  }
  d.doc_open = true;
  // The page count restarts here. NextBand uses it to tell the first page, already started by
  // Begin, from later pages that need NewPage.
  d.page_open = false;
  d.pages = 0;
  return 1;
}

int DeviceContext::NextBand(Rect* band) {
  Impl& d = *impl_;
  if (!band || !d.doc_open) return kSpError;
  // Bands alternate: a call while a page is open closes it with an empty band, and the next call
  // opens a page with the printable rect. Two pages therefore take four calls: page, empty, page,
  // empty.
  if (d.page_open) {
    // The page is complete.
    *band = Rect{};
    d.page_open = false;
    return 1;
  }
  // The abort procedure is asked once per page, before the page opens; an answer of 0 aborts the
  // whole job.
  if (d.abort && d.abort(this, 0) == 0) {
    AbortDoc();
    return kSpAppAbort;
  }
  // The procedure is handed this context and may end or abort the document itself, so doc_open is
  // checked again.
  if (!d.doc_open) return kSpAppAbort;
  // Only pages after the first ask the printer for a new page. A failure there leaves page_open
  // false and the page count unchanged.
  if (d.pages > 0 && !d.printer->NewPage()) return kSpError;
  ++d.pages;
  d.page_open = true;
  const QSize size = d.printer->PrintableSize();
  *band = Rect{0, 0, size.width(), size.height()};
  return 1;
}

int DeviceContext::EndDoc() {
  Impl& d = *impl_;
  if (!d.doc_open) return kSpError;
  // The painter is ended before the printer's End. Both the painter and doc_open are then reset,
  // so another StartDoc can follow.
  d.doc_painter->end();
  d.printer->End();
  d.doc_painter.reset();
  d.doc_open = false;
  return 1;
}

int DeviceContext::AbortDoc() {
  Impl& d = *impl_;
  if (!d.doc_open) return kSpError;
  // The printer is told first; the painter is ended only if it is still active.
  d.printer->Abort();
  if (d.doc_painter->isActive()) d.doc_painter->end();
  d.doc_painter.reset();
  d.doc_open = false;
  return 1;
}

Size DeviceContext::GetPhysPageSize() const {
  // A context that is not a printer, or has no printer target, answers an empty size;
  // GetPrintingOffset below does the same with the origin.
  if (impl_->target != Impl::Target::kPrinter || !impl_->printer) return {};
  const QSize s = impl_->printer->PaperSize();
  return {s.width(), s.height()};
}

Point DeviceContext::GetPrintingOffset() const {
  if (impl_->target != Impl::Target::kPrinter || !impl_->printer) return {};
  const QPoint p = impl_->printer->PrintableOffset();
  return {p.x(), p.y()};
}

// This changes only this context; contexts made later still join ActiveDrawRecording().
void DeviceContext::SetRecording(DrawRecording* recording) { impl_->recording = recording; }

// --- making contexts ---------------------------------------------------------------------

int ScreenDpi() {
  EnsureWindowSystem();
  QScreen* screen = QGuiApplication::primaryScreen();
  // The logical dpi is rounded to the nearest whole number, so 95.6 becomes 96. When there is no
  // screen, or the rounded value is not positive, 96 is used.
  const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
  return dpi > 0 ? dpi : 96;
}

DeviceContext* NewSurfaceDC(Window* w, const QRegion* clip) {
  // A destroyed window, or one without a widget, gives no context. Custom windows always have
  // their surface refitted; other windows only when the surface is missing or no longer matches
  // the widget's size.
  if (!IsLive(w) || !w->widget) return nullptr;
  if (w->kind == WindowKind::kCustom) {
    FitSurface(w);
  } else if (w->surface.isNull() || w->surface.size() != w->widget->size()) {
    if (w->surface.isNull()) {
      // A new surface is at least 1 by 1 and fully transparent. It is tagged with the screen dpi
      // in dots per metre: 96 / 0.0254 = 3779.5, rounded to 3780.
      QImage image(w->widget->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      const int dpm = static_cast<int>(ScreenDpi() / 0.0254 + 0.5);
      image.setDotsPerMeterX(dpm);
      image.setDotsPerMeterY(dpm);
      w->surface = image;
    } else {
      FitSurface(w);
    }
    if (w->control) WatchControlPainting(w);
  }
  auto impl = std::make_unique<DeviceContext::Impl>();
  impl->target = DeviceContext::Impl::Target::kWindow;
  impl->window = w;
  // The window's serial is kept so DeleteSurfaceDC can tell whether the same window still stands
  // behind the pointer.
  impl->window_serial = w->serial;
  impl->dpi = ScreenDpi();
  if (clip) impl->clip = *clip;
  impl->recording = ActiveDrawRecording();
  // The caller owns this raw context and gives it back through DeleteSurfaceDC.
  return new DeviceContext(std::move(impl));
}

void DeleteSurfaceDC(DeviceContext* dc) {
  if (!dc) return;
  DeviceContext::Impl* d = dc->impl();
  // The dirty region is passed to update() only when the window is alive, is still the one the
  // context was made for, and has a widget; otherwise the context is just deleted.
  if (IsLive(d->window) && d->window->serial == d->window_serial && d->window->widget &&
      !d->dirty.isEmpty()) {
    d->window->widget->update(d->dirty);
  }
  delete dc;
}

std::unique_ptr<DeviceContext> CreateImageDC(int width, int height, int dpi) {
  EnsureWindowSystem();
  auto impl = std::make_unique<DeviceContext::Impl>();
  impl->target = DeviceContext::Impl::Target::kImage;
  impl->dpi = dpi > 0 ? dpi : 96;
  // Sizes below 1 become 1, and a dpi of 0 or less becomes 96. The picture is opaque RGB32 filled
  // white, with the dpi stored in dots per metre as for window surfaces.
  impl->own_image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  impl->own_image.fill(Qt::white);
  const int dpm = static_cast<int>(impl->dpi / 0.0254 + 0.5);
  impl->own_image.setDotsPerMeterX(dpm);
  impl->own_image.setDotsPerMeterY(dpm);
  impl->recording = ActiveDrawRecording();
  return std::make_unique<DeviceContext>(std::move(impl));
}

std::unique_ptr<DeviceContext> MakePrinterDC(std::unique_ptr<PrinterTarget> target) {
  if (!target) return nullptr;
  auto impl = std::make_unique<DeviceContext::Impl>();
  impl->target = DeviceContext::Impl::Target::kPrinter;
  // The dpi is read before the target is moved into impl, after which `target` is empty.
  impl->dpi = target->Dpi();
  impl->printer = std::move(target);
  impl->recording = ActiveDrawRecording();
  return std::make_unique<DeviceContext>(std::move(impl));
}

Image ImageOf(DeviceContext* dc) {
  Image out;
  // A null context, or one with no surface image, gives an empty Image.
  if (!dc) return out;
  QImage* surface = dc->impl()->Surface();
  if (!surface || surface->isNull()) return out;
  const QImage image = surface->convertToFormat(QImage::Format_RGB32);
  out.width = image.width();
  out.height = image.height();
  out.dpi = static_cast<std::uint32_t>(dc->impl()->dpi);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  // Pixels are stored row by row at index y * width + x, each packed with Rgb; the RGB32
  // conversion has already dropped any alpha.
  for (int y = 0; y < out.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < out.width; ++x) {
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                 static_cast<std::size_t>(x)] = Rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
  }
  return out;
}

// --- recording -------------------------------------------------------------------------

DrawRecording::DrawRecording(bool install) : installed_(install) {
  // An installed recording becomes the active one and remembers the recording it displaced.
  if (installed_) previous_ = std::exchange(g_recording, this);
}

DrawRecording::~DrawRecording() {
  // The previous recording is restored only while this one is still the active one. A recording
  // made with install false never touches the global.
  if (installed_ && g_recording == this) g_recording = previous_;
}

std::vector<DrawRecord> DrawRecording::OfKind(DrawRecord::Kind kind) const {
  std::vector<DrawRecord> out;
  // Matching records are copied out in the order they were drawn; WithText below does the same by
  // text.
  for (const DrawRecord& r : records_) {
    if (r.kind == kind) out.push_back(r);
  }
  return out;
}

std::vector<DrawRecord> DrawRecording::WithText(std::string_view text) const {
  std::vector<DrawRecord> out;
  for (const DrawRecord& r : records_) {
    if (r.text == text) out.push_back(r);
  }
  return out;
}

DrawRecording* ActiveDrawRecording() { return g_recording; }

}  // namespace tavlin::platform
