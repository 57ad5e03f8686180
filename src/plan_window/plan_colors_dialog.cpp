// The colors and fonts dialog (9036): where the grid colors and the event
// colors come from, the colors themselves through the common color dialog
// (its 16 custom colors kept in the settings file), the two fonts through
// the common font dialog, and a sample drawn with the plan window's
// geometry. A font chosen changes the plan window's font at once; Cancel
// makes the window's fonts from the file again.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalog/records.h"
#include "childwin/scoped_gdi.h"
#include "plan/plan_colors.h"
#include "plan_window/plan_colors_window.h"
#include "plan/plan_options.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window_state.h"
#include "platform/common_dialogs.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/dialog_session.h"
#include "platform/printer.h"
#include "platform/window.h"
#include "resources/plan_dialogs.h"

namespace tavlin {
namespace {

using childwin::ScopedBrush;
using childwin::ScopedPen;
using childwin::ScopedSelection;
using platform::ColorRef;
using platform::DeviceContext;
using platform::Rect;
using platform::WindowHandle;

// These texts are both the combo box lines and the keys that ChoiceOfText matches, so a line added
// in Init must equal its entry here exactly; kUseStandard is index 0 in both lists.
constexpr const char* kUseStandard = "Use standard program colors";
constexpr const char* kUseUserDefined = "Use user-defined colors";
constexpr const char* kUseDesktop = "Use desktop colors";
constexpr const char* kUsePlanDefault = "Use current plan default";
constexpr const char* kUseEventOwn = "Use event-specific colors";
constexpr const char* kNewEventsCaption = "Color Selection for New Events";
constexpr const char* kSampleLabels = "     Time Labels";
constexpr const char* kSampleEvent = "New Event Name";

// Grid choices by their value (0, 1, 2) and event choices likewise.
constexpr const char* kGridTexts[] = {kUseStandard, kUseUserDefined, kUseDesktop};
// Index 2, the event's own colors, is added to the combo box only when an event is selected, so
// without a selection the event combo holds just indexes 0 and 1.
constexpr const char* kEventTexts[] = {kUseStandard, kUsePlanDefault, kUseEventOwn};

// Bounds in points handed to the font dialog for both font buttons.
constexpr int kMinPoints = 6;
constexpr int kMaxPoints = 24;
// DrawGrid numbers no sample line past this one, even when the sample has room for more rows.
constexpr int kLastLine = 255;

// Indexes into ColorsDialog::working. Command passes id - kIdColorsGridBackground for all six
// buttons, so the button ids must run consecutively in this order, from kIdColorsGridBackground to
// kIdColorsEventBorder.
enum Working : int {
  kGridBackground = 0,
  kGridLabels = 1,
  kGridLines = 2,
  kEventBackground = 3,
  kEventText = 4,
  kEventBorder = 5,
};

// The dialog's work: the plan window it was opened for, the colors as
// chosen so far, and whether a font was chosen.
struct ColorsDialog {
  WindowHandle window = nullptr;
  // Filled from the plan, the event or the standard colors by FillGridColors and FillEventColors,
  // changed in place by the color dialog, and copied whole into the choice on OK.
  ColorRef working[6] = {};
  // Set by ChooseSlotFont and passed on in the choice, so OK stores the font record even when no
  // color changed.
  bool fontsChanged = false;
};

// Returns the index of the matching text, or -1 when nothing matches, as with the empty text
// SelectedText gives when no line is selected.
int ChoiceOfText(const char* const (&texts)[3], const std::string& text) {
  for (int i = 0; i < 3; ++i) {
    if (text == texts[i]) return i;
  }
  return -1;
}

ColorRef FromTriple(const std::uint8_t (&triple)[3]) {
  return static_cast<ColorRef>(PlanColorFromTriple(triple));
}

// The selected event's entry; false when no event is selected.
bool SelectedEvent(const PlanWindowState& st, EventEntry* entry) {
  // Entry 0 means no selection; a read that does not return 1 also counts as none.
  return st.selection.entry != 0 && PlanReadEntry(st.plan, st.selection.entry, entry) == 1;
}

// Enables or disables the three consecutive ids starting at first, which is one group's three
// color buttons.
void EnableButtons(WindowHandle dialog, int first, bool enable) {
  for (int id = first; id < first + 3; ++id) platform::EnableDlgItem(dialog, id, enable);
}

// Three colors of a plan or an event that were never chosen are all black,
// which would draw black on black: their own colors start from the
// standard ones, so the color dialog opens at the color the user saw.
bool NeverChosen(const std::uint8_t (&a)[3], const std::uint8_t (&b)[3], const std::uint8_t (&c)[3]) {
  // A single nonzero byte in any of the three means the colors were set, so a plan color of pure
  // black alongside other colors still counts as chosen.
  for (int i = 0; i < 3; ++i) {
    if (a[i] != 0 || b[i] != 0 || c[i] != 0) return false;
  }
  return true;
}

// Grid colors follow the grid choice. User-defined (1) takes the plan's own colors, or the
// standard ones when all three are black. Desktop (2) and standard (0) are worked out by
// PlanGridColorsFor with flags 2 or 0, for sample use. The three buttons are enabled only for
// user-defined.
void FillGridColors(WindowHandle dialog, ColorsDialog& d, const PlanWindowState& st) {
  ColorRef* w = d.working;
  const int choice = ChoiceOfText(kGridTexts, plandlg::SelectedText(dialog, kIdColorsGridChoice));
  const PlanStandardColors standard = PlanReadStandardColors();
  const PlanDesktopColors desktop{platform::GetSysColor(platform::kColorWindow),
                                  platform::GetSysColor(platform::kColorWindowText)};
  if (choice == 1 && NeverChosen(st.plan.colors[kPlanBackgroundColor], st.plan.colors[kPlanLabelColor],
                                 st.plan.colors[kPlanGridColor])) {
    w[kGridBackground] = standard.gridBackground;
    w[kGridLabels] = standard.gridLabels;
    w[kGridLines] = standard.gridLines;
  } else if (choice == 1) {
    w[kGridBackground] = FromTriple(st.plan.colors[kPlanBackgroundColor]);
    w[kGridLabels] = FromTriple(st.plan.colors[kPlanLabelColor]);
    w[kGridLines] = FromTriple(st.plan.colors[kPlanGridColor]);
  } else {
    // A choice of -1, meaning nothing selected, takes flags 0 like the standard choice.
    const std::uint8_t flags = static_cast<std::uint8_t>(choice == 2 ? 2 : 0);
    const PlanGridColors grid =
        PlanGridColorsFor(flags, st.plan.colors, standard, desktop, PlanColorUse::kSample);
    w[kGridBackground] = grid.background;
    w[kGridLabels] = grid.labels;
    w[kGridLines] = grid.lines;
  }
  EnableButtons(dialog, kIdColorsGridBackground, choice == 1);
}

// Event colors are the selected event's own for choice 2 and the plan default's for choice 1, but
// only where those are not all black. Every other case falls back to the standard colors,
// including choice 2 with no event selected. The buttons are enabled for choices 1 and 2, even
// when the standard colors were used as the starting point.
void FillEventColors(WindowHandle dialog, ColorsDialog& d, const PlanWindowState& st) {
  ColorRef* w = d.working;
  const int choice = ChoiceOfText(kEventTexts, plandlg::SelectedText(dialog, kIdColorsEventChoice));
  EventEntry entry;
  std::memset(&entry, 0, sizeof entry);
  if (choice == 2 && SelectedEvent(st, &entry) &&
      !NeverChosen(entry.eventFillColor, entry.eventTextColor, entry.eventBorderColor)) {
    w[kEventBackground] = FromTriple(entry.eventFillColor);
    w[kEventText] = FromTriple(entry.eventTextColor);
    w[kEventBorder] = FromTriple(entry.eventBorderColor);
  } else if (choice == 1 && !NeverChosen(st.plan.colors[kPlanEventFillColor],
                                         st.plan.colors[kPlanEventTextColor],
                                         st.plan.colors[kPlanEventBorderColor])) {
    w[kEventBackground] = FromTriple(st.plan.colors[kPlanEventFillColor]);
    w[kEventText] = FromTriple(st.plan.colors[kPlanEventTextColor]);
    w[kEventBorder] = FromTriple(st.plan.colors[kPlanEventBorderColor]);
  } else {
    const PlanStandardColors standard = PlanReadStandardColors();
    w[kEventBackground] = standard.eventBackground;
    w[kEventText] = standard.eventText;
    w[kEventBorder] = standard.eventBorder;
  }
  EnableButtons(dialog, kIdColorsEventBackground, choice == 1 || choice == 2);
}

// Invalidates the whole dialog with erase. The sample is drawn only in answer to the paint message
// that follows, through Message.
void RepaintSample(WindowHandle dialog) { platform::InvalidateRect(dialog, nullptr, true); }

// Without a window state the dialog stays empty. Otherwise the window's fonts are made through
// PlanLoadFonts before the combo boxes are filled. Each group's colors are then filled once from
// the selection Init makes, before the first paint.
void Init(WindowHandle dialog, ColorsDialog& d) {
  PlanWindowState* st = plandlg::StateOf(d.window);
  if (st == nullptr) return;
  d.fontsChanged = false;
  PlanWindowFonts fonts(st->window);
  PlanLoadFonts(fonts, 1, &st->plan, &st->fonts);
  const WindowHandle grid = platform::GetDlgItem(dialog, kIdColorsGridChoice);
  for (const char* text : kGridTexts) platform::ComboAddString(grid, text);
  // PlanGridChoice's result indexes kGridTexts directly, so the texts must be in value order 0, 1,
  // 2.
  plandlg::SelectExact(dialog, kIdColorsGridChoice, kGridTexts[PlanGridChoice(st->plan.colorFlags)]);
  FillGridColors(dialog, d, *st);

  const WindowHandle events = platform::GetDlgItem(dialog, kIdColorsEventChoice);
  platform::ComboAddString(events, kUseStandard);
  platform::ComboAddString(events, kUsePlanDefault);
  EventEntry entry;
  // With an event selected, the starting choice is the event's own colorChoice. Without one, the
  // group caption is changed and the plan's choice for new events is used instead.
  int current = 0;
  if (SelectedEvent(*st, &entry)) {
    platform::ComboAddString(events, kUseEventOwn);
    current = entry.colorChoice;
  } else {
    platform::SetDlgItemText(dialog, kIdColorsEventGroup, kNewEventsCaption);
    current = PlanNewEventColorChoice(st->plan.colorFlags);
  }
  // A choice above 2 selects the empty text, which matches no line. Nothing is then selected, and
  // FillEventColors treats that as -1: standard colors with the buttons disabled.
  plandlg::SelectExact(dialog, kIdColorsEventChoice, current <= 2 ? kEventTexts[current] : "");
  // "Apply to all" starts unchecked every time the dialog opens.
  platform::CheckDlgButton(dialog, kIdColorsApplyAll, 0);
  FillEventColors(dialog, d, *st);
  RepaintSample(dialog);
}

// Reads the 16 custom colors from the settings, lets the color dialog edit the working color in
// place, and then writes the custom colors back.
void ChooseWorkingColor(WindowHandle dialog, ColorsDialog& d, int index) {
  PlanCustomColors custom;
  ColorLoadCustom(&custom);
  platform::ChooseColor(dialog, &d.working[index], &custom);
  // The custom colors are kept whether the choice was confirmed or not.
  ColorSaveCustom(custom);
  // The sample shows the working color as it is after the dialog, whether it changed or not.
  RepaintSample(dialog);
}

// The slot index follows from the button id: kIdColorsGridFont gives slot 0 (grid) and the next id
// gives slot 1 (event). The slot in st->plan.fontRecord is changed directly, before OK.
void ChooseSlotFont(WindowHandle dialog, ColorsDialog& d, int id, PlanWindowState* st) {
  const int slotIndex = id - kIdColorsGridFont;
  PlanFontSlot& slot = st->plan.fontRecord.slots[slotIndex];
  platform::LogFont font = PlanSlotLogFont(slot);
  // Point size in tenths of a point; the font dialog reads and returns it the same way.
  int tenths = slot.pointSize;
  // Fonts the printer has, so that the plan prints as it shows.
  const std::unique_ptr<DeviceContext> printer = platform::CreatePrinterDC();
  // Without a printer device context the font dialog does not open and nothing changes; the sample
  // is still repainted and focus returns to the button.
  if (printer && platform::ChooseFont(st->window, &font, &tenths, kMinPoints, kMaxPoints,
                                      printer.get())) {
    PlanSetSlotLogFont(&slot, font);
    slot.inUse = 1;
    slot.pointSize = static_cast<std::uint16_t>(tenths);
    // The window's font is made for the screen from the point size, as the
    // plan load makes it; the height the dialog gave is the printer's.
    PlanWindowFonts fonts(st->window);
    // The height comes from the plan window's screen resolution and the new point size, replacing
    // the printer-based height the dialog put in.
    slot.font.height = PlanFontHeight(fonts.PixelsPerInchY(), slot.pointSize);
    platform::Font*& windowFont = st->fonts[static_cast<std::size_t>(slotIndex)];
    // The old font of this slot is deleted before its pointer in st->fonts is replaced in place,
    // so the window and the sample pick up the new font with no extra copy left behind.
    if (windowFont != nullptr) fonts.DeleteFont(windowFont);
    windowFont = fonts.CreateFont(PlanSlotLogFont(slot));
    d.fontsChanged = true;
    // The plan window repaints with the new font at once, while the dialog is still open.
    st->Invalidate();
  }
  RepaintSample(dialog);
  // Focus goes back to the font button that was clicked.
  platform::SetDlgItemFocus(dialog, id);
}

// --- The sample ----------------------------------------------------------------

struct SampleGeometry {
  // The plan window's layout in pixels. DrawSample clamps lineHeight and columnWidth to at least 1
  // because DrawGrid divides by them.
  int linesTop, lineHeight, firstLine, timeLeft, columnWidth, charWidth;
};

// Fills the sample with the background brush. It draws a horizontal line every lineHeight from
// linesTop and a vertical line every columnWidth from timeLeft. It then numbers each full row to
// the left of timeLeft and centers the label text above linesTop. For example, with r.bottom 100,
// linesTop 20 and lineHeight 16, lines are drawn at 20, 36 and so on up to 100. Five rows are
// numbered, since row 4 ends exactly at 100.
void DrawGrid(DeviceContext* dc, const Rect& r, const SampleGeometry& g, const ColorRef* w) {
  ScopedBrush brush(platform::CreateSolidBrush(w[kGridBackground]));
  ScopedPen pen(platform::CreatePen(platform::kPsSolid, 1, w[kGridLines]));
  ScopedSelection brushSel(dc, brush.get());
  ScopedSelection penSel(dc, pen.get());
  dc->SetTextColor(w[kGridLabels]);
  dc->Rectangle(r.left, r.top, r.right, r.bottom);
  // Transparent mode keeps the labels from painting a background box over the grid lines.
  dc->SetBkMode(platform::kTransparent);
  for (int i = 0; i <= (r.bottom - g.linesTop) / g.lineHeight; ++i) {
    dc->MoveTo(r.left, g.linesTop + i * g.lineHeight);
    dc->LineTo(r.right, g.linesTop + i * g.lineHeight);
  }
  for (int i = 0; i <= (r.right - g.timeLeft) / g.columnWidth; ++i) {
    dc->MoveTo(g.timeLeft + i * g.columnWidth, g.linesTop);
    dc->LineTo(g.timeLeft + i * g.columnWidth, r.bottom);
  }
  const unsigned cell = platform::kDtSingleLine | platform::kDtVCenter | platform::kDtNoPrefix;
  for (int i = 0; g.linesTop + (i + 1) * g.lineHeight <= r.bottom && g.firstLine + i <= kLastLine;
       ++i) {
    // The number cell ends half a character width short of timeLeft and is right-aligned, which
    // leaves a gap before the first vertical line.
    Rect number{0, g.linesTop + i * g.lineHeight, g.timeLeft - g.charWidth / 2,
                g.linesTop + (i + 1) * g.lineHeight};
    dc->DrawText(std::to_string(g.firstLine + i), &number, cell | platform::kDtRight);
  }
  Rect labels{r.left, r.top, r.right, g.linesTop};
  dc->DrawText(kSampleLabels, &labels, cell | platform::kDtCenter);
}

void DrawEventBox(DeviceContext* dc, const Rect& r, const SampleGeometry& g, const ColorRef* w,
                  const std::string& name) {
  ScopedBrush brush(platform::CreateSolidBrush(w[kEventBackground]));
  ScopedPen pen(platform::CreatePen(platform::kPsSolid, 1, w[kEventBorder]));
  ScopedSelection brushSel(dc, brush.get());
  ScopedSelection penSel(dc, pen.get());
  dc->SetTextColor(w[kEventText]);
  // The box is inset from both sides of the time area by an eighth of its width. With r.right 400
  // and timeLeft 80, d is 40, so the box runs from 120 to 360. Vertically it covers the third row,
  // plus one pixel.
  const int d = (r.right - g.timeLeft) / 8;
  Rect box{g.timeLeft + d, g.linesTop + 2 * g.lineHeight, r.right - d,
           g.linesTop + 3 * g.lineHeight + 1};
  dc->Rectangle(box.left, box.top, box.right, box.bottom);
  dc->DrawText(name, &box,
               platform::kDtCenter | platform::kDtVCenter | platform::kDtSingleLine |
                   platform::kDtNoPrefix);
}

// Draws outside the paint cycle on the sample control's own device context. The grid is drawn with
// font slot 0 and the event box with slot 1, each inside its own ScopedSelection scope so the font
// is put back before the next step. The event box shows the selected event's name, or a
// placeholder name when no event is selected. A hollow-brush frame is drawn last, after the text
// color and background mode are restored.
void DrawSample(WindowHandle dialog, const ColorsDialog& d, PlanWindowState* st) {
  const WindowHandle sample = platform::GetDlgItem(dialog, kIdColorsSample);
  DeviceContext* dc = platform::GetDC(sample);
  // Without a device context nothing is drawn.
  if (dc == nullptr) return;
  const Rect r = platform::GetClientRect(sample);
  const SampleGeometry g{st->linesTop, std::max(1, st->lineHeight), st->firstLine,
                         st->timeLeft, std::max(1, st->columnWidth), st->charWidth};
  const ColorRef oldText = dc->GetTextColor();
  const int oldMode = dc->GetBkMode();
  {
    ScopedSelection gridFont(dc, st->fonts[0]);
    DrawGrid(dc, r, g, d.working);
  }
  {
    EventEntry entry;
    const std::string name =
        SelectedEvent(*st, &entry) ? std::string(TextOf(entry.name)) : kSampleEvent;
    ScopedSelection eventFont(dc, st->fonts[1]);
    DrawEventBox(dc, r, g, d.working, name);
  }
  dc->SetTextColor(oldText);
  dc->SetBkMode(oldMode);
  {
    // The hollow brush leaves the inside as drawn, so only the outline is added around the sample.
    ScopedSelection hollow(dc, platform::StockBrush(platform::kHollowBrush));
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
  }
  platform::ReleaseDC(sample, dc);
}

// The BeginPaint and EndPaint pair validates the dialog's update region. The sample is then drawn
// through its own device context, and only when the plan window still has its state.
void Paint(WindowHandle dialog, const ColorsDialog& d) {
  platform::PaintInfo paint;
  platform::BeginPaint(dialog, &paint);
  platform::EndPaint(dialog, &paint);
  if (PlanWindowState* st = plandlg::StateOf(d.window)) DrawSample(dialog, d, st);
}

// --- OK ------------------------------------------------------------------------

PlanColorsChoice ChoiceOf(WindowHandle dialog, const ColorsDialog& d) {
  PlanColorsChoice c;
  c.gridChoice = ChoiceOfText(kGridTexts, plandlg::SelectedText(dialog, kIdColorsGridChoice));
  if (c.gridChoice < 0) c.gridChoice = 0;
  c.eventChoice = ChoiceOfText(kEventTexts, plandlg::SelectedText(dialog, kIdColorsEventChoice));
  std::memcpy(c.working, d.working, sizeof c.working);
  c.applyToAll = platform::IsDlgButtonChecked(dialog, kIdColorsApplyAll) != 0;
  c.fontsChanged = d.fontsChanged;
  return c;
}

// The choice stored; the window repaints with it.
bool ColorsStore(PlanWindowState* st, const PlanColorsChoice& choice) {
  if (!PlanWndEdited(st, PlanEditColors(&st->plan, st->selection.entry, choice))) return false;
  st->Invalidate();
  st->RequestReload(false);
  return true;
}

// Refuses OK when the plan window has no state.
bool Ok(WindowHandle dialog, ColorsDialog& d) {
  PlanWindowState* st = plandlg::StateOf(d.window);
  return st != nullptr && ColorsStore(st, ChoiceOf(dialog, d));
}

// The sample is drawn over its static whenever the dialog paints.
platform::LResult Message(WindowHandle dialog, ColorsDialog& d, unsigned message, platform::WParam,
                          platform::LParam) {
  // Only the paint message is handled here; every other message returns 0.
  if (message != platform::kWmPaint) return 0;
  Paint(dialog, d);
  return 1;
}

// A change of selection in either combo box refills that group's colors and repaints the sample.
// Button clicks open the color or font dialog, and anything else returns false.
bool Command(WindowHandle dialog, ColorsDialog& d, int id, unsigned notification) {
  PlanWindowState* st = plandlg::StateOf(d.window);
  if (notification == platform::kCbnSelChange && st != nullptr) {
    if (id == kIdColorsGridChoice) FillGridColors(dialog, d, *st);
    if (id == kIdColorsEventChoice) FillEventColors(dialog, d, *st);
    RepaintSample(dialog);
    return true;
  }
  if (notification != platform::kBnClicked) return false;
  switch (id) {
    case kIdColorsGridBackground:
    case kIdColorsGridLabels:
    case kIdColorsGridLines:
    case kIdColorsEventBackground:
    case kIdColorsEventText:
    case kIdColorsEventBorder:
      // For example, kIdColorsEventText minus kIdColorsGridBackground gives 4, which is
      // kEventText, as long as the six ids are consecutive.
      ChooseWorkingColor(dialog, d, id - kIdColorsGridBackground);
      return true;
    case kIdColorsGridFont:
    case kIdColorsEventFont:
      // ChooseSlotFont relies on kIdColorsEventFont being kIdColorsGridFont + 1.
      if (st != nullptr) ChooseSlotFont(dialog, d, id, st);
      return true;
    default: return false;
  }
}

// Ties Init, Ok, Command and Message to the dialog session that runs under PLANDLGCOLORS.
constexpr platform::DialogHandlers<ColorsDialog> kColorsDialog{
    .init = Init, .ok = Ok, .command = Command, .message = Message, .procedure = PLANDLGCOLORS};

}  // namespace

platform::LResult PLANDLGCOLORS(WindowHandle dialog, unsigned message, platform::WParam wparam,
                                platform::LParam lparam) {
  // All messages go to the session, which calls the handlers in kColorsDialog.
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

// The dialog's state is a local that lives for the whole of RunDialog. It starts with fontsChanged
// false and the working colors zero until Init fills them.
int PlanColorsDialog(PlanWindowState* st) {
  ColorsDialog state;
  state.window = st->window;
  const int result = platform::RunDialog(kDlgPlanColors, st->window, kColorsDialog, state);
  // Any result other than OK counts as Cancel. The fonts are rebuilt from the plan, undoing the
  // window fonts that ChooseSlotFont made during the dialog.
  if (result != platform::kIdDialogOk) {
    // Cancel: the window's fonts return to what the file holds.
    PlanWindowFonts fonts(st->window);
    PlanLoadFonts(fonts, 0, &st->plan, &st->fonts);
    st->Invalidate();
  }
  return result;
}

}  // namespace tavlin
