/*
 * Builds the layouts of four plan option dialogs as platform DialogTemplate values: plan
 * information, scale, event shift, and colors and fonts. Small local helpers wrap the shared
 * resources builders to fix this file's button width, drop-list style and figure style. Each
 * dialog function fills an id, caption, size and control list in dialog units. PlanDialogTemplates
 * gathers the four and builds them afresh on each call, so nothing here keeps state.
 */
#include "resources/plan_dialogs.h"

#include "platform/messages.h"
#include "resources/template_builders.h"

namespace tavlin {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

using resources::Edit;
using resources::Group;
using resources::Label;

// Drop lists here are sorted, scroll vertically and are tab stops; Unsorted strips only the sort
// bit.
constexpr unsigned kDropList =
    platform::kCbsDropDownList | platform::kCbsSort | platform::kWsVScroll | platform::kWsTabStop;
constexpr int kButtonWidth = 44;
// For a drop-down list combo box the height sets how far the list opens, not the height of the
// closed box.
constexpr int kListHeight = 70;

// Passes true for PushButton's last flag, which report_dialogs names def and Cancel leaves unset.
ControlTemplate Ok(const char* text, int x, int y) {
  return resources::PushButton(platform::kIdDialogOk, text, x, y, kButtonWidth, true);
}
ControlTemplate Cancel(int x, int y) {
  return resources::PushButton(platform::kIdDialogCancel, "&Cancel", x, y, kButtonWidth);
}
ControlTemplate Button(int id, const char* text, int x, int y, int width) {
  return resources::PushButton(id, text, x, y, width);
}
ControlTemplate DropList(int id, int x, int y, int width) {
  return {ControlKind::kComboBox, id, "", kDropList, x, y, width, kListHeight, 0};
}
// Takes the template by value and returns the copy with only kCbsSort cleared, so items keep the
// order they are added in.
ControlTemplate Unsorted(ControlTemplate list) {
  list.style &= ~platform::kCbsSort;
  return list;
}
// A figure the dialog fills in; user text is shown as it is.
ControlTemplate Figure(int id, int x, int y, int width) {
  return {ControlKind::kStatic, id, "", resources::kLabelStyle | platform::kSsNoPrefix,
          x, y, width, 8, 0};
}

// Labels 80 wide from x 6 end at 86, 4 units before the fields at x 90. In the summary, rows are
// 12 units apart in two columns, for example Start Time at x 12 with its figure at 74, and Total
// Income at 150 with its figure at 214. The group spans y 118 to 212 (118 + 94), inside the
// 218-unit height.
DialogTemplate Info() {
  DialogTemplate t;
  t.id = kDlgPlanInfo;
  t.caption = "Plan Information";
  t.width = 318;
  t.height = 218;
  constexpr int kLabel = 80;  // width of the labels of the fields
  constexpr int kField = 90;  // x of the fields
  constexpr int kLeft = 12, kLeftValue = 74, kRight = 150, kRightValue = 214;
  // The notes edit is written out in full, not built by Edit, so it can add multi-line and scroll
  // styles; kEsWantReturn makes Enter start a new line instead of pressing the default button.
  t.controls = {
      Label("&Description:", 6, 6, kLabel),
      Edit(kIdPlanDescription, kField, 4, 170, 59),
      Label("Default &Resource:", 6, 22, kLabel),
      DropList(kIdPlanDefaultResource, kField, 20, 90),
      Label("Default Ca&lendar:", 6, 38, kLabel),
      DropList(kIdPlanDefaultCalendar, kField, 36, 90),
      Label("Default Us&age:", 6, 54, kLabel),
      Edit(kIdPlanDefaultUsage, kField, 52, 30, 4),
      Label("&Notes:", 6, 70, kLabel),
      {ControlKind::kEdit, kIdPlanNotes, "",
       resources::kEditStyle | platform::kEsMultiLine | platform::kEsAutoVScroll |
           platform::kEsWantReturn | platform::kWsVScroll,
       kField, 68, 170, 44, 512},
      Group("Plan Summary", 6, 118, 254, 94),
      Label("Start Time:", kLeft, 130, 60),
      Figure(kIdPlanStartTime, kLeftValue, 130, 72),
      Label("End Time:", kLeft, 142, 60),
      Figure(kIdPlanEndTime, kLeftValue, 142, 72),
      Label("Duration:", kLeft, 154, 60),
      Figure(kIdPlanDuration, kLeftValue, 154, 72),
      Label("Total Income:", kRight, 130, 62),
      Figure(kIdPlanTotalIncome, kRightValue, 130, 44),
      Label("Total Cost:", kRight, 142, 62),
      Figure(kIdPlanTotalCost, kRightValue, 142, 44),
      Label("Events:", kRight, 154, 62),
      Figure(kIdPlanEventCount, kRightValue, 154, 44),
      Label("Total Time:", kLeft, 166, 60),
      Figure(kIdPlanTotalTime, kLeftValue, 166, 180),
      Label("Resources:", kLeft, 184, 60),
      Figure(kIdPlanResourceCount, kLeftValue, 184, 22),
      Label("Resources &Used:", 100, 184, 72),
      DropList(kIdPlanResourcesUsed, 172, 182, 84),
      Ok("&OK", 268, 4),
      Cancel(268, 22),
  };
  return t;
}

DialogTemplate Scale() {
  DialogTemplate t;
  t.id = kDlgPlanScale;
  t.caption = "Scale";
  t.width = 280;
  t.height = 112;
  constexpr int kLabel = 142;
  constexpr int kField = 150;
  constexpr int kAfter = 190;  // x of the words after a field
  // kAfter is 190 because each 36-wide edit at x 150 ends at 186, leaving 4 units. OK at 88 and
  // Cancel ending at 192 leave 88 units on each side of the 280-wide dialog.
  t.controls = {
      Label("Column &Time Scale:", 6, 8, kLabel),
      // In the order of the scales (Day, Week, Month, Year), not sorted.
      Unsorted(DropList(kIdScaleColumn, kField, 6, 60)),
      Label("Column &Width:", 6, 24, kLabel),
      Edit(kIdScaleWidth, kField, 22, 36, 79),
      Label("inches", kAfter, 24, 40),
      Label("Line &Height:", 6, 40, kLabel),
      Edit(kIdScaleHeight, kField, 38, 36, 79),
      Label("inches", kAfter, 40, 40),
      Label("&Mouse Cursor Resolution Units:", 6, 56, kLabel),
      DropList(kIdScaleUnit, kField, 54, 60),
      Label("&Event Duration Resolution:", 6, 72, kLabel),
      Edit(kIdScaleResolution, kField, 70, 36, 4),
      Label("(in above units)", kAfter, 72, 84),
      Ok("&OK", 88, 92),
      Cancel(148, 92),
  };
  return t;
}

// The frame spans x 6 to 216; the text inside it starts at x 12 and is 198 wide, so it ends at 210
// and keeps a 6-unit inset on both sides.
DialogTemplate Shift() {
  DialogTemplate t;
  t.id = kDlgPlanShift;
  t.caption = "Shift All Events";
  t.width = 222;
  t.height = 100;
  t.controls = {
      Label("&Time Shift Quantity:", 6, 8, 80),
      Edit(kIdShiftQuantity, 88, 6, 50, 79),
      Label("&Units:", 6, 24, 80),
      DropList(kIdShiftUnit, 88, 22, 50),
      {ControlKind::kFrame, kIdShiftFrame, "", 0, 6, 42, 210, 52, 0},
      {ControlKind::kStatic, kIdShiftText,
       "The Time Shift Quantity is added to the start time of each event.  Enter a positive "
       "time quantity to shift events to a later time.  Enter a negative quantity to shift "
       "events to an earlier time.",
       resources::kLabelStyle | platform::kSsNoPrefix, 12, 46, 198, 44, 0},
      Ok("&OK", 172, 4),
      Cancel(172, 22),
  };
  return t;
}

// Each group's buttons sit at x 12, 82 and 152, 66 wide, so the last ends at 218, 6 units inside
// the group's edge at 224. Event Colors is written out rather than built by Group so that it
// carries an id.
DialogTemplate Colors() {
  DialogTemplate t;
  t.id = kDlgPlanColors;
  t.caption = "Select Colors and Fonts";
  t.width = 396;
  t.height = 160;
  constexpr int kColorButton = 66;
  constexpr int kSampleLeft = 232;
  t.controls = {
      Group("Planning Grid Colors", 6, 4, 218, 50),
      DropList(kIdColorsGridChoice, 12, 16, 206),
      Button(kIdColorsGridBackground, "&Background...", 12, 34, kColorButton),
      Button(kIdColorsGridLabels, "&Labels...", 82, 34, kColorButton),
      Button(kIdColorsGridLines, "L&ines...", 152, 34, kColorButton),
      {ControlKind::kGroupBox, kIdColorsEventGroup, "Event Colors", 0, 6, 58, 218, 66, 0},
      DropList(kIdColorsEventChoice, 12, 70, 206),
      Button(kIdColorsEventBackground, "Backgrou&nd...", 12, 88, kColorButton),
      Button(kIdColorsEventText, "&Text...", 82, 88, kColorButton),
      Button(kIdColorsEventBorder, "Bo&rder...", 152, 88, kColorButton),
      resources::Check(kIdColorsApplyAll, "&Apply to all existing events in plan.", 12, 108, 206),
      Button(kIdColorsGridFont, "&Grid Font...", 6, 134, 90),
      Button(kIdColorsEventFont, "&Event Font...", 104, 134, 90),
      Label("Sample", kSampleLeft, 4, 60),
      {ControlKind::kStatic, kIdColorsSample, "", resources::kLabelStyle | platform::kSsNoPrefix,
       kSampleLeft, 14, 158, 110, 0},
      Ok("&OK", 292, 134),
      Cancel(346, 134),
  };
  return t;
}

}  // namespace

// Returns Info, Scale, Shift and Colors in that order, each newly built, so changing a returned
// template affects no later call.
std::vector<DialogTemplate> PlanDialogTemplates() { return {Info(), Scale(), Shift(), Colors()}; }

}  // namespace tavlin
