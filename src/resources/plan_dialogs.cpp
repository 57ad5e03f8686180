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

constexpr unsigned kDropList =
    platform::kCbsDropDownList | platform::kCbsSort | platform::kWsVScroll | platform::kWsTabStop;
constexpr int kButtonWidth = 44;
constexpr int kListHeight = 70;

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
// A figure the dialog fills in; user text is shown as it is.
ControlTemplate Figure(int id, int x, int y, int width) {
  return {ControlKind::kStatic, id, "", resources::kLabelStyle | platform::kSsNoPrefix,
          x, y, width, 8, 0};
}

DialogTemplate Info() {
  DialogTemplate t;
  t.id = kDlgPlanInfo;
  t.caption = "Plan Information";
  t.width = 304;
  t.height = 200;
  constexpr int kField = 72;  // x of the fields
  constexpr int kLeft = 12, kLeftValue = 62, kRight = 150, kRightValue = 202;
  t.controls = {
      Label("&Description:", 6, 6, 64),
      Edit(kIdPlanDescription, kField, 4, 174, 59),
      Label("Default &Resource:", 6, 22, 64),
      DropList(kIdPlanDefaultResource, kField, 20, 84),
      Label("Default Ca&lendar:", 6, 38, 64),
      DropList(kIdPlanDefaultCalendar, kField, 36, 84),
      Label("Default Us&age:", 162, 38, 52),
      Edit(kIdPlanDefaultUsage, 216, 36, 30, 4),
      Label("&Notes:", 6, 54, 64),
      {ControlKind::kEdit, kIdPlanNotes, "",
       resources::kEditStyle | platform::kEsMultiLine | platform::kEsAutoVScroll |
           platform::kEsWantReturn | platform::kWsVScroll,
       kField, 52, 174, 44, 512},
      Group("Plan Summary", 6, 102, 240, 92),
      Label("Start Time:", kLeft, 114, 48),
      Figure(kIdPlanStartTime, kLeftValue, 114, 84),
      Label("End Time:", kLeft, 126, 48),
      Figure(kIdPlanEndTime, kLeftValue, 126, 84),
      Label("Duration:", kLeft, 138, 48),
      Figure(kIdPlanDuration, kLeftValue, 138, 84),
      Label("Total Income:", kRight, 114, 50),
      Figure(kIdPlanTotalIncome, kRightValue, 114, 40),
      Label("Total Cost:", kRight, 126, 50),
      Figure(kIdPlanTotalCost, kRightValue, 126, 40),
      Label("Events:", kRight, 138, 50),
      Figure(kIdPlanEventCount, kRightValue, 138, 40),
      Label("Total Time:", kLeft, 150, 48),
      Figure(kIdPlanTotalTime, kLeftValue, 150, 178),
      Label("Resources:", kLeft, 166, 48),
      Figure(kIdPlanResourceCount, kLeftValue, 166, 24),
      Label("Resources &Used:", 92, 166, 62),
      DropList(kIdPlanResourcesUsed, 156, 164, 84),
      Ok("&Ok", 254, 4),
      Cancel(254, 22),
  };
  return t;
}

DialogTemplate Scale() {
  DialogTemplate t;
  t.id = kDlgPlanScale;
  t.caption = "Scale";
  t.width = 244;
  t.height = 112;
  constexpr int kField = 126;
  t.controls = {
      Label("Column &Time Scale:", 6, 8, 118),
      DropList(kIdScaleColumn, kField, 6, 56),
      Label("Column &Width:", 6, 24, 118),
      Edit(kIdScaleWidth, kField, 22, 36, 79),
      Label("inches", 166, 24, 40),
      Label("Line &Height:", 6, 40, 118),
      Edit(kIdScaleHeight, kField, 38, 36, 79),
      Label("inches", 166, 40, 40),
      Label("&Mouse Cursor Resolution Units:", 6, 56, 118),
      DropList(kIdScaleUnit, kField, 54, 56),
      Label("&Event Duration Resolution:", 6, 72, 118),
      Edit(kIdScaleResolution, kField, 70, 36, 4),
      Label("(in above units)", 166, 72, 72),
      Ok("&Ok", 72, 92),
      Cancel(128, 92),
  };
  return t;
}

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
       "The Time Shift Quantity is added to the start time of each event.  Enter a postive "
       "time quantity to shift events to a later time.  Enter a negative quantity to shift "
       "events to a earlier time.",
       resources::kLabelStyle | platform::kSsNoPrefix, 12, 46, 198, 44, 0},
      Ok("&Ok", 172, 4),
      Cancel(172, 22),
  };
  return t;
}

DialogTemplate Colors() {
  DialogTemplate t;
  t.id = kDlgPlanColors;
  t.caption = "Select Colors and Fonts";
  t.width = 352;
  t.height = 160;
  constexpr int kColorButton = 52;
  t.controls = {
      Group("Planning Grid Colors", 6, 4, 176, 50),
      DropList(kIdColorsGridChoice, 12, 16, 164),
      Button(kIdColorsGridBackground, "&Background...", 12, 34, kColorButton),
      Button(kIdColorsGridLabels, "&Labels...", 68, 34, kColorButton),
      Button(kIdColorsGridLines, "L&ines...", 124, 34, kColorButton),
      {ControlKind::kGroupBox, kIdColorsEventGroup, "Event Colors", 0, 6, 58, 176, 66, 0},
      DropList(kIdColorsEventChoice, 12, 70, 164),
      Button(kIdColorsEventBackground, "Backgrou&nd...", 12, 88, kColorButton),
      Button(kIdColorsEventText, "&Text...", 68, 88, kColorButton),
      Button(kIdColorsEventBorder, "Bo&rder...", 124, 88, kColorButton),
      resources::Check(kIdColorsApplyAll, "&Apply to all existing events in plan.", 12, 108, 166),
      Button(kIdColorsGridFont, "&Grid Font...", 6, 134, 84),
      Button(kIdColorsEventFont, "&Event Font...", 98, 134, 84),
      Label("Sample", 190, 4, 60),
      {ControlKind::kStatic, kIdColorsSample, "", resources::kLabelStyle | platform::kSsNoPrefix,
       190, 14, 156, 110, 0},
      Ok("&OK", 246, 134),
      Cancel(300, 134),
  };
  return t;
}

}  // namespace

std::vector<DialogTemplate> PlanDialogTemplates() { return {Info(), Scale(), Shift(), Colors()}; }

}  // namespace tavlin
