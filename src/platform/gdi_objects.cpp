// Drawing objects: pens, brushes and fonts made from logical fonts.
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "platform/qt_gdi.h"
#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// Addresses of every pen, brush and font made in this file that has not been deleted. IsGdiObject
// answers from this set, and DeleteOne removes an entry before freeing the object. It is a
// function-local static, so it exists before its first use.
std::unordered_set<const void*>& LiveObjects() {
  static std::unordered_set<const void*> objects;
  return objects;
}

// Records a new object as live and hands back the same pointer, so each creator can return it in
// one expression.
template <class T>
T* Remember(T* object) {
  LiveObjects().insert(object);
  return object;
}

}  // namespace

// Converts the application font's point size to pixels at `dpi`, rounding to the nearest pixel and
// never going below 1. For example, 9 pt at 96 dpi gives 9*96/72 + 0.5 = 12.5, which truncates to
// 12 px. A font already sized in pixels (point size not positive) is returned unchanged.
QFont SystemQFont(int dpi) {
  QFont font = QApplication::font();
  if (font.pointSizeF() > 0)
    font.setPixelSize(std::max(1, static_cast<int>(font.pointSizeF() * dpi / 72.0 + 0.5)));
  return font;
}

// A face name in the logical font always wins. Without one, the family bits in the high nibble
// choose a fixed family for roman, modern and swiss. Any other family falls back to the
// application font's family.
QString FamilyFor(const LogFont& log) {
  const std::string face = FaceName(log);
  if (!face.empty()) return ToQt(face);
  switch (log.pitch_and_family & 0xF0) {
    case kFfRoman:
      return QStringLiteral("Times New Roman");
    case kFfModern:
      return QStringLiteral("Courier New");
    case kFfSwiss:
      return QStringLiteral("Arial");
    default:
      return QApplication::font().family();
  }
}

namespace {

// The stock system font ignores its logical font and uses the application font. For other fonts,
// the style hint repeats the family bits, so Qt can substitute a similar font when the named
// family is missing.
QFont MakeQFont(const Font* font, int dpi) {
  if (font->system) return SystemQFont(dpi);
  const LogFont& log = font->log;
  QFont q(FamilyFor(log));
  switch (log.pitch_and_family & 0xF0) {
    case kFfRoman:
      q.setStyleHint(QFont::Serif);
      break;
    case kFfModern:
      q.setStyleHint(QFont::Monospace);
      break;
    case kFfSwiss:
      q.setStyleHint(QFont::SansSerif);
      break;
    case kFfScript:
      q.setStyleHint(QFont::Cursive);
      break;
    case kFfDecorative:
      q.setStyleHint(QFont::Decorative);
      break;
    default:
      break;
  }
  // Low two bits equal to 1 ask for fixed pitch.
  if ((log.pitch_and_family & 0x03) == 1) q.setFixedPitch(true);
  // A negative height is the em height in pixels and is used as is.
  if (log.height < 0) {
    q.setPixelSize(-log.height);
  } else if (log.height > 0) {
    // A cell height: the em that gives a cell of that height.
    q.setPixelSize(100);
    const QFontMetrics fm(q);
    const int cell = std::max(1, fm.ascent() + fm.descent());
    q.setPixelSize(std::max(1, log.height * 100 / cell));
  } else {
    // A zero height takes the system font's pixel size at this dpi.
    q.setPixelSize(SystemQFont(dpi).pixelSize());
  }
  // A weight of 0 or less means normal (400). Any other weight is clamped to 1..1000.
  q.setWeight(
      static_cast<QFont::Weight>(log.weight <= 0 ? 400 : std::clamp<int>(log.weight, 1, 1000)));
  q.setItalic(log.italic != 0);
  q.setUnderline(log.underline != 0);
  q.setStrikeOut(log.strike_out != 0);
  // The width is taken as a percentage of the average character width, measured after size and
  // weight are set, because both change that width. A width of 5 against a natural width of 10
  // gives stretch 50, kept within 1..4000.
  if (log.width > 0) {
    const QFontMetrics fm(q);
    const int natural = std::max(1, fm.averageCharWidth());
    q.setStretch(std::clamp(100 * log.width / natural, 1, 4000));
  }
  q.setStyleStrategy(QFont::PreferDefault);
  return q;
}

}  // namespace

// The built QFont is cached on the Font and keyed only on dpi. It is rebuilt when the dpi differs
// from the last build. A null font gives the system font.
QFont QFontOf(const Font* font, int dpi) {
  if (!font) return SystemQFont(dpi);
  if (font->made_for_dpi != dpi) {
    font->made = MakeQFont(font, dpi);
    font->made_for_dpi = dpi;
  }
  return font->made;
}

// Stock objects stay in the set for good, because DeleteOne refuses them.
bool IsGdiObject(const void* object) { return LiveObjects().count(object) != 0; }

// --- logical fonts ---------------------------------------------------------------

LogFont LogFontFromBytes(std::span<const std::uint8_t, kLogFontSize> bytes) {
  // Copies kLogFontSize bytes straight into the struct, so the bytes must follow the struct's own
  // memory layout.
  LogFont font;
  std::memcpy(&font, bytes.data(), kLogFontSize);
  return font;
}

void LogFontToBytes(const LogFont& font, std::span<std::uint8_t, kLogFontSize> bytes) {
  std::memcpy(bytes.data(), &font, kLogFontSize);
}

void SetFaceName(LogFont* font, std::string_view face) {
  // Clearing the whole field first keeps the name NUL-terminated and leaves no bytes from a longer
  // old name. Names that do not fit in the field minus one byte are cut.
  std::memset(font->face_name, 0, sizeof font->face_name);
  std::memcpy(font->face_name, face.data(), std::min(face.size(), sizeof font->face_name - 1));
}

std::string FaceName(const LogFont& font) {
  // Reads up to the first NUL. A name that fills the whole field with no NUL is still returned in
  // full.
  const auto* end = static_cast<const char*>(std::memchr(font.face_name, 0, sizeof font.face_name));
  return std::string(font.face_name,
                     end ? static_cast<std::size_t>(end - font.face_name) : sizeof font.face_name);
}

// --- drawing objects ---------------------------------------------------------------

Pen* CreatePen(int style, int width, ColorRef color) {
  auto* pen = new Pen;
  pen->style = style;
  // A width below 1 becomes 1. The color keeps only its low 24 bits.
  pen->width = std::max(1, width);
  pen->color = color & 0xFFFFFF;
  return Remember(pen);
}

Brush* CreateSolidBrush(ColorRef color) {
  auto* brush = new Brush;
  brush->color = color & 0xFFFFFF;
  return Remember(brush);
}

Font* CreateFontIndirect(const LogFont& log) {
  // The int16 minimum height is refused with null.
  if (log.height == std::numeric_limits<std::int16_t>::min()) return nullptr;
  auto* font = new Font;
  font->log = log;
  return Remember(font);
}

// One pen per kind is made on first request and shared by all callers. It is marked stock, so
// DeleteObject refuses it. Any value other than the white or null pen gets the black slot.
Pen* StockPen(int which) {
  static Pen* white = nullptr;
  static Pen* black = nullptr;
  static Pen* none = nullptr;
  Pen** slot = which == kWhitePen ? &white : which == kNullPen ? &none : &black;
  if (!*slot) {
    *slot = Remember(new Pen);
    (*slot)->stock = true;
    (*slot)->color = which == kWhitePen ? Rgb(255, 255, 255) : 0;
    if (which == kNullPen) (*slot)->style = kPsNull;
  }
  return *slot;
}

Brush* StockBrush(int which) {
  static Brush* brushes[6] = {};
  // Values out of range clamp to slot 0 or 5. Slots with no case of their own get color 0.
  const int i = std::clamp(which, 0, 5);
  if (!brushes[i]) {
    auto* b = Remember(new Brush);
    b->stock = true;
    switch (i) {
      case kWhiteBrush:
        b->color = Rgb(255, 255, 255);
        break;
      case kLtGrayBrush:
        b->color = Rgb(192, 192, 192);
        break;
      case kGrayBrush:
        b->color = Rgb(128, 128, 128);
        break;
      case kHollowBrush:
        b->hollow = true;
        break;
      default:
        b->color = 0;
        break;
    }
    brushes[i] = b;
  }
  return brushes[i];
}

Font* StockFont(int which) {
  static Font* system = nullptr;
  static Font* fixed = nullptr;
  // Only the fixed font has its own slot; every other value shares the system font.
  Font** slot = which == kAnsiFixedFont ? &fixed : &system;
  if (!*slot) {
    auto* f = Remember(new Font);
    f->stock = true;
    if (which == kAnsiFixedFont) {
      SetFaceName(&f->log, "Courier New");
      f->log.pitch_and_family = kFfModern | 1;
    } else {
      f->system = true;
    }
    *slot = f;
  }
  return *slot;
}

template <class T>
bool DeleteOne(T* object) {
  // Unknown objects and stock objects are refused with false. The entry is erased before delete,
  // so the freed address is no longer counted as live.
  if (!IsObject(object) || object->stock) return false;
  LiveObjects().erase(object);
  delete object;
  return true;
}

bool DeleteObject(Pen* pen) { return DeleteOne(pen); }
bool DeleteObject(Brush* brush) { return DeleteOne(brush); }
bool DeleteObject(Font* font) { return DeleteOne(font); }

bool GetLogFont(const Font* font, LogFont* out) {
  if (!IsObject(font) || !out) return false;
  *out = font->log;
  // The system font's face name is filled from the application font's family, so callers see the
  // family that is actually used.
  if (font->system) SetFaceName(out, FromQt(QApplication::font().family()));
  return true;
}

}  // namespace tavlin::platform
