// The colors and fonts a plan is drawn with: where each of the six colors
// comes from for a plan and an event, the fonts made from the plan's
// `PlanFontRecord`, and the copy of the header's display settings into the
// `PlanState`. The plan window, the colors and fonts dialog and the printed
// layout all apply these rules; this file only decides, it draws nothing.
//
// GRID COLORS, by bits 0-2 of `colorFlags` (any value but 0 and 1 counts
// as 2):
//
//   choice                     background       labels             lines
//   0 standard program colors  DefaultGridBkgd  DefaultGridLabels  DefaultGridLines
//   1 user-defined colors      backgroundColor  labelColor         gridColor
//   2 desktop colors           app workspace    the frame's text   black
//                                               color (paper: black)
//
// EVENT COLORS, by the event's `colorChoice` (any value but 1 and 2 counts
// as 0); events made later take choice 1 when bit 4 of `colorFlags` is set,
// else 0:
//
//   choice                     fill              text              border
//   0 standard program colors  DefaultEventBkgd  DefaultEventText  DefaultEventBorder
//                              (on screen: the device context's own white
//                              fill, black text and black border)
//   1 plan default             header eventFillColor, eventTextColor, eventBorderColor
//   2 the event's own          the event's three triples
//
// The six settings hold "%d %d %d" (red, green, blue); a setting that is
// missing or does not hold three numbers gives its default: 192 192 192 for
// the grid background, 255 255 255 for the event background, black for the
// other four.
//
// FONTS. Slot 0 of the font record is the font of line numbers and time
// labels, slot 1 that of event names; a plan without a font record uses
// 10-point "Arial" for both. A slot's font is made with height
// -(Y * pointSize / 720), Y the vertical pixels per inch of the plan
// window (integer division): 10 points at 96 pixels per inch give -13.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/geometry.h"
#include "os/log_font.h"
#include "os/types.h"
#include "plan/plan_change.h"
#include "plan/plan_records.h"
#include "plan/plan_state.h"

namespace tavlin {

// Indexes of `PlanState::colors`: the six header triples in header order.
enum PlanColorIndex : int {
  kPlanBackgroundColor = 0,
  kPlanGridColor = 1,
  kPlanLabelColor = 2,
  kPlanEventFillColor = 3,
  kPlanEventBorderColor = 4,
  kPlanEventTextColor = 5,
};

// --- Settings ------------------------------------------------------------

// The standard program colors, as the six settings give them.
struct PlanStandardColors {
  platform::ColorRef gridBackground = platform::Rgb(192, 192, 192);
  platform::ColorRef gridLabels = 0;
  platform::ColorRef gridLines = 0;
  platform::ColorRef eventBackground = platform::Rgb(255, 255, 255);
  platform::ColorRef eventText = 0;
  platform::ColorRef eventBorder = 0;
};

// A color setting and its default, red green blue.
struct PlanColorSetting {
  const char* key;
  int red;
  int green;
  int blue;
};
// In the order of the fields of PlanStandardColors.
inline constexpr PlanColorSetting kPlanColorSettings[6] = {
    {"DefaultGridBkgd", 192, 192, 192}, {"DefaultGridLabels", 0, 0, 0},
    {"DefaultGridLines", 0, 0, 0},      {"DefaultEventBkgd", 255, 255, 255},
    {"DefaultEventText", 0, 0, 0},      {"DefaultEventBorder", 0, 0, 0},
};

// Reads "%d %d %d" (red, green, blue; text after the third number is
// ignored). Each number keeps its low 8 bits, as a color value is made.
// False, with `color` unchanged, when the text does not begin with three
// numbers.
bool PlanParseColorSetting(std::string_view text, platform::ColorRef* color);
// The setting text of a color: "%d %d %d" red, green, blue.
std::string PlanColorSettingText(platform::ColorRef color);

// The six settings, each read from the settings file, its default where it
// is missing or unreadable.
PlanStandardColors PlanReadStandardColors();

// --- Color rules ---------------------------------------------------------

// Where the colors are used: on screen in the plan window, in the sample of
// the colors and fonts dialog, or on paper in the printed layout.
enum class PlanColorUse { kScreen, kSample, kPaper };

// The two colors of the desktop that choice 2 draws with: the application
// workspace color (the frame class's background) and the default text color
// of a device context of the frame window (PlanQueryDesktopColors,
// plan_colors_window.h).
struct PlanDesktopColors {
  platform::ColorRef workspace = 0;
  platform::ColorRef text = 0;
};

struct PlanGridColors {
  platform::ColorRef background = 0;
  platform::ColorRef labels = 0;
  platform::ColorRef lines = 0;
  friend bool operator==(const PlanGridColors&, const PlanGridColors&) = default;
};

struct PlanEventColors {
  platform::ColorRef fill = 0;
  platform::ColorRef text = 0;
  platform::ColorRef border = 0;
  // Choice 0 on screen: draw with the device context's own objects and
  // select nothing (the three colors say what those are).
  bool deviceDefaults = false;
  friend bool operator==(const PlanEventColors&, const PlanEventColors&) = default;
};

// The grid choice of `colorFlags`: 0, 1 or 2.
int PlanGridChoice(std::uint8_t colorFlags);
// The event choice of a `colorChoice`: 0, 1 or 2.
int PlanEventChoice(std::uint8_t colorChoice);
// The `colorChoice` an event made now takes: 1 when bit 4 of `colorFlags`
// is set, else 0.
std::uint8_t PlanNewEventColorChoice(std::uint8_t colorFlags);

// The grid colors of a plan whose color flags and six triples are given
// (`triples` in header order, as `PlanState::colors`).
PlanGridColors PlanGridColorsFor(std::uint8_t colorFlags, const std::uint8_t (&triples)[6][3],
                                 const PlanStandardColors& standard,
                                 const PlanDesktopColors& desktop, PlanColorUse use);
// The same from the copies in the state.
PlanGridColors PlanGridColorsFor(const PlanState& state, const PlanStandardColors& standard,
                                 const PlanDesktopColors& desktop, PlanColorUse use);

// The colors of an event of `colorChoice` with its own three triples, in a
// plan whose six triples are `triples`.
PlanEventColors PlanEventColorsFor(std::uint8_t colorChoice, const std::uint8_t (&triples)[6][3],
                                   const std::uint8_t (&eventFill)[3],
                                   const std::uint8_t (&eventText)[3],
                                   const std::uint8_t (&eventBorder)[3],
                                   const PlanStandardColors& standard, PlanColorUse use);
// The same for an event entry of the state's plan.
PlanEventColors PlanEventColorsFor(const PlanState& state, const EventEntry& event,
                                   const PlanStandardColors& standard, PlanColorUse use);

// --- The header's display settings ---------------------------------------

// The scale fields of the header that the plan window keeps with its view.
// Copies `defaultUsage`, `colorFlags`, the six color triples and the scale
// fields of `header` into the state, and the scale fields into `scale` too
// when given. Returns 1.
int PlanCopyHeader(PlanState* state, const PlanHeader& header, PlanScaleCopy* scale = nullptr);

// --- Fonts ---------------------------------------------------------------

// What making a plan's fonts needs of the window system. The plan window
// passes PlanWindowFonts (plan_colors_window.h); tests pass their own.
class PlanFontDevice {
 public:
  virtual ~PlanFontDevice() = default;
  // Vertical pixels per logical inch of the plan window.
  virtual int PixelsPerInchY() = 0;
  // A font made of `font`; nullptr when none can be made.
  virtual platform::Font* CreateFont(const platform::LogFont& font) = 0;
  virtual void DeleteFont(platform::Font* font) = 0;
};

// The font height of a slot: -(pixelsPerInchY * pointSize / 720), the
// product in 32 bits, kept within 16 bits.
std::int16_t PlanFontHeight(int pixelsPerInchY, int pointSize);

// The logical font of a font slot in the window system's form, and back.
platform::LogFont PlanSlotLogFont(const PlanFontSlot& slot);
void PlanSetSlotLogFont(PlanFontSlot* slot, const platform::LogFont& font);

// The fonts a plan is drawn with, one per font slot; they belong to the
// window or report that made them.
using PlanFonts = std::array<platform::Font*, kPlanFontSlots>;

// Deletes `fonts` and reads the plan's font record (the default slots 0
// and 1 when the plan has none); for each slot in use sets the height from
// its point size and makes its font into `fonts`. With
// `keepRecord` the record, heights set, stays in the state for the colors
// and fonts dialog (`fontRecordKept`); otherwise the kept record is
// dropped. Returns the number of fonts made.
int PlanLoadFonts(PlanFontDevice& device, int keepRecord, PlanState* state, PlanFonts* fonts);

// Deletes every font of `fonts` and sets its handle to null. Returns the
// number deleted.
int PlanDeleteFonts(PlanFontDevice& device, PlanFonts* fonts);

// Writes the kept font record (960 bytes, its key put in place when it
// lacks it), through `change` when one is given. Returns 1; 0 when no
// record is kept; -1 when the record could not be written whole.
int PlanSaveFonts(PlanState* state, PlanRecordChange* change = nullptr);

}  // namespace tavlin
