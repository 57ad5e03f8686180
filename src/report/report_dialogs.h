// Starting reports in the program: the report list dialog of the Reports
// menu (9027), the plan detailed reports dialog (9029), and the entry points
// the calendar window, the resource window and the event dialog call to
// print their data.
#pragma once

#include "catalog/records.h"
#include "os/types.h"
#include "plan/plan_state.h"
#include "report/reports.h"

namespace tavlin {

// Reports menu commands.
inline constexpr int kCmdResourceList = 23;
inline constexpr int kCmdCalendarList = 24;
inline constexpr int kCmdPlanList = 25;

// The frame's handler of commands 23, 24 and 25: the report list dialog.
void ReportMenuCommand(platform::WindowHandle frame, int command);

platform::LResult DLGREPORT(platform::WindowHandle dialog, unsigned message, platform::WParam wparam,
                            platform::LParam lparam);

// The plan detailed reports dialog over the plan of a plan window.
platform::LResult PLANDLGPRINT(platform::WindowHandle dialog, unsigned message, platform::WParam wparam,
                               platform::LParam lparam);
// Opens it for `plan`, owned by `planWindow`: 1 after printing, 2 on Cancel.
// Each field of the line and time ranges is refused on its own, the focus
// on it, with a message that names it and what it takes: From a line of 1
// to 255, To a line not before From; times within the valid window, To
// after From.
int RptPlanPrintDialog(platform::WindowHandle planWindow, PlanState* plan);

// Command 7 of a calendar window: the Print dialog owned by `frame`, then
// "Calendar Information" of `calendar` (the window's record as it stands,
// saved or not). Returns the job's result, or kRptJobCancelled when the
// Print dialog was cancelled.
int RptPrintCalendar(platform::WindowHandle frame, const CalendarRecord& calendar);
// Command 7 of a resource window: the same with "Resource Information".
int RptPrintResource(platform::WindowHandle frame, const ResourceRecord& resource);
// The Print button of the event dialog: "Event Detail" of the event in the
// plan's calculation block (already checked and calculated), with the
// dialog's texts; no Print dialog, the current settings.
int RptPrintEventDetail(platform::WindowHandle eventDialog, PlanState* plan, const RptEventFields& event);

}  // namespace tavlin
