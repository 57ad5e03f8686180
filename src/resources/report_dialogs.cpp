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

ControlTemplate Button(int id, const char* text, int x, int y, bool def = false) {
  return resources::PushButton(id, text, x, y, kButtonWidth, def);
}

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
  t.width = 220;
  t.height = 128;
  t.controls = {
      Group("Margins (inches)", 6, 4, 150, 46),
      Label("&Left:", 12, 17, 24),
      Edit(kIdLeftMargin, 38, 15, 34, 40),
      Label("&Top:", 84, 17, 24),
      Edit(kIdTopMargin, 112, 15, 34, 40),
      Label("&Right:", 12, 33, 24),
      Edit(kIdRightMargin, 38, 31, 34, 40),
      Label("&Bottom:", 84, 33, 28),
      Edit(kIdBottomMargin, 112, 31, 34, 40),
      Group("Pages", 6, 54, 150, 44),
      Radio(kIdRangeAll, "&All", 12, 66, 40, true),
      Radio(kIdRangeFrom, "Ra&nge From:", 12, 80, 56),
      Edit(kIdRangeFirst, 70, 79, 28, 5),
      Label("To:", 102, 81, 14),
      Edit(kIdRangeLast, 118, 79, 28, 5),
      Label("C&opies:", 12, 108, 30),
      Edit(kIdCopies, 44, 106, 28, 2),
      Button(platform::kIdDialogOk, "&Ok", 168, 8, true),
      Button(platform::kIdDialogCancel, "&Cancel", 168, 26),
      Button(kIdPrintSetup, "&Setup...", 168, 44),
  };
  return t;
}

DialogTemplate PlanPrint() {
  DialogTemplate t;
  t.id = kDlgPlanPrint;
  t.caption = "Plan Detailed Reports";
  t.width = 240;
  t.height = 166;
  t.controls = {
      Group("Report", 6, 4, 170, 26),
      Radio(kIdPlanSummary, "Plan &Summary", 12, 15, 80, true),
      Radio(kIdPlanLayout, "Plan &Layout", 96, 15, 70),
      Group("Lines", 6, 34, 170, 40),
      Radio(kIdRangeAll, "&All in plan.", 12, 45, 70, true),
      Radio(kIdRangeFrom, "&From:", 12, 59, 34),
      Edit(kIdRangeFirst, 48, 58, 30, 5),
      Label("To:", 84, 60, 14),
      Edit(kIdRangeLast, 100, 58, 30, 5),
      Group("Time", 6, 78, 226, 40),
      Radio(kIdTimeAll, "All in pla&n.", 12, 89, 70, true),
      Radio(kIdTimeFrom, "Fro&m:", 12, 103, 34),
      Edit(kIdTimeFirst, 48, 102, 76, 39),
      Label("To:", 128, 104, 14),
      Edit(kIdTimeLast, 144, 102, 76, 39),
      Check(kIdRemoveGridBackground, "Remove &Grid Background Color.", 12, 124, 200),
      Check(kIdWhiteEventBackgrounds, "Use White for &Event Backgrounds.", 12, 138, 200),
      Button(platform::kIdDialogOk, "&Ok", 186, 8, true),
      Button(platform::kIdDialogCancel, "&Cancel", 186, 26),
  };
  return t;
}

}  // namespace

std::vector<DialogTemplate> ReportDialogTemplates() {
  return {Abort(), ReportList(), Print(), PlanPrint()};
}

DialogTemplate ReportDialogTemplate(int id) {
  for (DialogTemplate& t : ReportDialogTemplates()) {
    if (t.id == id) return t;
  }
  return {};
}

}  // namespace tavlin
