/*
 * Each of the calendar window's four dialogs has its own builder, which fills in a DialogTemplate
 * with its id, caption, size in dialog units and a fixed list of controls made mostly with the
 * shared label, edit and push-button builders. CalendarDialogTemplates is the only entry point and
 * calls every builder once. OK and Cancel use ids 1 and 2 and share one button width, and only OK
 * passes true as the last argument to PushButton.
 */
#include "resources/calendar_dialogs.h"

#include "platform/messages.h"
#include "resources/template_builders.h"

namespace tavlin {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

using resources::Edit;
using resources::Label;

// A drop-down list with a vertical scroll bar that is reached by Tab. NewSchedule adds sorting to
// it, and Scale uses it unsorted.
constexpr unsigned kDropList =
    platform::kCbsDropDownList | platform::kWsVScroll | platform::kWsTabStop;
constexpr int kButtonWidth = 40;

ControlTemplate Ok(int x, int y) { return resources::PushButton(1, "&OK", x, y, kButtonWidth, true); }
ControlTemplate Cancel(int x, int y) { return resources::PushButton(2, "&Cancel", x, y, kButtonWidth); }

// The empty static 303 gets the no-prefix style, so any "&" in the text it later shows is drawn as
// a literal character, not as a mnemonic.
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
      {ControlKind::kStatic, 303, "", resources::kLabelStyle | platform::kSsNoPrefix, 14, 66, 176, 8, 0},
  };
  return t;
}

// The OK and Cancel buttons sit in a column at x 134, 22 units apart (y 10 and 32), to the right
// of the 82-unit-wide fields that start at x 34.
DialogTemplate NewSchedule() {
  DialogTemplate t;
  t.id = kDlgNewSchedule;
  t.caption = "New Schedule";
  t.width = 184;
  t.height = 64;
  // The type box is wide enough for its longest entry, "Do Not Repeat".
  t.controls = {
      Label("&Type:", 8, 12, 26),
      {ControlKind::kComboBox, 131, "", kDropList | platform::kCbsSort, 34, 10, 82, 50, 0},
      Label("&Name:", 8, 36, 26),
      Edit(105, 34, 34, 82, 15),
      Ok(134, 10),
      Cancel(134, 32),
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

// Unlike NewSchedule, the resolution combo box has no sort style. Its entries therefore appear in
// whatever order they are added.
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
      {ControlKind::kAutoCheckBox, 148, "&Save as Default for New Calendars", resources::kButtonStyle, 48, 45, 150,
       10, 0},
      Ok(68, 62),
      Cancel(124, 62),
  };
  return t;
}

}  // namespace

// Each call builds a new template, and the vector holds them in the order Header, NewSchedule,
// Rename, Scale.
std::vector<DialogTemplate> CalendarDialogTemplates() {
  return {Header(), NewSchedule(), Rename(), Scale()};
}

}  // namespace tavlin
