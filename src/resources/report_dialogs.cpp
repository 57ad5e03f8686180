/*
 * Builds the four printing dialog templates: a progress box with only Cancel, a report list, the
 * Print dialog with margins, pages and copies, and the plan detailed reports dialog. Every push
 * button comes from one local wrapper with a fixed 44-unit width. ReportDialogTemplates builds all
 * four on each call, and ReportDialogTemplate picks one by dialog id from such a freshly built
 * list.
 */
#include "resources/report_dialogs.h"

#include "platform/messages.h"
#include "resources/template_builders.h"

namespace tavlin {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

using resources::Check;
using resources::Edit;
using resources::Group;
using resources::Label;
using resources::Radio;

constexpr int kButtonWidth = 44;

// def defaults to false, so only the calls that pass true ask PushButton for the default button.
ControlTemplate Button(int id, const char* text, int x, int y, bool def = false) {
  return resources::PushButton(id, text, x, y, kButtonWidth, def);
}

// Cancel is the only button and gets def true, so Enter in the box goes to Cancel.
DialogTemplate Abort() {
  DialogTemplate t;
  t.id = kDlgPrintAbort;
  t.caption = "Print";
  t.width = 140;
  t.height = 60;
  t.controls = {
      {ControlKind::kStatic, kIdAbortText, "Printing in progress...", platform::kSsCenter, 10, 10,
       120, 8, 0},
      Button(platform::kIdDialogCancel, "&Cancel", 48, 34, true),
  };
  return t;
}

// Caption and heading are left empty here. The list is sorted and built with kLbsNoSel, so its
// lines can be shown but not selected, and Print is the default button.
DialogTemplate ReportList() {
  DialogTemplate t;
  t.id = kDlgReportList;
  t.caption = "";
  t.width = 300;
  t.height = 150;
  t.controls = {
      {ControlKind::kStatic, kIdReportHeading, "", resources::kLabelStyle | platform::kSsNoPrefix, 8, 6, 230, 8, 0},
      {ControlKind::kListBox, kIdReportList, "",
       platform::kLbsSort | platform::kLbsNoSel | platform::kWsVScroll | platform::kWsBorder, 8, 18,
       230, 124, 0},
      Button(kIdReportPrint, "&Print...", 248, 18, true),
      Button(platform::kIdDialogCancel, "&Cancel", 248, 38),
  };
  return t;
}

DialogTemplate Print() {
  DialogTemplate t;
  t.id = kDlgPrint;
  t.caption = "Print";
  t.width = 240;
  t.height = 128;
  // Labels and radio texts get room for their widest letters with a
  // margin: a proportional font must not cut "Bottom:" or "Range From:".
  t.controls = {
      Group("Margins (inches)", 6, 4, 174, 46),
      Label("&Left:", 12, 17, 30),
      Edit(kIdLeftMargin, 44, 15, 34, 40),
      Label("&Top:", 92, 17, 38),
      Edit(kIdTopMargin, 132, 15, 34, 40),
      Label("&Right:", 12, 33, 30),
      Edit(kIdRightMargin, 44, 31, 34, 40),
      Label("&Bottom:", 92, 33, 38),
      Edit(kIdBottomMargin, 132, 31, 34, 40),
      Group("Pages", 6, 54, 174, 44),
      Radio(kIdRangeAll, "&All", 12, 66, 40, true),
      Radio(kIdRangeFrom, "Ra&nge From:", 12, 80, 76),
      Edit(kIdRangeFirst, 90, 79, 28, 5),
      Label("To:", 122, 81, 18),
      Edit(kIdRangeLast, 142, 79, 28, 5),
      Label("C&opies:", 12, 108, 36),
      Edit(kIdCopies, 50, 106, 28, 2),
      Button(platform::kIdDialogOk, "&OK", 188, 8, true),
      Button(platform::kIdDialogCancel, "&Cancel", 188, 26),
      Button(kIdPrintSetup, "&Setup...", 188, 44),
  };
  return t;
}

DialogTemplate PlanPrint() {
  DialogTemplate t;
  t.id = kDlgPlanPrint;
  t.caption = "Plan Detailed Reports";
  t.width = 256;
  t.height = 166;
  t.controls = {
      Group("Report", 6, 4, 182, 26),
      Radio(kIdPlanSummary, "Plan &Summary", 12, 15, 84, true),
      Radio(kIdPlanLayout, "Plan &Layout", 100, 15, 80),
      Group("Lines", 6, 34, 182, 40),
      Radio(kIdRangeAll, "&All in plan.", 12, 45, 80, true),
      Radio(kIdRangeFrom, "&From:", 12, 59, 48),
      Edit(kIdRangeFirst, 62, 58, 30, 5),
      Label("To:", 98, 60, 18),
      Edit(kIdRangeLast, 118, 58, 30, 5),
      Group("Time", 6, 78, 244, 40),
      Radio(kIdTimeAll, "All in pla&n.", 12, 89, 80, true),
      Radio(kIdTimeFrom, "Fro&m:", 12, 103, 48),
      Edit(kIdTimeFirst, 62, 102, 76, 39),
      Label("To:", 144, 104, 18),
      Edit(kIdTimeLast, 164, 102, 76, 39),
      Check(kIdRemoveGridBackground, "Remove &Grid Background Color.", 12, 124, 200),
      Check(kIdWhiteEventBackgrounds, "Use White for &Event Backgrounds.", 12, 138, 200),
      Button(platform::kIdDialogOk, "&OK", 200, 8, true),
      Button(platform::kIdDialogCancel, "&Cancel", 200, 26),
  };
  return t;
}

}  // namespace

std::vector<DialogTemplate> ReportDialogTemplates() {
  return {Abort(), ReportList(), Print(), PlanPrint()};
}

DialogTemplate ReportDialogTemplate(int id) {
  // The range-for keeps the temporary vector alive through the loop, and returning t copies the
  // match out before the vector is destroyed. Matches are checked in the order Abort, ReportList,
  // Print, PlanPrint.
  for (DialogTemplate& t : ReportDialogTemplates()) {
    if (t.id == id) return t;
  }
  // An id none of the four carries, such as kDlgPlanInfo, falls through to a default-constructed
  // template.
  return {};
}

}  // namespace tavlin
