// Drawing: a device context with a selected pen, brush and font, the way the
// program's painting code expects it.
//
//  - Colours are colour values (red + 256 * green + 65536 * blue).
//  - Rectangle(l, t, r, b) outlines with the pen and fills with the brush;
//    the right and bottom edges are exclusive, so the outline runs from l to
//    r - 1 and t to b - 1. FillRect and InvertRect cover l..r-1, t..b-1.
//  - LineTo draws from the current position up to, not including, the end
//    point, and makes the end point the current position.
//  - A fresh device context has a black 1-pixel pen, a white brush, black
//    text on an opaque white background, left/top text alignment and the
//    system font (the toolkit's default application font).
//  - Text is drawn as given: "&" is no mnemonic here. DrawText clips to its
//    rectangle unless kDtNoClip.
//  - Fonts are made from logical font records (os/log_font.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/geometry.h"
#include "os/log_font.h"
#include "os/types.h"

namespace tavlin::platform {

static_assert(std::endian::native == std::endian::little);

inline constexpr std::size_t kLogFontSize = sizeof(LogFont);
LogFont LogFontFromBytes(std::span<const std::uint8_t, kLogFontSize> bytes);
void LogFontToBytes(const LogFont& font, std::span<std::uint8_t, kLogFontSize> bytes);
void SetFaceName(LogFont* font, std::string_view face);
std::string FaceName(const LogFont& font);

// Families (high bits of pitch_and_family).
inline constexpr std::uint8_t kFfDontCare = 0x00;
inline constexpr std::uint8_t kFfRoman = 0x10;
inline constexpr std::uint8_t kFfSwiss = 0x20;
inline constexpr std::uint8_t kFfModern = 0x30;
inline constexpr std::uint8_t kFfScript = 0x40;
inline constexpr std::uint8_t kFfDecorative = 0x50;

struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
  int weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underlined = 0;
  std::uint8_t struck_out = 0;
  std::uint8_t char_set = 0;
  // Bit 0 set for a variable-pitch font; bits 1 and 2 vector and scalable
  // font; the family in the high bits.
  std::uint8_t pitch_and_family = 0;
};

// Pen styles.
inline constexpr int kPsSolid = 0;
inline constexpr int kPsDash = 1;
inline constexpr int kPsDot = 2;
inline constexpr int kPsDashDot = 3;
inline constexpr int kPsNull = 5;
// Stock objects.
inline constexpr int kWhiteBrush = 0;
inline constexpr int kLtGrayBrush = 1;
inline constexpr int kGrayBrush = 2;
inline constexpr int kBlackBrush = 4;
inline constexpr int kHollowBrush = 5;
inline constexpr int kWhitePen = 6;
inline constexpr int kBlackPen = 7;
inline constexpr int kNullPen = 8;
inline constexpr int kSystemFont = 13;
inline constexpr int kAnsiFixedFont = 11;
inline constexpr int kAnsiVarFont = 12;

Pen* CreatePen(int style, int width, ColorRef color);
Brush* CreateSolidBrush(ColorRef color);
// nullptr when no font can be made of it.
Font* CreateFontIndirect(const LogFont& font);
Pen* StockPen(int which);
Brush* StockBrush(int which);
Font* StockFont(int which);
// Deleting a stock object or an unknown handle does nothing and gives false.
bool DeleteObject(Pen* pen);
bool DeleteObject(Brush* brush);
bool DeleteObject(Font* font);
// The logical font a font was made from.
bool GetLogFont(const Font* font, LogFont* out);

// Background modes, text alignment, DrawText formats.
inline constexpr int kTransparent = 1;
inline constexpr int kOpaque = 2;
inline constexpr unsigned kTaLeft = 0;
inline constexpr unsigned kTaRight = 2;
inline constexpr unsigned kTaCenter = 6;
inline constexpr unsigned kTaTop = 0;
inline constexpr unsigned kTaBottom = 8;
inline constexpr unsigned kTaBaseline = 24;
inline constexpr unsigned kTaUpdateCp = 1;
inline constexpr unsigned kDtTop = 0x0000;
inline constexpr unsigned kDtLeft = 0x0000;
inline constexpr unsigned kDtCenter = 0x0001;
inline constexpr unsigned kDtRight = 0x0002;
inline constexpr unsigned kDtVCenter = 0x0004;
inline constexpr unsigned kDtBottom = 0x0008;
inline constexpr unsigned kDtWordBreak = 0x0010;
inline constexpr unsigned kDtSingleLine = 0x0020;
inline constexpr unsigned kDtExpandTabs = 0x0040;
inline constexpr unsigned kDtNoClip = 0x0100;
inline constexpr unsigned kDtExternalLeading = 0x0200;
inline constexpr unsigned kDtCalcRect = 0x0400;
inline constexpr unsigned kDtNoPrefix = 0x0800;
// Our own: instead of clipping glyphs at the rectangle, draw only the whole
// characters and whole lines that lie inside it (nothing half drawn, and on
// a PDF nothing cut away stays in the text). The recording then keeps the
// text drawn, its lines joined by "\n", and the box it covers.
inline constexpr unsigned kDtWholeChars = 0x10000;

// Device capabilities.
inline constexpr int kHorzSize = 4;
// millimetres
inline constexpr int kVertSize = 6;
inline constexpr int kHorzRes = 8;
// pixels
inline constexpr int kVertRes = 10;
inline constexpr int kBitsPixel = 12;
inline constexpr int kTechnology = 2;
inline constexpr int kRasterCaps = 38;
inline constexpr int kLogPixelsX = 88;
inline constexpr int kLogPixelsY = 90;
inline constexpr int kDtRasDisplay = 1;
inline constexpr int kDtRasPrinter = 2;
inline constexpr int kRcBanding = 0x0002;

// Printing escapes by number, for reference: SETABORTPROC 9, STARTDOC 10,
// NEXTBAND 3, ENDDOC 11, ABORTDOC 2, GETPHYSPAGESIZE 12, GETPRINTINGOFFSET 13.
inline constexpr int kSpError = -1;
inline constexpr int kSpAppAbort = -2;
inline constexpr int kSpUserAbort = -3;
using AbortProc = std::function<int(DeviceContext* dc, int code)>;

// One drawing operation, as a recording keeps it.
struct DrawRecord {
  enum class Kind { kText, kRectangle, kFillRect, kInvertRect, kLine, kIcon };
  Kind kind = Kind::kText;
  WindowHandle window = nullptr;  // the window drawn on, nullptr for other surfaces
  Rect rect;            // text: the box of the text drawn; shapes: the rectangle (exclusive)
  Point from;           // line: start point; TextOut: the reference point
  Point to;             // line: end point (not drawn)
  std::string text;     // text, or the icon's name
  unsigned format = 0;  // DrawText format, or the text alignment of TextOut
  ColorRef color = 0;   // text colour; pen colour of lines and rectangles; brush colour of FillRect
  ColorRef fill = 0;    // brush colour of a rectangle
  bool hollow = false;  // rectangle drawn with the hollow brush
  bool no_pen = false;  // rectangle drawn with the null pen
  int pen_style = kPsSolid;
  bool opaque = false;  // text drawn on an opaque background
  ColorRef background = 0;
  std::string font_face;
  int font_height = 0;  // the pixel height of the font's em
  int font_weight = 0;
};

class DrawRecording;

class DeviceContext {
 public:
  class Impl;
  explicit DeviceContext(std::unique_ptr<Impl> impl);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // Selecting returns the object selected before, nullptr for a bad handle
  // (and selects nothing).
  Pen* SelectPen(Pen* pen);
  Brush* SelectBrush(Brush* brush);
  Font* SelectFont(Font* font);
  Pen* CurrentPen() const;
  Brush* CurrentBrush() const;
  Font* CurrentFont() const;

  ColorRef SetTextColor(ColorRef color);
  ColorRef GetTextColor() const;
  ColorRef SetBkColor(ColorRef color);
  ColorRef GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  unsigned SetTextAlign(unsigned align);
  unsigned GetTextAlign() const;

  bool TextOut(int x, int y, std::string_view text);
  // Returns the height of the text drawn (with kDtCalcRect: measured, and
  // `rect` gets the right and bottom edges of the text).
  int DrawText(std::string_view text, Rect* rect, unsigned format);
  Size GetTextExtent(std::string_view text) const;
  bool GetTextMetrics(TextMetrics* metrics) const;
  std::string GetTextFace() const;

  bool Rectangle(int left, int top, int right, int bottom);
  bool FillRect(const Rect& rect, Brush* brush);
  bool InvertRect(const Rect& rect);
  Point MoveTo(int x, int y);
  bool LineTo(int x, int y);
  Point GetCurrentPosition() const;
  bool DrawIcon(int x, int y, std::string_view icon_name);

  int GetDeviceCaps(int index) const;
  // The clip box: the part of the surface drawing reaches.
  Rect GetClipBox() const;

  // Printer escapes (a screen context answers kSpError).
  int SetAbortProc(AbortProc procedure);
  // > 0 when the document started.
  int StartDoc(std::string_view document_name);
  // Gives the next band: the whole printable page, then an empty band that
  // ends the page. Calls the abort procedure before each page; when it
  // answers 0 the job is aborted and kSpAppAbort returned.
  int NextBand(Rect* band);
  int EndDoc();
  int AbortDoc();
  Size GetPhysPageSize() const;
  Point GetPrintingOffset() const;

  // Keeps every drawing operation in `recording` too (nullptr: stop).
  void SetRecording(DrawRecording* recording);

  Impl* impl() { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// A context drawing on a picture of its own (white at first).
std::unique_ptr<DeviceContext> CreateImageDC(int width, int height, int dpi = 96);
// The picture of an image context.
Image ImageOf(DeviceContext* dc);

// Test hook: while a recording is alive (and installed), every device
// context handed out by the layer keeps its drawing operations in it.
class DrawRecording {
 public:
  explicit DrawRecording(bool install = true);
  ~DrawRecording();
  DrawRecording(const DrawRecording&) = delete;
  DrawRecording& operator=(const DrawRecording&) = delete;

  const std::vector<DrawRecord>& records() const { return records_; }
  void Clear() { records_.clear(); }
  void Add(DrawRecord record) { records_.push_back(std::move(record)); }
  // The records of one kind, or with this text.
  std::vector<DrawRecord> OfKind(DrawRecord::Kind kind) const;
  std::vector<DrawRecord> WithText(std::string_view text) const;

 private:
  bool installed_;
  DrawRecording* previous_ = nullptr;
  std::vector<DrawRecord> records_;
};

// The recording new device contexts join, nullptr when none.
DrawRecording* ActiveDrawRecording();

}  // namespace tavlin::platform
