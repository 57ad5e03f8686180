/*
 * Checks the rules of plan_colors.h against worked values: font heights, the fonts a plan loads
 * through a fake device, saving and reloading a kept font record, parsing of color settings, the
 * standard colors read from settings, and the grid and event colors by choice and use. The font
 * and header tests build their plans through PlanFixture. The settings test runs with TAVLIN_HOME
 * pointed at a fresh temporary directory and puts it back afterwards. Colors are built with Rgb
 * and stored into blue-first triples with PlanColorToTriple, so each expected value can be read
 * straight from its input.
 */
#include "plan/plan_colors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "plan/plan_test_support.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

using namespace plantest;
using platform::ColorRef;
using platform::Rgb;

// Fonts as handles into a table of its own, recording what was asked.
class FakeFonts : public PlanFontDevice {
 public:
  // The pixels per inch that every height is computed from; these tests use 96 and 120.
  explicit FakeFonts(int dpi) : dpi_(dpi) {}
  int PixelsPerInchY() override { return dpi_; }
  platform::Font* CreateFont(const platform::LogFont& font) override {
    made.push_back(font);
    // Records the logical font, then returns the address of one of the 64 bytes of handles_, at
    // index made.size() % 64. After the push that index is 1 for the first font and 2 for the
    // second, so every handle is non-null and the first 63 handles differ.
    return reinterpret_cast<platform::Font*>(&handles_[made.size() % handles_.size()]);
  }
  // Only counts deletions; the handle itself is never looked at.
  void DeleteFont(platform::Font*) override { ++deleted; }

  // Every logical font asked for, in order; a test clears it to count the fonts of one load alone.
  std::vector<platform::LogFont> made;
  int deleted = 0;

 private:
  int dpi_;
  std::array<char, 64> handles_{};
};

// The face of a logical font (the window layer's own helpers are not
// linked here).
std::string Face(const platform::LogFont& font) {
  // strnlen stops at the array's end, so a face that fills face_name with no terminating zero is
  // still read within bounds.
  return std::string(font.face_name, strnlen(font.face_name, sizeof font.face_name));
}

// Sizes are in tenths of a point (100 is 10 points) and the division truncates: 96 * 100 / 720 =
// 13.33 gives -13, 120 * 100 / 720 = 16.67 gives -16, and size 0 gives 0.
TEST(PlanFontHeightTest, IsMinusPixelsTimesTenthsOver720) {
  struct Case {
    int dpi, size, height;
  } const cases[] = {{96, 100, -13}, {120, 100, -16}, {96, 240, -32}, {72, 60, -6}, {96, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PlanFontHeight(c.dpi, c.size), c.height) << c.dpi << " " << c.size;
  }
}

class PlanFontsTest : public PlanFixture {};

TEST_F(PlanFontsTest, APlanWithoutFontRecordGetsTenPointArial) {
  auto plan = NewPlan();
  PlanFonts made{};
  FakeFonts fonts(96);
  // With keepRecord 0 there are two fonts, one per default slot, and no record is left in the
  // state.
  EXPECT_EQ(PlanLoadFonts(fonts, 0, plan.get(), &made), 2);
  ASSERT_EQ(fonts.made.size(), 2u);
  for (const platform::LogFont& f : fonts.made) {
    EXPECT_EQ(f.height, -13);
    EXPECT_EQ(Face(f), "Arial");
    EXPECT_EQ(f.pitch_and_family, 0x20);
    EXPECT_EQ(f.char_set, 0);
    EXPECT_EQ(f.quality, 0);
    EXPECT_EQ(f.weight, 0);
  }
  EXPECT_NE(made[0], nullptr);
  EXPECT_NE(made[1], nullptr);
  // Slots past the two defaults are not in use, so their handles stay null.
  for (std::size_t i = 2; i < made.size(); ++i) EXPECT_EQ(made[i], nullptr);
  EXPECT_FALSE(plan->fontRecordKept);
  // Nothing kept: nothing to save.
  EXPECT_EQ(PlanSaveFonts(plan.get()), 0);
  // RecFind gives 0: no font record was written to the plan's file.
  EXPECT_EQ(RecFind(plan->slot, kPlanFontKey, kRecEqual, nullptr), 0);

  // Loading again deletes the fonts made before; deleting clears them.
  EXPECT_EQ(PlanLoadFonts(fonts, 0, plan.get(), &made), 2);
  // The second load first deleted the two fonts made by the first.
  EXPECT_EQ(fonts.deleted, 2);
  EXPECT_EQ(PlanDeleteFonts(fonts, &made), 2);
  // The first call deleted both fonts and nulled their handles, so the second call finds nothing
  // to delete.
  EXPECT_EQ(PlanDeleteFonts(fonts, &made), 0);
  EXPECT_EQ(made[0], nullptr);
}

TEST_F(PlanFontsTest, AKeptRecordIsSavedAndMadeAgainFromTheFile) {
  auto plan = NewPlan();
  PlanFonts made{};
  FakeFonts fonts(120);
  // keepRecord 1 leaves the record, heights set, in plan->fontRecord for editing, as the dialog
  // needs it.
  ASSERT_EQ(PlanLoadFonts(fonts, 1, plan.get(), &made), 2);
  ASSERT_TRUE(plan->fontRecordKept);
  // The dialog changes the event font and uses a third slot; the record's
  // key is lost on the way.
  PlanFontSlot& event = plan->fontRecord.slots[1];
  event.pointSize = 180;
  platform::LogFont lf = PlanSlotLogFont(event);
  std::memset(lf.face_name, 0, sizeof lf.face_name);
  std::memcpy(lf.face_name, "Courier New", 11);
  lf.weight = 700;
  PlanSetSlotLogFont(&event, lf);
  // Slot 5 becomes a copy of slot 0, 10-point Arial, and so counts as in use.
  plan->fontRecord.slots[5] = plan->fontRecord.slots[0];
  // A zeroed key shows that PlanSaveFonts puts the key back before writing.
  std::memset(plan->fontRecord.key, 0, sizeof plan->fontRecord.key);
  EXPECT_EQ(PlanSaveFonts(plan.get()), 1);
  // 960 is the length of the whole record, found under kPlanFontKey.
  EXPECT_EQ(RecFind(plan->slot, kPlanFontKey, kRecEqual, nullptr), 960);

  // Cancelling the dialog: the fonts come back from the file.
  fonts.made.clear();
  // Three fonts come from the record now on file, slots 0, 1 and 5, made in slot order:
  // fonts.made[1] is the event slot and fonts.made[2] is slot 5.
  EXPECT_EQ(PlanLoadFonts(fonts, 0, plan.get(), &made), 3);
  EXPECT_FALSE(plan->fontRecordKept);
  ASSERT_EQ(fonts.made.size(), 3u);
  EXPECT_EQ(fonts.made[1].height, -30);  // 120 * 180 / 720
  EXPECT_EQ(Face(fonts.made[1]), "Courier New");
  EXPECT_EQ(fonts.made[1].weight, 700);
  // Slot 5 is the copy of slot 0: 120 * 100 / 720 = 16.67 gives -16.
  EXPECT_EQ(fonts.made[2].height, -16);
  EXPECT_NE(made[5], nullptr);
  // The plan load reads no font record as an event.
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  EXPECT_EQ(plan->skippedRecords, 0);
}

TEST_F(PlanFontsTest, AFontThatCannotBeMadeLeavesItsSlotEmpty) {
  class NoFonts : public FakeFonts {
   public:
    NoFonts() : FakeFonts(96) {}
    // Every font fails to be made, so the load counts none and each slot's handle stays null.
    platform::Font* CreateFont(const platform::LogFont&) override { return nullptr; }
  } fonts;
  auto plan = NewPlan();
  PlanFonts made{};
  EXPECT_EQ(PlanLoadFonts(fonts, 0, plan.get(), &made), 0);
  EXPECT_EQ(made[0], nullptr);
}

// --- Colors ---------------------------------------------------------------

TEST(PlanColorSettingTest, ReadsThreeNumbers) {
  // Rgb puts red in the low byte: "1 2 3" gives 1 + 256 * 2 + 65536 * 3, and 300 keeps 300 & 255 =
  // 44. In "1,2,3" a comma cannot begin a number, so only one number is read.
  struct Case {
    const char* text;
    bool ok;
    ColorRef color;
  } const cases[] = {
      {"192 192 192", true, Rgb(192, 192, 192)},
      {"1 2 3", true, 1 + 256 * 2 + 65536 * 3},
      {" 10\t20  30 and more", true, Rgb(10, 20, 30)},
      {"300 0 0", true, Rgb(44, 0, 0)},  // a number keeps its low 8 bits
      {"1 2", false, 0},
      {"", false, 0},
      {"a b c", false, 0},
      {"1,2,3", false, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from 0x123456, so a failed read can be seen to leave the color untouched.
    ColorRef color = 0x123456;
    EXPECT_EQ(PlanParseColorSetting(c.text, &color), c.ok) << c.text;
    EXPECT_EQ(color, c.ok ? c.color : 0x123456u) << c.text;
  }
  // The text gives red first in decimal, the same form the parser reads back.
  EXPECT_EQ(PlanColorSettingText(Rgb(255, 128, 0)), "255 128 0");
}

class PlanColorSettingsTest : public ::testing::Test {
 protected:
  // Keeps the old TAVLIN_HOME, if there is one, then points it at a new directory made by mkdtemp
  // under TMPDIR or /tmp. The test that follows expects that none of the six color settings is
  // present there at first.
  void SetUp() override {
    const char* old = std::getenv("TAVLIN_HOME");
    had_home_ = old != nullptr;
    if (had_home_) old_home_ = old;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/plancolors.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    ::setenv("TAVLIN_HOME", home_.c_str(), 1);
  }
  // Puts TAVLIN_HOME back as it was, or unsets it when it had no value, then removes the
  // directory; a failure to remove it is ignored, so it cannot fail the test.
  void TearDown() override {
    if (had_home_) {
      ::setenv("TAVLIN_HOME", old_home_.c_str(), 1);
    } else {
      ::unsetenv("TAVLIN_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  bool had_home_ = false;
  std::string old_home_;
  std::string home_;
};

// Before any write, all six come back as their defaults. Then one readable, one unreadable and one
// empty setting are written: only "0 0 255" is taken, and the other two give their defaults.
TEST_F(PlanColorSettingsTest, MissingOrUnreadableSettingsGiveTheDefaults) {
  const PlanStandardColors defaults = PlanReadStandardColors();
  EXPECT_EQ(defaults.gridBackground, Rgb(192, 192, 192));
  EXPECT_EQ(defaults.eventBackground, Rgb(255, 255, 255));
  for (ColorRef c :
       {defaults.gridLabels, defaults.gridLines, defaults.eventText, defaults.eventBorder}) {
    EXPECT_EQ(c, 0u);
  }
  ASSERT_NE(ProfileWrite("DefaultGridLines", "0 0 255"), 0);
  ASSERT_NE(ProfileWrite("DefaultEventBkgd", "white"), 0);
  ASSERT_NE(ProfileWrite("DefaultEventBorder", ""), 0);
  const PlanStandardColors read = PlanReadStandardColors();
  EXPECT_EQ(read.gridLines, Rgb(0, 0, 255));
  EXPECT_EQ(read.eventBackground, Rgb(255, 255, 255));
  EXPECT_EQ(read.eventBorder, 0u);
}

// A plan's six triples, stored blue, green, red.
struct Triples {
  std::uint8_t colors[6][3];
};

// Triple i is Rgb(10 * (i + 1), 20, 30): red is 10 for the background, 20 for the grid, 30 for the
// labels, 40 for the event fill, 50 for the border and 60 for the text. That red value is how the
// expected colors below are told apart.
Triples PlanTriples() {
  Triples t;
  for (int i = 0; i < 6; ++i) {
    PlanColorToTriple(Rgb(10 * (i + 1), 20, 30), t.colors[i]);
  }
  return t;
}

// Bit 4 (0x10) does not change the grid choice. Choice 1 takes its labels from the label triple
// (red 30) and its lines from the grid triple (red 20). Choice 2 on paper draws labels black.
// Flags 5 have bits 0-2 equal to 5, which counts as choice 2.
TEST(PlanColorRulesTest, GridColorsByChoice) {
  const Triples t = PlanTriples();
  PlanStandardColors standard;
  standard.gridBackground = Rgb(1, 1, 1);
  standard.gridLabels = Rgb(2, 2, 2);
  standard.gridLines = Rgb(3, 3, 3);
  const PlanDesktopColors desktop{Rgb(128, 128, 128), Rgb(0, 0, 128)};
  const ColorRef background = Rgb(10, 20, 30), grid = Rgb(20, 20, 30), label = Rgb(30, 20, 30);
  struct Case {
    std::uint8_t flags;
    PlanColorUse use;
    PlanGridColors colors;
  } const cases[] = {
      {0, PlanColorUse::kScreen, {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3)}},
      {0x10, PlanColorUse::kPaper, {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3)}},
      {1, PlanColorUse::kScreen, {background, label, grid}},
      {0x11, PlanColorUse::kPaper, {background, label, grid}},
      {2, PlanColorUse::kScreen, {Rgb(128, 128, 128), Rgb(0, 0, 128), 0}},
      {2, PlanColorUse::kSample, {Rgb(128, 128, 128), Rgb(0, 0, 128), 0}},
      {2, PlanColorUse::kPaper, {Rgb(128, 128, 128), 0, 0}},
      {5, PlanColorUse::kScreen, {Rgb(128, 128, 128), Rgb(0, 0, 128), 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanGridColorsFor(c.flags, t.colors, standard, desktop, c.use), c.colors)
        << int(c.flags) << " " << int(c.use);
  }
}

// Choice 0 on screen gives the device context's white, black and black with deviceDefaults set,
// not the settings; in the sample and on paper it gives the settings. Choice 7 counts as 0. The
// plan default takes fill 40, text 60 and border 50 from triples 3, 5 and 4.
TEST(PlanColorRulesTest, EventColorsByChoice) {
  const Triples t = PlanTriples();
  PlanStandardColors standard;
  standard.eventBackground = Rgb(4, 4, 4);
  standard.eventText = Rgb(5, 5, 5);
  standard.eventBorder = Rgb(6, 6, 6);
  std::uint8_t fill[3], text[3], border[3];
  PlanColorToTriple(Rgb(200, 0, 0), fill);
  PlanColorToTriple(Rgb(0, 200, 0), text);
  PlanColorToTriple(Rgb(0, 0, 200), border);
  const PlanEventColors own{Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200), false};
  const PlanEventColors plan_default{Rgb(40, 20, 30), Rgb(60, 20, 30), Rgb(50, 20, 30), false};
  const PlanEventColors settings{Rgb(4, 4, 4), Rgb(5, 5, 5), Rgb(6, 6, 6), false};
  const PlanEventColors device{Rgb(255, 255, 255), 0, 0, true};
  struct Case {
    std::uint8_t choice;
    PlanColorUse use;
    PlanEventColors colors;
  } const cases[] = {
      {2, PlanColorUse::kScreen, own},          {2, PlanColorUse::kPaper, own},
      {1, PlanColorUse::kScreen, plan_default}, {1, PlanColorUse::kSample, plan_default},
      {0, PlanColorUse::kScreen, device},       {0, PlanColorUse::kSample, settings},
      {0, PlanColorUse::kPaper, settings},      {7, PlanColorUse::kPaper, settings},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanEventColorsFor(c.choice, t.colors, fill, text, border, standard, c.use), c.colors)
        << int(c.choice) << " " << int(c.use);
  }
  // 0x10 has bit 4 set; 0x02 does not, and its other bit makes no difference.
  EXPECT_EQ(PlanNewEventColorChoice(0x10), 1);
  EXPECT_EQ(PlanNewEventColorChoice(0x02), 0);
}

TEST_F(PlanFontsTest, TheStateTakesTheHeaderAndItsEventsKeepTheirOwnColors) {
  auto plan = NewPlan();
  PlanHeader& h = plan->header;
  // 0x11 is grid choice 1 plus the new-event bit.
  h.colorFlags = 0x11;
  h.defaultUsage = 50;
  h.columnScale = kScaleMonth;
  h.resolutionSeconds = 3600;
  h.resolutionUnit = kResolutionHours;
  PlanColorToTriple(Rgb(1, 2, 3), h.backgroundColor);
  PlanColorToTriple(Rgb(4, 5, 6), h.gridColor);
  PlanColorToTriple(Rgb(7, 8, 9), h.labelColor);
  PlanColorToTriple(Rgb(10, 11, 12), h.eventFillColor);
  PlanColorToTriple(Rgb(13, 14, 15), h.eventBorderColor);
  PlanColorToTriple(Rgb(16, 17, 18), h.eventTextColor);
  // Triples are stored blue first: Rgb(1, 2, 3) puts 3 in byte 0.
  EXPECT_EQ(h.backgroundColor[0], 3);  // blue first
  PlanScaleCopy scale;
  // The scale fields go both to the given copy and to plan->scale, with resolutionSeconds landing
  // in resolution.
  EXPECT_EQ(PlanCopyHeader(plan.get(), h, &scale), 1);
  EXPECT_EQ(plan->defaultUsage, 50);
  EXPECT_EQ(scale.columnScale, kScaleMonth);
  EXPECT_EQ(scale.resolution, 3600);
  EXPECT_EQ(scale.resolutionUnit, kResolutionHours);
  EXPECT_EQ(plan->scale.columnScale, kScaleMonth);
  EXPECT_EQ(plan->scale.resolution, 3600);
  EXPECT_EQ(plan->scale.resolutionUnit, kResolutionHours);

  const PlanStandardColors standard;
  const PlanDesktopColors desktop;
  // Grid choice 1 takes the state's copies: labels from labelColor (7, 8, 9) and lines from
  // gridColor (4, 5, 6).
  EXPECT_EQ(PlanGridColorsFor(*plan, standard, desktop, PlanColorUse::kScreen),
            (PlanGridColors{Rgb(1, 2, 3), Rgb(7, 8, 9), Rgb(4, 5, 6)}));

  // Events read from the file: one with its own colors, one with the plan's.
  EventRecordParts own = WorkEvent("Own", At(2026, 3, 2, 8), kHour, {{"Time Only", "Open"}});
  own.fixed.colorChoice = 2;
  PlanColorToTriple(Rgb(100, 0, 0), own.fixed.eventFillColor);
  PlanColorToTriple(Rgb(0, 100, 0), own.fixed.eventTextColor);
  PlanColorToTriple(Rgb(0, 0, 100), own.fixed.eventBorderColor);
  EventRecordParts plans = WorkEvent("Plans", At(2026, 3, 2, 8), kHour, {{"Time Only", "Open"}});
  plans.fixed.colorChoice = 1;
  Write(*plan, own);
  Write(*plan, plans);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  // Choice 2 ignores colorFlags: every flag value tried, covering grid choices 0 to 2 and the
  // new-event bit, gives the event's own colors.
  for (std::uint8_t flags : {0x00, 0x01, 0x02, 0x10}) {
    plan->colorFlags = flags;
    EXPECT_EQ(PlanEventColorsFor(*plan, EntryOf(*plan, "Own"), standard, PlanColorUse::kScreen),
              (PlanEventColors{Rgb(100, 0, 0), Rgb(0, 100, 0), Rgb(0, 0, 100), false}));
  }
  // Choice 1 takes the header's event triples: fill (10, 11, 12), text (16, 17, 18) and border
  // (13, 14, 15).
  EXPECT_EQ(PlanEventColorsFor(*plan, EntryOf(*plan, "Plans"), standard, PlanColorUse::kPaper),
            (PlanEventColors{Rgb(10, 11, 12), Rgb(16, 17, 18), Rgb(13, 14, 15), false}));
}

}  // namespace
}  // namespace tavlin
