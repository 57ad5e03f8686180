/*
 * Nine dialog templates for the plan window's events are built here from small local helpers for
 * buttons, fill-in texts and list boxes. Picker and LineDialog are shared builders: each one
 * produces three dialogs that differ only in id, caption and, for the line dialogs, the prompt.
 * The control ids come from the header's enum. That enum reuses the same values across dialogs,
 * and Predecessors and Assignments share the insert, delete and move ids. EventDialogTemplates
 * calls every builder and returns the templates together.
 */
#include "resources/event_dialogs.h"

#include "platform/messages.h"
#include "resources/template_builders.h"

namespace tavlin {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

using resources::Check;
using resources::Edit;
using resources::Label;

// A bordered list with a vertical scroll bar that is reached by Tab. Lists that show what the user
// has chosen keep this unsorted style, which the Move Up and Move Down buttons beside them need.
constexpr unsigned kListStyle = platform::kWsBorder | platform::kWsVScroll | platform::kWsTabStop;
// Used for the source lists: existing events, resources and calendars.
constexpr unsigned kSortedList = kListStyle | platform::kLbsSort;
// The no-prefix style makes an "&" in filled-in text display literally instead of underlining the
// next character.
constexpr unsigned kValueStyle = resources::kLabelStyle | platform::kSsNoPrefix;
constexpr int kButtonWidth = 48;

// Width defaults to kButtonWidth and def to false, so only calls that pass true ask for a default
// button.
ControlTemplate Button(int id, const char* text, int x, int y, int width = kButtonWidth,
                       bool def = false) {
  return resources::PushButton(id, text, x, y, width, def);
}
ControlTemplate Ok(int x, int y) { return Button(platform::kIdDialogOk, "&OK", x, y, kButtonWidth, true); }
ControlTemplate Cancel(int x, int y) { return Button(platform::kIdDialogCancel, "&Cancel", x, y); }
// A text the dialog fills in.
ControlTemplate Value(int id, int x, int y, int width) {
  // The height is fixed at 8 units, the same as one line of label text.
  return {ControlKind::kStatic, id, "", kValueStyle, x, y, width, 8, 0};
}
ControlTemplate List(int id, unsigned style, int x, int y, int width, int height) {
  return {ControlKind::kListBox, id, "", style, x, y, width, height, 0};
}

// The event: the figures on the left, the lists on the right.
DialogTemplate Event() {
  constexpr int kField = 92;  // where the fields of the left block begin
  constexpr int kRight = 332; // the right column
  constexpr int kRightWidth = 110;
  // Left-block labels start at x 8 and are 82 wide, so fields begin at kField 92. The right column
  // runs from 332 to 332 + 110 = 442, which leaves the same 8-unit margin inside the 450-unit
  // width.
  DialogTemplate t;
  t.id = kDlgEvent;
  t.caption = "Event Information";
  t.width = 450;
  t.height = 262;
  // Rows step down by about 18 units. The button row at y 242 places OK, Cancel, Calculate and
  // Print left to right, ending at 392 + 50 = 442 in line with the right column.
  t.controls = {
      Label("&Name:", 8, 12, 82),
      Edit(kIdEventName, kField, 10, 72, 15),
      Label("&Line:", 170, 12, 24),
      Edit(kIdEventLine, 196, 10, 24, 3),
      Label("Cl&ass:", 228, 12, 28),
      Edit(kIdEventClass, 258, 10, 64, 15),
      Label("&Description:", 8, 30, 82),
      Edit(kIdEventDescription, kField, 28, 230, 59),
      Label("&Start Time:", 8, 48, 82),
      Edit(kIdEventStart, kField, 46, 72, 19),
      Label("End Time:", 172, 48, 42),
      Value(kIdEventEnd, 216, 48, 106),
      Label("Calculate &based on:", 8, 66, 82),
      {ControlKind::kComboBox, kIdEventMethod, "",
       platform::kCbsDropDownList | platform::kCbsSort | platform::kWsVScroll | platform::kWsTabStop,
       kField, 64, 110, 60, 0},
      Label("Da&ys:", 8, 84, 26),
      Edit(kIdEventDays, 36, 82, 30, 0),
      Label("&Hrs:", 74, 84, 20),
      Edit(kIdEventHours, 96, 82, 24, 0),
      Label("&Min:", 128, 84, 20),
      Edit(kIdEventMinutes, 150, 82, 24, 0),
      Check(kIdEventShowDays, "Sho&w Days", 186, 83, 60),
      Check(kIdEventDayIs8Hours, "&1 Day = 8 Hrs.", 250, 83, 72),
      Label("Duration:", 8, 100, 82),
      Value(kIdEventDuration, kField, 100, 230),
      Label("Resource Time:", 8, 112, 82),
      Value(kIdEventTotalTime, kField, 112, 230),
      Label("Fi&xed Cost:", 8, 130, 82),
      Edit(kIdEventFixedCost, kField, 128, 60, 9),
      Label("Fixed &Income:", 166, 130, 78),
      Edit(kIdEventFixedIncome, 246, 128, 60, 9),
      Label("Resource Cost:", 8, 146, 82),
      Value(kIdEventResourceCost, kField, 146, 70),
      Label("Resource Income:", 166, 146, 78),
      Value(kIdEventResourceIncome, 246, 146, 76),
      Label("Total Cost:", 8, 158, 82),
      Value(kIdEventTotalCost, kField, 158, 70),
      Label("Total Income:", 166, 158, 78),
      Value(kIdEventTotalIncome, 246, 158, 76),
      Label("No&tes:", 8, 174, 82),
      {ControlKind::kEdit, kIdEventNotes, "",
       resources::kEditStyle | platform::kEsMultiLine | platform::kEsWantReturn |
           platform::kEsAutoVScroll | platform::kWsVScroll,
       8, 184, 314, 50, 511},
      Label("Resource Usage", kRight, 12, kRightWidth),
      List(kIdEventUsage, kListStyle | platform::kLbsNoSel, kRight, 22, kRightWidth, 46),
      Label("Predecessors:", kRight, 74, kRightWidth),
      List(kIdEventPredecessorList, kListStyle | platform::kLbsNoSel, kRight, 84, kRightWidth, 38),
      Button(kIdEventPredecessors, "Pr&edecessors...", kRight, 124, 72),
      Label("Resources:", kRight, 146, kRightWidth),
      List(kIdEventResourceList, kListStyle | platform::kLbsNoSel, kRight, 156, kRightWidth, 38),
      Button(kIdEventResources, "&Resources...", kRight, 196, 72),
      Value(kIdEventMoneyNote, 8, 245, 204),
      Ok(216, 242),
      Cancel(270, 242),
      Button(kIdEventCalculate, "Calc&ulate", 332, 242, 54),
      Button(kIdEventPrint, "&Print", 392, 242, 50),
  };
  return t;
}

// The two lists are 86 units tall and sit side by side. Between them, four 52-wide buttons at x
// 106 are stacked every 18 units (y 18, 36, 54, 72).
DialogTemplate Predecessors() {
  DialogTemplate t;
  t.id = kDlgPredecessors;
  t.caption = "Predecessors";
  t.width = 280;
  t.height = 132;
  t.controls = {
      Label("Existing Events:", 8, 8, 92),
      List(kIdPriorExisting, kSortedList, 8, 18, 92, 86),
      Button(kIdListInsert, "&Insert", 106, 18, 52),
      Button(kIdListDelete, "&Delete", 106, 36, 52),
      Button(kIdListUp, "Move &Up", 106, 54, 52),
      Button(kIdListDown, "Move Do&wn", 106, 72, 52),
      Label("Selected Predecessors:", 164, 8, 108),
      List(kIdPriorSelected, kListStyle, 164, 18, 108, 86),
      Ok(170, 112),
      Cancel(224, 112),
  };
  return t;
}

DialogTemplate Assignments() {
  DialogTemplate t;
  t.id = kDlgAssignments;
  t.caption = "Resources";
  t.width = 330;
  t.height = 204;
  // The no-prefix patch below uses index 10, counted from the start of this list. Adding or
  // removing any of the first ten controls would move that style onto a different control.
  t.controls = {
      Label("Resources:", 8, 8, 100),
      List(kIdAssignResources, kSortedList, 8, 18, 100, 66),
      Label("Usage &%:", 114, 8, 44),
      Edit(kIdAssignUsage, 114, 18, 30, 3),
      Label("Calendars:", 160, 8, 98),
      List(kIdAssignCalendars, kSortedList, 160, 18, 98, 66),
      Button(kIdAssignReplace, "&Replace", 266, 18, 56),
      Button(kIdListInsert, "&Insert", 266, 36, 56),
      Button(kIdAssignAdd, "&Add", 266, 54, 56),
      Label("Selected Resources:", 8, 92, 120),
      Label("Resource (Usage %) Calendar", 8, 102, 248),
      List(kIdAssignSelected, kListStyle, 8, 112, 248, 66),
      Button(kIdListDelete, "&Delete", 266, 112, 56),
      Button(kIdListUp, "Move &Up", 266, 130, 56),
      Button(kIdListDown, "Move Do&wn", 266, 148, 56),
      Ok(208, 184),
      Cancel(266, 184),
  };
  // The heading names the columns: its "&" is no mnemonic.
  t.controls[10].style |= platform::kSsNoPrefix;
  return t;
}

// The combo box is a drop-down, not a drop-down list, so a name can be typed as well as picked.
// Auto horizontal scroll lets typed text run past the box's 86-unit width.
DialogTemplate Picker(int id, const char* caption) {
  DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.width = 190;
  t.height = 52;
  t.controls = {
      Label("&Name:", 8, 10, 28),
      {ControlKind::kComboBox, kIdPickName, "",
       platform::kCbsDropDown | platform::kCbsSort | platform::kCbsAutoHScroll | platform::kWsVScroll |
           platform::kWsTabStop,
       38, 8, 86, 80, 15},
      Button(platform::kIdDialogOk, "&OK", 134, 8, kButtonWidth, true),
      Cancel(134, 28),
  };
  return t;
}

// The label is 80 units wide, so the edit starts at x 90. OK and Cancel are in the same place as
// in Picker.
DialogTemplate LineDialog(int id, const char* caption, const char* label) {
  DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.width = 190;
  t.height = 52;
  t.controls = {
      Label(label, 8, 10, 80),
      Edit(kIdLineNumber, 90, 8, 28, 3),
      Button(platform::kIdDialogOk, "&OK", 134, 8, kButtonWidth, true),
      Cancel(134, 28),
  };
  return t;
}

}  // namespace

// Duplicate, Delete and Modify each get their own Picker template with its own id. Insert, Clear
// and Delete Line each get a LineDialog; only Insert Line uses a different prompt.
std::vector<DialogTemplate> EventDialogTemplates() {
  return {Event(),
          Predecessors(),
          Assignments(),
          Picker(kDlgDuplicateEvent, "Duplicate"),
          Picker(kDlgDeleteEvent, "Delete"),
          Picker(kDlgModifyEvent, "Modify"),
          LineDialog(kDlgInsertLine, "Insert Line", "&Insert before line:"),
          LineDialog(kDlgClearLine, "Clear Line", "&Line:"),
          LineDialog(kDlgDeleteLine, "Delete Line", "&Line:")};
}

}  // namespace tavlin
