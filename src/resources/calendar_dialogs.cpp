#include "resources/calendar_dialogs.h"

#include "platform/messages.h"

namespace tavlin {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

constexpr unsigned kLabel = platform::kSsLeft;
constexpr unsigned kEdit = platform::kWsBorder | platform::kWsTabStop | platform::kEsAutoHScroll;
constexpr unsigned kDropList =
    platform::kCbsDropDownList | platform::kWsVScroll | platform::kWsTabStop;
constexpr unsigned kButton = platform::kWsTabStop;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 14;

ControlTemplate Label(const char* text, int x, int y, int width, int id = -1) {
  return {ControlKind::kStatic, id, text, kLabel, x, y, width, 8, 0};
}
ControlTemplate Edit(int id, int x, int y, int width, int limit) {
  return {ControlKind::kEdit, id, "", kEdit, x, y, width, 12, limit};
}
ControlTemplate Ok(int x, int y) {
  return {ControlKind::kDefPushButton, 1, "&Ok", kButton, x, y, kButtonWidth, kButtonHeight, 0};
}
ControlTemplate Cancel(int x, int y) {
  return {ControlKind::kPushButton, 2, "&Cancel", kButton, x, y, kButtonWidth, kButtonHeight, 0};
}

DialogTemplate Header() {
  DialogTemplate t;
  t.id = kDlgCalendarHeader;
  t.caption = "Calendar";
  t.width = 250;
  t.height = 94;
  t.controls = {
      Label("&Description:", 14, 10, 100),
      Edit(106, 14, 20, 224, 179),
      Label("C&lass:", 14, 37, 60),
      Edit(107, 14, 46, 62, 15),
      Ok(198, 42),
      Cancel(198, 64),
      {ControlKind::kStatic, 303, "", kLabel | platform::kSsNoPrefix, 14, 66, 176, 8, 0},
  };
  return t;
}

DialogTemplate NewSchedule() {
  DialogTemplate t;
  t.id = kDlgNewSchedule;
  t.caption = "New Schedule";
  t.width = 168;
  t.height = 64;
  t.controls = {
      Label("&Type:", 10, 12, 24),
      {ControlKind::kComboBox, 131, "", kDropList | platform::kCbsSort, 34, 10, 64, 50, 0},
      Label("&Name:", 2, 36, 30),
      Edit(105, 34, 34, 64, 15),
      Ok(118, 10),
      Cancel(118, 32),
  };
  return t;
}

DialogTemplate Rename() {
  DialogTemplate t;
  t.id = kDlgRenameSchedule;
  t.caption = "Rename";
  t.width = 144;
  t.height = 64;
  t.controls = {
      Label("&Name:", 10, 14, 60),
      Edit(105, 10, 24, 64, 15),
      Ok(94, 10),
      Cancel(94, 32),
  };
  return t;
}

DialogTemplate Scale() {
  DialogTemplate t;
  t.id = kDlgCalendarScale;
  t.caption = "Scale";
  t.width = 232;
  t.height = 82;
  t.controls = {
      Label("&Time Resolution of Day's Schedule:", 4, 8, 136),
      {ControlKind::kComboBox, 132, "", kDropList, 141, 6, 40, 50, 0},
      Label("(minutes)", 185, 8, 44),
      Label("&Default Start Time:", 70, 28, 70),
      Edit(108, 141, 26, 40, 78),
      {ControlKind::kAutoCheckBox, 148, "&Save as Default for New Calendars", kButton, 48, 45, 150,
       10, 0},
      Ok(68, 62),
      Cancel(124, 62),
  };
  return t;
}

}  // namespace

std::vector<DialogTemplate> CalendarDialogTemplates() {
  return {Header(), NewSchedule(), Rename(), Scale()};
}

}  // namespace tavlin
