// The templates of the printing dialogs: the abort box (9026), the report
// list (9027), the Print dialog (9028) and the plan detailed reports
// (9029), with the ids of their controls. Positions are in dialog units.
#pragma once

#include <vector>

#include "platform/dialog.h"
#include "strings/string_table.h"

namespace tavlin {

inline constexpr int kDlgPrintAbort = 9026;
inline constexpr int kDlgReportList = 9027;
inline constexpr int kDlgPrint = 9028;
inline constexpr int kDlgPlanPrint = 9029;

// Controls, by dialog.
enum ReportControlId : int {
  // 9026
  kIdAbortText = 9027,
  // 9027
  kIdReportPrint = 27,
  kIdReportHeading = 303,
  kIdReportList = 134,
  // 9028 (the page range edits are shared with 9029's line range)
  kIdLeftMargin = 135,
  kIdTopMargin = 136,
  kIdRightMargin = 137,
  kIdBottomMargin = 138,
  kIdRangeFirst = 139,
  kIdRangeLast = 140,
  kIdCopies = 141,
  kIdRangeAll = 321,
  kIdRangeFrom = 322,
  kIdPrintSetup = 36,
  // 9029
  kIdTimeFirst = 142,
  kIdTimeLast = 143,
  kIdTimeAll = 331,
  kIdTimeFrom = 332,
  kIdPlanSummary = 341,
  kIdPlanLayout = 342,
  kIdRemoveGridBackground = 180,
  kIdWhiteEventBackgrounds = 181,
};


std::vector<platform::DialogTemplate> ReportDialogTemplates();
platform::DialogTemplate ReportDialogTemplate(int id);

}  // namespace tavlin
