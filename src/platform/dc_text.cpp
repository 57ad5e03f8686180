// Text on a device context: output, layout in a rectangle, measurement.
#include <QApplication>
#include <QFontInfo>
#include <algorithm>
#include <vector>

#include "platform/qt_device_context.h"

namespace tavlin::platform {

// Draws and measures text on a DeviceContext using the metrics of its current font, and logs each
// drawing as a DrawRecord. TextOut places one run at a point according to the alignment flags and
// can advance the current position. DrawText wraps the text through WrapLines and lays the lines
// out in a rectangle; it can instead only measure them with kDtCalcRect, or trim them to whole
// characters. GetTextExtent and GetTextMetrics report sizes from the same metrics, and GetTextFace
// reports the family name.
bool DeviceContext::TextOut(int x, int y, std::string_view text) {
  Impl& d = *impl_;
  const QFontMetrics fm = d.Metrics();
  const QString q = ToQt(text);
  const int width = fm.horizontalAdvance(q);
  // With kTaUpdateCp the given point is ignored and the stored current position is used.
  if (d.align & kTaUpdateCp) {
    x = d.position.x;
    y = d.position.y;
  }
  int left = x;
  // The point is horizontally the left edge, centre or right edge of the run; for a width of 40 at
  // x=100, left becomes 100, 80 or 60.
  if ((d.align & kTaCenter) == kTaCenter) {
    left = x - width / 2;
  } else if (d.align & kTaRight) {
    left = x - width;
  }
  int baseline = y + fm.ascent();
  // The point is vertically the top, baseline or bottom of the cell; with ascent 12, descent 3 and
  // y=50, the baseline lands at 62, 50 or 47.
  if ((d.align & kTaBaseline) == kTaBaseline) {
    baseline = y;
  } else if (d.align & kTaBottom) {
    baseline = y - fm.descent();
  }
  const QRect cell(left, baseline - fm.ascent(), width, fm.ascent() + fm.descent());
  // The current position moves to the run's left edge when right-aligned and to its right edge
  // otherwise; y is left unchanged.
  if (d.align & kTaUpdateCp) d.position.x = (d.align & kTaRight) ? left : left + width;
  const QFont font = d.CurrentFont();
  d.Draw(cell, [&](QPainter& p) {
    if (d.bk_mode == kOpaque) p.fillRect(cell, ToQColor(d.bk_color));
    p.setFont(font);
    p.setPen(ToQColor(d.text_color));
    p.drawText(QPoint(left, baseline), q);
  });
  DrawRecord r;
  r.kind = DrawRecord::Kind::kText;
  r.rect = FromQRect(cell);
  // The record keeps the requested point, while rect holds the cell actually covered.
  r.from = {x, y};
  r.text = std::string(text);
  r.format = d.align;
  r.color = d.text_color;
  r.opaque = d.bk_mode == kOpaque;
  r.background = d.bk_color;
  d.Record(std::move(r));
  return true;
}

namespace {

QStringList WrapLines(const QString& text, unsigned format, int width, const QFontMetrics& fm) {
  QString body = text;
  // Carriage returns are removed, so CRLF breaks lines just as LF does.
  body.remove('\r');
  if (format & kDtExpandTabs) {
    QString expanded;
    for (QChar c : body) {
      if (c == '\t') {
        // Pads with 1 to 8 spaces up to the next multiple of 8 columns since the last newline:
        // "ab\tc" puts "c" at column 8 after six spaces.
        do {
          expanded += ' ';
        } while (expanded.size() - expanded.lastIndexOf('\n') - 1 < 1 ||
                 (expanded.size() - expanded.lastIndexOf('\n') - 1) % 8 != 0);
      } else {
        expanded += c;
      }
    }
    body = expanded;
  }
  if (format & kDtSingleLine) {
    // In single-line mode newlines become spaces and nothing is wrapped.
    body.replace('\n', ' ');
    return {body};
  }
  QStringList lines;
  for (const QString& paragraph : body.split('\n')) {
    // A paragraph that fits, or any paragraph when kDtWordBreak is off, is kept whole even if it
    // is wider than the box.
    if (!(format & kDtWordBreak) || fm.horizontalAdvance(paragraph) <= width) {
      lines << paragraph;
      continue;
    }
    QString line;
    const QStringList words = paragraph.split(' ');
    for (const QString& word : words) {
      const QString candidate = line.isEmpty() ? word : line + ' ' + word;
      // A word wider than the box goes on its own line unbroken; splitting on single spaces turns
      // runs of spaces into empty words.
      if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
        lines << line;
        line = word;
      } else {
        line = candidate;
      }
    }
    lines << line;
  }
  return lines;
}

}  // namespace

// Returns the height of the laid-out text plus any offset from vertical centring or bottom
// alignment, or 0 for a null rect.
int DeviceContext::DrawText(std::string_view text, Rect* rect, unsigned format) {
  if (!rect) return 0;
  Impl& d = *impl_;
  const QFontMetrics fm = d.Metrics();
  const QStringList lines = WrapLines(ToQt(text), format, rect->width(), fm);
  const int leading = std::max(0, fm.leading());
  const int line_height =
      fm.ascent() + fm.descent() + ((format & kDtExternalLeading) ? leading : 0);
  const int total = line_height * static_cast<int>(lines.size());
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));

  int top = rect->top;
  if (format & kDtSingleLine) {
    if (format & kDtVCenter) {
      top = rect->top + (rect->height() - line_height) / 2;
    } else if (format & kDtBottom) {
      top = rect->bottom - line_height;
    }
  }
  if (format & kDtCalcRect) {
    // With word break on a multi-line layout the box only grows to the widest line; otherwise its
    // width becomes exactly the widest line. The text is measured only, and nothing is drawn or
    // recorded.
    if ((format & kDtWordBreak) && !(format & kDtSingleLine)) {
      rect->right = std::max(rect->right, rect->left + widest);
    } else {
      rect->right = rect->left + widest;
    }
    rect->bottom = rect->top + total;
    return total;
  }
  const QRect box = ToQRect(*rect);
  const QFont font = d.CurrentFont();
  // Where each line goes; with kDtWholeChars, only its whole characters
  // inside the box, and only lines wholly inside it.
  struct Placed {
    QString text;
    int x = 0;
    int y = 0;
    int width = 0;
  };
  const bool whole = (format & kDtWholeChars) != 0;
  std::vector<Placed> placed;
  for (int i = 0; i < lines.size(); ++i) {
    Placed line{lines[i], rect->left, top + i * line_height, fm.horizontalAdvance(lines[i])};
    if (format & kDtCenter) {
      line.x = rect->left + (rect->width() - line.width) / 2;
    } else if (format & kDtRight) {
      line.x = rect->right - line.width;
    }
    if (whole) {
      // In whole-character mode, lines not wholly inside the box are skipped. Leading characters
      // are dropped until the line starts at or past the left edge, and trailing ones until it
      // ends by the right edge, stepping over surrogate pairs as one character.
      if (line.y < rect->top || line.y + line_height > rect->bottom) continue;
      int from = 0;
      while (from < line.text.size() && line.x + fm.horizontalAdvance(line.text.left(from)) < rect->left) {
        ++from;
        if (from < line.text.size() && line.text[from].isLowSurrogate()) ++from;
      }
      int to = line.text.size();
      while (to > from && line.x + fm.horizontalAdvance(line.text.left(to)) > rect->right) {
        --to;
        if (to > from && line.text[to].isLowSurrogate()) --to;
      }
      line.x += fm.horizontalAdvance(line.text.left(from));
      line.text = line.text.mid(from, to - from);
      line.width = fm.horizontalAdvance(line.text);
      if (line.text.isEmpty()) continue;
    }
    placed.push_back(line);
  }
  Point first{rect->left, top};
  if (!placed.empty()) first = {placed.front().x, placed.front().y};
  QRect drawn;
  for (const Placed& line : placed) drawn |= QRect(line.x, line.y, line.width, line_height);
  // Trimmed text already lies inside the box, so clipping is used only when neither kDtWholeChars
  // nor kDtNoClip is set.
  const bool clip = !(format & kDtNoClip) && !whole;
  if (clip) drawn &= box;
  d.Draw(drawn, [&](QPainter& p) {
    if (clip) p.setClipRect(box, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(ToQColor(d.text_color));
    for (const Placed& line : placed) {
      if (d.bk_mode == kOpaque) p.fillRect(QRect(line.x, line.y, line.width, line_height), ToQColor(d.bk_color));
      p.drawText(QPoint(line.x, line.y + fm.ascent()), line.text);
    }
  });
  DrawRecord r;
  r.kind = DrawRecord::Kind::kText;
  r.rect = *rect;
  r.from = first;
  r.text = std::string(text);
  // In whole-character mode the record holds the trimmed lines and the area actually drawn, or an
  // empty rect at the top-left corner when nothing was drawn.
  if (whole) {
    QStringList shown;
    for (const Placed& line : placed) shown << line.text;
    r.text = shown.join('\n').toStdString();
    r.rect = drawn.isEmpty() ? Rect{rect->left, rect->top, rect->left, rect->top} : FromQRect(drawn);
  }
  r.format = format;
  r.color = d.text_color;
  r.opaque = d.bk_mode == kOpaque;
  r.background = d.bk_color;
  d.Record(std::move(r));
  return (top - rect->top) + total;
}

Size DeviceContext::GetTextExtent(std::string_view text) const {
  const QFontMetrics fm = impl_->Metrics();
  // The height is ascent plus descent, without leading.
  return {fm.horizontalAdvance(ToQt(text)), fm.ascent() + fm.descent()};
}

bool DeviceContext::GetTextMetrics(TextMetrics* m) const {
  if (!m) return false;
  Impl& d = *impl_;
  const QFont font = d.CurrentFont();
  const QFontMetrics fm = d.Metrics();
  *m = TextMetrics{};
  m->ascent = fm.ascent();
  m->descent = fm.descent();
  m->height = m->ascent + m->descent;
  // Internal leading is the cell height minus the font's pixel size, and pixelSize is at least 1
  // here: a height of 16 with a pixel size of 13 gives 3.
  m->internal_leading = std::max(0, m->height - std::max(1, font.pixelSize()));
  m->external_leading = std::max(0, fm.leading());
  m->ave_char_width = fm.averageCharWidth();
  m->max_char_width = fm.maxWidth();
  m->weight = font.weight();
  m->italic = font.italic() ? 1 : 0;
  m->underlined = font.underline() ? 1 : 0;
  m->struck_out = font.strikeOut() ? 1 : 0;
  const Font* f = IsObject(d.font) ? d.font : nullptr;
  // System fonts, and contexts with no valid font object, report 0 for the character set.
  m->char_set = f && !f->system ? f->log.char_set : 0;
  std::uint8_t family =
      f && !f->system ? static_cast<std::uint8_t>(f->log.pitch_and_family & 0xF0) : 0;
  // The family nibble comes from the logical font; when that is missing or zero it is kFfModern
  // for a fixed-pitch face and kFfSwiss otherwise. The low bit is set for variable pitch, and 0x06
  // is always added.
  if (family == 0) family = QFontInfo(font).fixedPitch() ? kFfModern : kFfSwiss;
  const bool fixed = QFontInfo(font).fixedPitch();
  m->pitch_and_family = static_cast<std::uint8_t>(family | (fixed ? 0 : 1) | 0x06);
  return true;
}

std::string DeviceContext::GetTextFace() const {
  const Font* f = IsObject(impl_->font) ? impl_->font : nullptr;
  // A non-system font gives the family FamilyFor chooses for its logical font; otherwise the
  // application font's family is returned.
  if (f && !f->system) return FromQt(FamilyFor(f->log));
  return FromQt(QApplication::font().family());
}

}  // namespace tavlin::platform
