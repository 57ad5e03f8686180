#include "platform/device_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/common_dialogs.h"
#include "platform/printer.h"
#include "platform/test_hooks.h"
#include "platform/window.h"

namespace tavlin::platform {
namespace {

// Black is the default pen's colour and white is the colour a fresh image context starts with, so
// most pixel checks compare against one of them.
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlack = Rgb(0, 0, 0);

// A Swiss Arial logical font of the given height, with every other field left at LogFont's
// default.
LogFont ArialOf(int height) {
  LogFont f;
  f.height = static_cast<std::int16_t>(height);
  f.pitch_and_family = kFfSwiss;
  SetFaceName(&f, "Arial");
  return f;
}

TEST(ColorTest, ValuesAreRedPlus256GreenPlus65536Blue) {
  // 1 + 512 + 196608 = 197121: red sits in the low byte and blue in the third.
  EXPECT_EQ(Rgb(1, 2, 3), 1u + 256u * 2u + 65536u * 3u);
  EXPECT_EQ(RedOf(Rgb(10, 20, 30)), 10);
  EXPECT_EQ(GreenOf(Rgb(10, 20, 30)), 20);
  EXPECT_EQ(BlueOf(Rgb(10, 20, 30)), 30);
  auto dc = CreateImageDC(4, 4);
  Brush* brush = CreateSolidBrush(Rgb(200, 100, 50));
  dc->FillRect({0, 0, 4, 4}, brush);
  DeleteObject(brush);
  // Reading the same packed value back from the image shows that FillRect and ImageOf agree on
  // channel order.
  EXPECT_EQ(ImageOf(dc.get()).Pixel(2, 2), Rgb(200, 100, 50));
}

TEST(LogFontTest, FiftyBytesRoundTrip) {
  std::array<std::uint8_t, kLogFontSize> bytes{};
  bytes[0] = 0xF3;  // height -13
  bytes[1] = 0xFF;
  bytes[8] = 0xBC;  // weight 700
  bytes[9] = 0x02;
  bytes[10] = 1;     // italic
  bytes[17] = 0x20;  // swiss
  std::memcpy(&bytes[18], "Arial", 5);
  const LogFont f = LogFontFromBytes(bytes);
  EXPECT_EQ(f.height, -13);
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.italic, 1);
  EXPECT_EQ(f.pitch_and_family, kFfSwiss);
  EXPECT_EQ(FaceName(f), "Arial");
  std::array<std::uint8_t, kLogFontSize> back{};
  LogFontToBytes(f, back);
  // The round trip must give back every byte, the zero bytes included.
  EXPECT_EQ(back, bytes);
  LogFont g;
  SetFaceName(&g, std::string(40, 'x'));
  EXPECT_EQ(FaceName(g).size(), 31u);  // always terminated
}

TEST(DeviceContextTest, RectangleOutlinesWithThePenAndFillsInsideRightAndBottomExclusive) {
  auto dc = CreateImageDC(40, 40);
  Pen* red = CreatePen(kPsSolid, 1, Rgb(255, 0, 0));
  Brush* green = CreateSolidBrush(Rgb(0, 255, 0));
  Pen* old_pen = dc->SelectPen(red);
  Brush* old_brush = dc->SelectBrush(green);
  // A fresh context starts with the stock black pen and white brush, and selecting hands them
  // back.
  ASSERT_EQ(old_pen, StockPen(kBlackPen));
  ASSERT_EQ(old_brush, StockBrush(kWhiteBrush));
  dc->Rectangle(10, 10, 20, 16);
  const Image img = ImageOf(dc.get());
  // The outline lies on columns 10 and 19 and rows 10 and 15. Column 20 and row 16 lie outside
  // because right and bottom are exclusive, and the fill covers columns 11 to 18 and rows 11 to
  // 14.
  EXPECT_EQ(img.Pixel(10, 10), Rgb(255, 0, 0));
  EXPECT_EQ(img.Pixel(19, 10), Rgb(255, 0, 0));
  EXPECT_EQ(img.Pixel(19, 15), Rgb(255, 0, 0));
  EXPECT_EQ(img.Pixel(10, 15), Rgb(255, 0, 0));
  EXPECT_EQ(img.Pixel(20, 10), kWhite);
  EXPECT_EQ(img.Pixel(10, 16), kWhite);
  EXPECT_EQ(img.Pixel(11, 11), Rgb(0, 255, 0));
  EXPECT_EQ(img.Pixel(18, 14), Rgb(0, 255, 0));
  dc->SelectPen(old_pen);
  dc->SelectBrush(old_brush);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(green));
  // Deleting the same pen a second time fails, as it does for any unknown handle.
  EXPECT_FALSE(DeleteObject(red));
}

TEST(DeviceContextTest, HollowBrushLeavesTheInsideAndFillRectCoversExactly) {
  auto dc = CreateImageDC(30, 30);
  Brush* blue = CreateSolidBrush(Rgb(0, 0, 255));
  dc->FillRect({0, 0, 30, 30}, blue);
  dc->SelectBrush(StockBrush(kHollowBrush));
  // The hollow brush leaves the blue inside, while the default black pen still draws the outline.
  dc->Rectangle(5, 5, 15, 15);
  Brush* white = StockBrush(kWhiteBrush);
  // {20, 20, 25, 22} covers columns 20 to 24 and rows 20 and 21, which the checks below probe from
  // both sides.
  dc->FillRect({20, 20, 25, 22}, white);
  const Image img = ImageOf(dc.get());
  EXPECT_EQ(img.Pixel(5, 5), kBlack);
  EXPECT_EQ(img.Pixel(10, 10), Rgb(0, 0, 255));
  EXPECT_EQ(img.Pixel(20, 20), kWhite);
  EXPECT_EQ(img.Pixel(24, 21), kWhite);
  EXPECT_EQ(img.Pixel(25, 21), Rgb(0, 0, 255));
  EXPECT_EQ(img.Pixel(24, 22), Rgb(0, 0, 255));
  EXPECT_FALSE(DeleteObject(white));  // stock objects stay
  DeleteObject(blue);
}

TEST(DeviceContextTest, LineToStopsShortOfItsEndPoint) {
  auto dc = CreateImageDC(20, 20);
  dc->MoveTo(2, 5);
  dc->LineTo(10, 5);
  dc->MoveTo(3, 8);
  // Drawn upward, y0 = 2 + 1 = 3, so rows 3 to 8 turn black and the end row 2 stays white.
  dc->LineTo(3, 2);
  EXPECT_EQ(dc->GetCurrentPosition(), (Point{3, 2}));
  const Image img = ImageOf(dc.get());
  EXPECT_EQ(img.Pixel(2, 5), kBlack);
  EXPECT_EQ(img.Pixel(9, 5), kBlack);
  EXPECT_EQ(img.Pixel(10, 5), kWhite);
  EXPECT_EQ(img.Pixel(3, 8), kBlack);
  EXPECT_EQ(img.Pixel(3, 3), kBlack);
  EXPECT_EQ(img.Pixel(3, 2), kWhite);
}

TEST(DeviceContextTest, InvertRectTwiceRestores) {
  auto dc = CreateImageDC(20, 20);
  Brush* c = CreateSolidBrush(Rgb(10, 200, 30));
  dc->FillRect({0, 0, 10, 20}, c);
  dc->InvertRect({5, 5, 15, 15});
  Image img = ImageOf(dc.get());
  // XOR with white gives 255 - 10, 255 - 200 and 255 - 30. The white part turns black, and (15,
  // 15) lies outside the exclusive edge.
  EXPECT_EQ(img.Pixel(6, 6), Rgb(245, 55, 225));
  EXPECT_EQ(img.Pixel(12, 12), kBlack);
  EXPECT_EQ(img.Pixel(15, 15), kWhite);
  dc->InvertRect({5, 5, 15, 15});
  img = ImageOf(dc.get());
  EXPECT_EQ(img.Pixel(6, 6), Rgb(10, 200, 30));
  EXPECT_EQ(img.Pixel(12, 12), kWhite);
  DeleteObject(c);
}

TEST(DeviceContextTest, FontsFromLogicalFontsAndTheirMetrics) {
  auto dc = CreateImageDC(200, 50);
  // An image context answers its own dpi, 96 by default, and the display technology kDtRasDisplay
  // = 1.
  EXPECT_EQ(dc->GetDeviceCaps(kLogPixelsY), 96);
  EXPECT_EQ(dc->GetDeviceCaps(kTechnology) & 1, 1);  // a raster display
  TextMetrics system{};
  ASSERT_TRUE(dc->GetTextMetrics(&system));
  EXPECT_EQ(system.height, system.ascent + system.descent);
  EXPECT_GT(system.ave_char_width, 0);
  EXPECT_GE(system.max_char_width, system.ave_char_width);

  // 10 points on 96 pixels per inch: -(96 * 100 / 720) = -13.
  Font* arial = CreateFontIndirect(ArialOf(-(96 * 100 / 720)));
  ASSERT_NE(arial, nullptr);
  Font* old = dc->SelectFont(arial);
  EXPECT_EQ(old, StockFont(kSystemFont));
  TextMetrics m{};
  dc->GetTextMetrics(&m);
  EXPECT_GE(m.height, 13);
  EXPECT_LE(m.height, 17);
  // The checks treat -13 as a 13-pixel character height, with everything above it counted as
  // internal leading.
  EXPECT_EQ(m.internal_leading, m.height - 13);
  EXPECT_EQ(m.pitch_and_family & 0xF0, kFfSwiss);
  EXPECT_EQ(m.pitch_and_family & 1, 1);  // variable pitch
  EXPECT_EQ(dc->GetTextFace(), "Arial");
  const Size wide = dc->GetTextExtent("WWWW");
  const Size narrow = dc->GetTextExtent("iiii");
  EXPECT_GT(wide.width, narrow.width);
  // Text extents use the full font height, so they match the metrics.
  EXPECT_EQ(wide.height, m.height);
  LogFont bold = ArialOf(-26);
  bold.weight = 700;
  Font* big = CreateFontIndirect(bold);
  dc->SelectFont(big);
  TextMetrics bm{};
  dc->GetTextMetrics(&bm);
  EXPECT_EQ(bm.weight, 700);
  EXPECT_GT(bm.height, m.height);
  dc->SelectFont(old);
  DeleteObject(arial);
  DeleteObject(big);
  // A deleted font cannot be selected.
  EXPECT_EQ(dc->SelectFont(arial), nullptr);
}

TEST(DeviceContextTest, RecordingKeepsTextAndShapesWithPositions) {
  // The recording is made before the context, so the context joins it when created.
  DrawRecording recording;
  auto dc = CreateImageDC(300, 100);
  dc->SetBkMode(kTransparent);
  dc->SetTextColor(Rgb(0, 0, 255));
  dc->TextOut(10, 20, "Plan");
  dc->SetTextAlign(kTaRight | kTaTop);
  dc->TextOut(290, 20, "Page 1");
  dc->SetTextAlign(kTaLeft | kTaTop);
  Rect cell{0, 40, 100, 60};
  dc->DrawText("12", &cell, kDtSingleLine | kDtVCenter | kDtRight);
  dc->Rectangle(5, 5, 50, 30);
  dc->MoveTo(0, 70);
  dc->LineTo(300, 70);
  dc->InvertRect({1, 2, 3, 4});

  const auto texts = recording.OfKind(DrawRecord::Kind::kText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Plan");
  EXPECT_EQ(texts[0].rect.left, 10);
  EXPECT_EQ(texts[0].rect.top, 20);
  EXPECT_EQ(texts[0].color, Rgb(0, 0, 255));
  EXPECT_FALSE(texts[0].opaque);
  EXPECT_EQ(texts[1].text, "Page 1");
  EXPECT_EQ(texts[1].rect.right, 290);  // right-aligned at the reference point
  EXPECT_EQ(texts[2].rect, cell);
  // Right-aligned in the 0 to 100 cell, the text starts one text width short of the right edge.
  EXPECT_EQ(texts[2].from.x + dc->GetTextExtent("12").width, 100);
  const auto rects = recording.OfKind(DrawRecord::Kind::kRectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].rect, (Rect{5, 5, 50, 30}));
  // The default brush is white, so the rectangle's recorded fill is white.
  EXPECT_EQ(rects[0].fill, kWhite);
  const auto lines = recording.OfKind(DrawRecord::Kind::kLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].from, (Point{0, 70}));
  EXPECT_EQ(lines[0].to, (Point{300, 70}));
  EXPECT_EQ(recording.OfKind(DrawRecord::Kind::kInvertRect).size(), 1u);
}

TEST(DeviceContextTest, DrawTextAlignsClipsWrapsAndMeasures) {
  auto dc = CreateImageDC(200, 200);
  const int h = dc->GetTextExtent("X").height;
  // Centred both ways in a single line.
  Rect box{0, 0, 100, 40};
  // A centred single line returns the bottom of the text measured from the box top: with h = 16,
  // (40 - 16) / 2 + 16 = 28.
  EXPECT_EQ(dc->DrawText("ab", &box, kDtSingleLine | kDtCenter | kDtVCenter), (40 - h) / 2 + h);
  // Measuring: word-wrapped text keeps the width and grows downwards.
  Rect measure{0, 0, 60, 0};
  const int height =
      dc->DrawText("one two three four five six", &measure, kDtWordBreak | kDtCalcRect);
  EXPECT_GT(height, h);
  // Wrapping at 60 pixels adds whole lines, so the height is a multiple of one line height.
  EXPECT_EQ(height % h, 0);
  EXPECT_EQ(measure.bottom, height);
  EXPECT_GE(measure.right, 60);
  // Explicit line breaks count as lines.
  Rect lines{0, 0, 200, 0};
  EXPECT_EQ(dc->DrawText("a\nb\nc", &lines, kDtCalcRect), 3 * h);
  // Single line: the rectangle becomes the text's own.
  Rect single{10, 10, 10, 10};
  dc->DrawText("wide text", &single, kDtSingleLine | kDtCalcRect);
  EXPECT_EQ(single.width(), dc->GetTextExtent("wide text").width);
  // Text is clipped to its rectangle.
  auto clip = CreateImageDC(100, 40);
  Rect narrow{0, 0, 20, 40};
  clip->DrawText("WWWWWWWWWWWW", &narrow, kDtSingleLine);
  const Image img = ImageOf(clip.get());
  // Column 30 lies past the box's right edge at 20, so clipping leaves it white on every row.
  for (int y = 0; y < 40; ++y) EXPECT_EQ(img.Pixel(30, y), kWhite);
  // Ampersands are drawn, not taken as mnemonics.
  EXPECT_GT(dc->GetTextExtent("R&D").width, dc->GetTextExtent("RD").width);
}

TEST(DeviceContextTest, OpaqueTextFillsItsCellWithTheBackground) {
  auto dc = CreateImageDC(100, 30);
  dc->SetBkColor(Rgb(255, 255, 0));
  dc->TextOut(0, 0, "i");
  const Size s = dc->GetTextExtent("i");
  const Image img = ImageOf(dc.get());
  // The default background mode is opaque, so the whole cell, its bottom row included, takes the
  // yellow background; past the cell the image stays white.
  EXPECT_EQ(img.Pixel(0, s.height - 1), Rgb(255, 255, 0));
  EXPECT_EQ(img.Pixel(s.width + 2, 2), kWhite);
}

TEST(DeviceContextTest, WindowContextsRecordTheWindow) {
  WindowClass c;
  c.name = "dcWindow";
  c.procedure = DefWindowProc;
  RegisterWindowClass(c);
  WindowHandle w = CreateWindow("dcWindow", "", kWsVisible, 0, 0, 200, 100, nullptr, 0);
  // The recording starts after the window exists but before GetDC, which is enough for the context
  // to join it; the single record carries the window handle.
  DrawRecording recording;
  DeviceContext* dc = GetDC(w);
  dc->TextOut(5, 5, "x");
  ReleaseDC(w, dc);
  ASSERT_EQ(recording.records().size(), 1u);
  EXPECT_EQ(recording.records()[0].window, w);
  EXPECT_EQ(GetDC(nullptr), nullptr);
  DestroyWindow(w);
}

TEST(PrinterTest, BandsArePagesFollowedByAnEmptyBand) {
  // The checks below expect paper of 850 by 1100 at 100 dpi with a 25-pixel offset on both axes.
  // The band, 800 by 1050, is that paper less 25 on every side.
  ImagePrinter printer(850, 1100, 100, 25);
  auto dc = CreatePrinterDC();
  ASSERT_TRUE(dc);
  EXPECT_EQ(dc->GetDeviceCaps(kLogPixelsY), 100);
  EXPECT_EQ(dc->GetDeviceCaps(kTechnology) & 1, 0);  // a printer
  EXPECT_EQ(dc->GetPhysPageSize(), (Size{850, 1100}));
  EXPECT_EQ(dc->GetPrintingOffset(), (Point{25, 25}));
  int aborts_asked = 0;
  // The procedure counts its calls and always lets printing go on; two pages must ask it twice.
  dc->SetAbortProc([&](DeviceContext*, int) { return ++aborts_asked, 1; });
  ASSERT_GT(dc->StartDoc("Plan List"), 0);
  Rect band;
  ASSERT_GT(dc->NextBand(&band), 0);
  EXPECT_EQ(band, (Rect{0, 0, 800, 1050}));
  dc->Rectangle(0, 0, 100, 100);
  ASSERT_GT(dc->NextBand(&band), 0);
  EXPECT_TRUE(band.IsEmpty());
  ASSERT_GT(dc->NextBand(&band), 0);
  EXPECT_FALSE(band.IsEmpty());
  dc->TextOut(10, 10, "Page 2");
  ASSERT_GT(dc->NextBand(&band), 0);
  EXPECT_TRUE(band.IsEmpty());
  EXPECT_GT(dc->EndDoc(), 0);
  EXPECT_EQ(aborts_asked, 2);
  const auto pages = printer.pages();
  ASSERT_EQ(pages.size(), 2u);
  // The rectangle's outline at (0, 0) inks only the first page.
  EXPECT_EQ(pages[0].Pixel(0, 0), kBlack);
  EXPECT_EQ(pages[1].Pixel(0, 0), kWhite);
  EXPECT_EQ(printer.last_document(), "Plan List");
  EXPECT_EQ(printer.documents_ended(), 1);
}

TEST(PrinterTest, AnAbortProcedureAnsweringZeroAbortsTheJob) {
  ImagePrinter printer;
  auto dc = CreatePrinterDC();
  bool cancelled = false;
  dc->SetAbortProc([&](DeviceContext*, int) { return cancelled ? 0 : 1; });
  ASSERT_GT(dc->StartDoc("Report"), 0);
  Rect band;
  ASSERT_GT(dc->NextBand(&band), 0);
  ASSERT_GT(dc->NextBand(&band), 0);
  cancelled = true;
  // The third call would open a second page, so it asks the procedure, which now answers 0 and
  // aborts the job.
  EXPECT_EQ(dc->NextBand(&band), kSpAppAbort);
  EXPECT_EQ(printer.documents_aborted(), 1);
  // An aborted job keeps no pages, and its document is closed, so EndDoc fails.
  EXPECT_TRUE(printer.pages().empty());
  EXPECT_LT(dc->EndDoc(), 0);  // nothing left to end
}

TEST(PrinterTest, ARefusedDocumentAndAScreenContextGiveErrors) {
  ImagePrinter printer;
  printer.FailStartDoc(true);
  auto dc = CreatePrinterDC();
  // A refused start leaves no document open, so banding fails too. An image context is no printer,
  // so it refuses both StartDoc and the page size.
  EXPECT_LE(dc->StartDoc("Report"), 0);
  Rect band;
  EXPECT_LT(dc->NextBand(&band), 0);
  auto screen = CreateImageDC(10, 10);
  EXPECT_LE(screen->StartDoc("x"), 0);
  EXPECT_EQ(screen->GetPhysPageSize(), (Size{}));
}

TEST(PrinterTest, ThePdfPrinterWritesTheDocumentNameIntoTheOutputDirectory) {
  ASSERT_TRUE(InitPrinter());
  // Only the built-in PDF printer writes a file, so the test skips on machines with a system
  // printer.
  if (!PrinterIsPdf()) GTEST_SKIP() << "a system printer is installed";
  std::string dir = ::testing::TempDir();
  // A trailing slash is dropped so the path below has exactly one slash between the directory and
  // the file name.
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  SetPrintOutputDirectory(dir);
  SetPrintOutputFile("");
  // The file is named after the document with .pdf added; any copy left from an earlier run is
  // removed first.
  const std::string path = dir + "/Calendar Information.pdf";
  std::remove(path.c_str());
  auto dc = CreatePrinterDC();
  ASSERT_TRUE(dc);
  // The PDF printer reports a resolution above the screen's 96.
  EXPECT_GT(dc->GetDeviceCaps(kLogPixelsY), 96);
  ASSERT_GT(dc->StartDoc("Calendar Information"), 0);
  Rect band;
  ASSERT_GT(dc->NextBand(&band), 0);
  dc->TextOut(band.left + 10, band.top + 10, "Calendar Information");
  ASSERT_GT(dc->NextBand(&band), 0);
  ASSERT_GT(dc->EndDoc(), 0);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char head[5] = {};
  EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
  std::fclose(f);
  // The zero-initialised fifth byte ends the four bytes read, so the string compare sees just the
  // header.
  EXPECT_STREQ(head, "%PDF");
  std::remove(path.c_str());
}

// Answers each dialog at once with fixed values written through the pointers it is given;
// PrintSetup always returns false.
class FakeDialogs : public CommonDialogs {
 public:
  bool ChooseColor(WindowHandle, ColorRef* color, CustomColors* custom) override {
    (*custom)[0] = Rgb(1, 2, 3);
    *color = Rgb(9, 8, 7);
    return true;
  }
  bool ChooseFont(WindowHandle, LogFont* font, int* tenths, int, int, DeviceContext*) override {
    SetFaceName(font, "Courier New");
    *tenths = 120;
    return true;
  }
  bool PrintSetup(WindowHandle) override { return false; }
};

TEST(CommonDialogsTest, TestsAnswerThroughTheirOwnDialogs) {
  FakeDialogs fake;
  // SetCommonDialogs returns the dialogs it replaced; they are put back at the end so later tests
  // see them.
  CommonDialogs* previous = SetCommonDialogs(&fake);
  ColorRef color = 0;
  CustomColors custom{};
  EXPECT_TRUE(ChooseColor(nullptr, &color, &custom));
  EXPECT_EQ(color, Rgb(9, 8, 7));
  EXPECT_EQ(custom[0], Rgb(1, 2, 3));
  LogFont font = ArialOf(-13);
  int tenths = 100;
  // The fake ignores the size range and the device context, and overwrites both the face and the
  // size.
  EXPECT_TRUE(ChooseFont(nullptr, &font, &tenths, 6, 24, nullptr));
  EXPECT_EQ(FaceName(font), "Courier New");
  EXPECT_EQ(tenths, 120);
  EXPECT_FALSE(PrinterSetupDialog(nullptr));
  SetCommonDialogs(previous);
}

}  // namespace
}  // namespace tavlin::platform
