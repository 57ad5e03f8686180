/*
 * Starts every printed report that a window or dialog asks for. The report list dialog fills its
 * list box from one catalog and prints the matching list report. The plan detailed reports dialog
 * checks its line and time ranges and prints either the plan summary or the plan layout. Three
 * more entry points print one calendar, one resource or one event. Each path refuses to start
 * while a job runs, usually shows the Print dialog, fills a page state and passes a lambda around
 * the report procedure to RptPrintJob. The dialogs are driven by DialogHandlers tables given to
 * RunDialog, and their procedures forward every message to DialogSessionProc.
 */
#include "report/report_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "childwin/dialog_refuse.h"
#include "messages/notify.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan/plan_view_options.h"
#include "platform/dialog.h"
#include "platform/dialog_session.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "report/layout_report.h"
#include "report/print_job.h"
#include "resources/report_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::WindowHandle;

namespace {

// A string id with no text gives an empty string, so a caption or title may come out blank rather
// than fail.
std::string Str(int id) { return std::string(StringText(id).value_or("")); }

// Ties one Reports menu command to its caption string id, the column heading shown above the list,
// and the list report procedure that prints it.
struct ListKind {
  int command;
  int caption;
  const char* heading;
  int (*report)(platform::DeviceContext*, const platform::Rect&, RptPageState*);
};

constexpr ListKind kListKinds[] = {
    {kCmdResourceList, kStrResourceList, "Name - Description (Default Calendar)", REPORTRESRC},
    {kCmdCalendarList, kStrCalendarList, "Name - Description (No. of Schedules)", REPORTCAL},
    {kCmdPlanList, kStrPlanList, "Name - Description (No. of Events)", REPORTPLAN},
};

// Returns nullptr for any command but the three in kListKinds; the callers use that to do nothing.
const ListKind* KindOf(int command) {
  for (const ListKind& k : kListKinds) {
    if (k.command == command) return &k;
  }
  return nullptr;
}

// Every command that is neither the resource list nor the calendar list maps to the plan index.
// Callers therefore check KindOf before relying on the slot.
int SlotOf(int command) {
  return command == kCmdResourceList ? ResourceSlot : command == kCmdCalendarList ? CalendarSlot : PlanIndexSlot;
}

// "%s - %.60s (%s)": name, description (at most 60 characters), and the
// figure in brackets.
std::string Line(std::string_view name, std::string_view description, const std::string& figure) {
  // For example, name "R1", description "Main crane" and figure "3" give "R1 - Main crane (3)".
  // Utf8CutLength gives the byte length to keep for at most 60 characters.
  return std::string(name) + " - " + std::string(description.substr(0, Utf8CutLength(description, 60))) +
         " (" + figure + ")";
}

// Redraw of the list is turned off for the fill and back on afterwards. The early return for a
// slot of 0 or less comes before the switch-off, so redraw is never left off.
void FillList(WindowHandle dialog, int command) {
  const WindowHandle list = platform::GetDlgItem(dialog, kIdReportList);
  const int slot = SlotOf(command);
  if (slot <= 0) return;
  platform::SetRedraw(list, false);
  RecForEach(slot, kRecNext, [&](const RecVisit& record) {
    // Zeroes the whole target first, then copies no more than both the target size and the bytes
    // actually read. A short record leaves its tail zero, and a negative read count copies
    // nothing.
    const auto take = [&](void* into, std::size_t size) {
      std::memset(into, 0, size);
      std::memcpy(into, record.bytes, std::min<std::size_t>(size, std::max(record.read, 0)));
    };
    if (command == kCmdResourceList) {
      ResourceRecord r;
      take(&r, sizeof r);
      platform::ListAddString(list, Line(TextOf(r.rscName), TextOf(r.rscDescription),
                                         std::string(TextOf(r.rscCalendar))));
    } else if (command == kCmdCalendarList) {
      CalendarRecord c;
      // Only the calendar header part is copied. The description's last byte is then forced to a
      // terminator so TextOf cannot run past the field.
      take(&c, kCalendarHeaderSize);
      c.calDescription[sizeof c.calDescription - 1] = '\0';
      platform::ListAddString(list, Line(TextOf(c.calName), TextOf(c.calDescription),
                                         std::to_string(CalScheduleCount(c))));
    } else {
      PlanIndexEntry e;
      take(&e, sizeof e);
      const std::string_view file = TextOf(e.indexFileName);
      // Index entries whose file name is not a plan file name are skipped without a line.
      if (!IsPlanFileName(file)) return true;
      // The plan file is looked up in the current directory. It stays open only for this visit,
      // until the RecReadSlot goes out of scope.
      const RecReadSlot plan(DataFilePath(platform::CurrentDirectory(), file));
      if (plan.slot() == 0) return true;
      PlanHeader h;
      std::memset(&h, 0, sizeof h);
      // Only a positive header read adds a line, so a plan whose header cannot be read is left out
      // of the list.
      if (RecRead(plan.slot(), kPlanHeaderKey, &h, static_cast<std::uint16_t>(kPlanHeaderFixedSize),
                  kRecEqual) > 0) {
        platform::ListAddString(list, Line(TextOf(h.planName), TextOf(h.description),
                                           std::to_string(PlanCountEvents(plan.slot()))));
      }
    }
    return true;
  });
  platform::SetRedraw(list, true);
}

// The list dialog is disabled while the Print dialog runs under its parent. On anything but OK it
// is enabled again, the focus goes back to Print and the list stays open.
void PrintList(WindowHandle dialog, int command) {
  platform::EnableWindow(dialog, false);
  if (RptPrintDialog(platform::GetParent(dialog)) != platform::kIdDialogOk) {
    platform::EnableWindow(dialog, true);
    platform::SetDlgItemFocus(dialog, kIdReportPrint);
    return;
  }
  platform::EnableWindow(dialog, true);
  const ListKind* kind = KindOf(command);
  // The dialog caption serves as both the report title and the job's document name.
  const std::string caption = platform::GetWindowText(dialog);
  RptPageState state;
  RptInitPageState(&state, nullptr, caption);
  state.sourceSlot = SlotOf(command);
  state.dataDirectory = platform::CurrentDirectory();
  if (kind != nullptr && state.sourceSlot > 0) {
    // One handle for the whole job: a commit by another copy meanwhile
    // cannot mix versions.
    RecFileHold hold(state.sourceSlot);
    // The job's result is not checked. The list dialog closes with kIdReportPrint whether the job
    // ran, was cancelled or failed, and also when no job started.
    RptPrintJob(dialog, caption, [&](platform::DeviceContext* dc, const platform::Rect& band) {
      return kind->report(dc, band, &state);
    });
  }
  platform::EndDialog(dialog, kIdReportPrint);
}

// The report list dialog serves one of the three commands.
struct ReportList {
  int command = 0;
};

// With an unknown command the dialog keeps its template texts and an empty list.
void ReportListInit(WindowHandle dialog, ReportList& r) {
  const ListKind* kind = KindOf(r.command);
  if (kind == nullptr) return;
  platform::SetWindowText(dialog, Str(kind->caption));
  platform::SetDlgItemText(dialog, kIdReportHeading, kind->heading);
  FillList(dialog, r.command);
}

// Only a click on Print is handled here. Returning false leaves every other command to the dialog
// session.
bool ReportListCommand(WindowHandle dialog, ReportList& r, int id, unsigned notification) {
  if (notification != platform::kBnClicked || id != kIdReportPrint) return false;
  PrintList(dialog, r.command);
  return true;
}

constexpr platform::DialogHandlers<ReportList> kReportListDialog{
    .init = ReportListInit, .command = ReportListCommand, .procedure = DLGREPORT};

}  // namespace

platform::LResult DLGREPORT(WindowHandle dialog, unsigned message, platform::WParam wparam,
                            platform::LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

// Unknown commands, and any command while a print job is running, are ignored without opening the
// dialog.
void ReportMenuCommand(WindowHandle frame, int command) {
  if (KindOf(command) == nullptr || RptJobRunning()) return;
  ReportList state{command};
  platform::RunDialog(ReportDialogTemplate(kDlgReportList), frame, kReportListDialog, state);
}

// --- Plan detailed reports --------------------------------------------------

namespace {

// The plan the dialog prints and the plan window it was opened from.
struct PlanPrint {
  PlanState* plan = nullptr;
  WindowHandle planWindow = nullptr;
};

void Enable(WindowHandle dialog, std::initializer_list<int> ids, bool on) {
  for (int id : ids) platform::EnableDlgItem(dialog, id, on);
}

// Choosing the summary disables every range, time and background control. Choosing the layout
// enables the two radio pairs and the background boxes. For each pair, the edits are enabled only
// when its From button is checked; otherwise All is checked.
void ChooseReport(WindowHandle dialog, int id) {
  if (id == kIdPlanSummary) {
    platform::CheckRadioButton(dialog, kIdPlanSummary, kIdPlanLayout, kIdPlanSummary);
    Enable(dialog, {kIdRangeAll, kIdRangeFrom, kIdRangeFirst, kIdRangeLast, kIdTimeAll, kIdTimeFrom,
                    kIdTimeFirst, kIdTimeLast, kIdRemoveGridBackground, kIdWhiteEventBackgrounds},
           false);
    return;
  }
  platform::CheckRadioButton(dialog, kIdPlanSummary, kIdPlanLayout, kIdPlanLayout);
  Enable(dialog, {kIdRangeAll, kIdRangeFrom, kIdTimeAll, kIdTimeFrom, kIdRemoveGridBackground,
                  kIdWhiteEventBackgrounds},
         true);
  const bool lines = platform::IsDlgButtonChecked(dialog, kIdRangeFrom) != 0;
  if (!lines) platform::CheckRadioButton(dialog, kIdRangeAll, kIdRangeFrom, kIdRangeAll);
  Enable(dialog, {kIdRangeFirst, kIdRangeLast}, lines);
  const bool times = platform::IsDlgButtonChecked(dialog, kIdTimeFrom) != 0;
  if (!times) platform::CheckRadioButton(dialog, kIdTimeAll, kIdTimeFrom, kIdTimeAll);
  Enable(dialog, {kIdTimeFirst, kIdTimeLast}, times);
}

// Fixes how many characters are read back from each time edit of the dialog.
constexpr int kTimeChars = 39;  // what the time edits of 9029 take

// A time typed as "m/d/y h:i" (the date alone means 00:00); false when it
// does not parse or lies outside the valid time window.
bool ReadTime(WindowHandle dialog, int id, TimeValue* out) {
  // The parts start from today's date at 00:00:00, so a text that gives only the date leaves the
  // time at midnight.
  const std::string text = platform::GetDlgItemText(dialog, id, kTimeChars);
  DateParts parts = TimeToParts(TimeNow());
  parts.hour = parts.min = parts.sec = 0;
  if (TimeParse("m/d/y h:i", text.c_str(), &parts) != 1) return false;
  // A time that parses is still refused when TimeFromParts fails or the result lies outside the
  // valid window.
  return TimeFromParts(&parts, out) == 1 && TimeInWindow(*out);
}

// Uses the same disable, run, enable order as PrintList. On Cancel the focus returns to the plan
// dialog and false keeps it open.
bool RunPrintDialog(WindowHandle dialog) {
  platform::EnableWindow(dialog, false);
  const int answer = RptPrintDialog(platform::GetParent(dialog));
  platform::EnableWindow(dialog, true);
  if (answer != platform::kIdDialogOk) {
    platform::SetFocus(dialog);
    return false;
  }
  return true;
}

// Prints the chosen report; false (the dialog stays) when a field is
// refused or the Print dialog was cancelled.
bool PlanPrintOk(WindowHandle dialog, PlanPrint& p) {
  // Without a plan the dialog closes as if it had printed.
  PlanState* plan = p.plan;
  if (plan == nullptr) return true;
  if (platform::IsDlgButtonChecked(dialog, kIdPlanSummary) != 0) {
    // The summary takes no fields, so only the Print dialog can stop it.
    if (!RunPrintDialog(dialog)) return false;
    RptPageState state;
    RptInitPageState(&state, p.planWindow, Str(kStrPlanSummary));
    // The plan file is held for the whole job, so every band reads the same file.
    RecFileHold hold(plan->slot);
    RptPrintJob(dialog, state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
      return REPORTPLANSUM(dc, band, &state, plan);
    });
    return true;
  }
  // With neither report checked the dialog closes and nothing is printed.
  if (platform::IsDlgButtonChecked(dialog, kIdPlanLayout) == 0) return true;
  RptLayoutState state;
  state.plan = plan;
  state.reportTime = TimeNow();
  const PlanViewOptions options = PlanReadViewOptions();
  state.links = options.links;
  state.daysOff = options.daysOff;
  state.title = Str(kStrPlanLayout);
  // Each field is refused on its own, with a message that names it and
  // what it takes, and the focus goes to it.
  auto refuse = [dialog](int id, const std::string& text) {
    childwin::RefuseFieldText(dialog, id, childwin::kRefuseError, text);
    return false;
  };
  // Each check returns on its first refusal, so at most one field is flagged at a time, in order:
  // From line, To line, From time, To time.
  if (platform::IsDlgButtonChecked(dialog, kIdRangeFrom) != 0) {
    bool ok1 = false, ok2 = false;
    const long first = platform::GetDlgItemInt(dialog, kIdRangeFirst, &ok1, false);
    // A first line past 255 would leave nothing to print.
    if (!ok1 || first <= 0 || first > kPlanMaxLine) {
      return refuse(kIdRangeFirst, "The From line must be a whole number from 1 to " + std::to_string(kPlanMaxLine) + ".");
    }
    const long last = platform::GetDlgItemInt(dialog, kIdRangeLast, &ok2, false);
    if (!ok2 || last < first) {
      return refuse(kIdRangeLast, "The To line must be a whole number from " + std::to_string(first) +
                                      " (the From line) to " + std::to_string(kPlanMaxLine) + ".");
    }
    state.selectedFirstLine = static_cast<int>(first);
    state.selectedLastLine = static_cast<int>(std::min<long>(last, kPlanMaxLine));
  }
  if (platform::IsDlgButtonChecked(dialog, kIdTimeFrom) != 0) {
    TimeValue start = 0, end = 0;
    const char* kTimeAllowed = " time must be a date and time as MM/DD/YY HH:MM (the time may be left out), "
                               "from 01/01/85 to 12/31/34.";
    if (!ReadTime(dialog, kIdTimeFirst, &start)) return refuse(kIdTimeFirst, std::string("The From") + kTimeAllowed);
    if (!ReadTime(dialog, kIdTimeLast, &end)) return refuse(kIdTimeLast, std::string("The To") + kTimeAllowed);
    // Equal times are refused as well: the To time must be strictly later.
    if (end <= start) return refuse(kIdTimeLast, "The To time must be after the From time.");
    state.selectedStart = start;
    state.selectedEnd = end;
  }
  state.removeGridBackground = platform::IsDlgButtonChecked(dialog, kIdRemoveGridBackground) != 0;
  state.whiteEventBackgrounds = platform::IsDlgButtonChecked(dialog, kIdWhiteEventBackgrounds) != 0;
  // The Print dialog appears only after every field has passed, so a refused field never shows it.
  if (!RunPrintDialog(dialog)) return false;
  RecFileHold hold(plan->slot);
  RptPrintJob(dialog, state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
    return REPORTPLANDRAW(dc, band, &state);
  });
  return true;
}

// The grid background box starts checked. The click on Summary is posted rather than handled here,
// so ChooseReport runs after initialization and disables the range controls. The focus is put on
// OK.
void PlanPrintInit(WindowHandle dialog, PlanPrint&) {
  platform::CheckDlgButton(dialog, kIdRemoveGridBackground, 1);
  platform::PostMessage(dialog, platform::kWmCommand,
                        platform::MakeWParam(kIdPlanSummary, platform::kBnClicked), 0);
  platform::SetDlgItemFocus(dialog, platform::kIdDialogOk);
}

// Handles only the report and range radio buttons. Everything else, including OK and Cancel,
// returns false for the session to handle.
bool PlanPrintCommand(WindowHandle dialog, PlanPrint&, int id, unsigned notification) {
  if (notification != platform::kBnClicked) return false;
  switch (id) {
    case kIdPlanSummary:
    case kIdPlanLayout:
      ChooseReport(dialog, id);
      return true;
    case kIdRangeAll:
    case kIdTimeAll: {
      // Maps the All button to its pair's From button and two edits. For example, kIdTimeAll gives
      // kIdTimeFrom, kIdTimeFirst and kIdTimeLast. The edits are cleared so an old range is not
      // shown as if it applied.
      const int from = id == kIdRangeAll ? kIdRangeFrom : kIdTimeFrom;
      const int first = id == kIdRangeAll ? kIdRangeFirst : kIdTimeFirst;
      const int last = id == kIdRangeAll ? kIdRangeLast : kIdTimeLast;
      platform::CheckRadioButton(dialog, id, from, id);
      platform::SetDlgItemText(dialog, first, "");
      platform::SetDlgItemText(dialog, last, "");
      Enable(dialog, {first, last}, false);
      return true;
    }
    case kIdRangeFrom:
    case kIdTimeFrom: {
      const int all = id == kIdRangeFrom ? kIdRangeAll : kIdTimeAll;
      platform::CheckRadioButton(dialog, all, id, id);
      Enable(dialog, {id == kIdRangeFrom ? kIdRangeFirst : kIdTimeFirst,
                      id == kIdRangeFrom ? kIdRangeLast : kIdTimeLast},
             true);
      return true;
    }
    default:
      return false;
  }
}

constexpr platform::DialogHandlers<PlanPrint> kPlanPrintDialog{.init = PlanPrintInit,
                                                               .ok = PlanPrintOk,
                                                               .command = PlanPrintCommand,
                                                               .focusSetByInit = true,
                                                               .procedure = PLANDLGPRINT};

}  // namespace

platform::LResult PLANDLGPRINT(WindowHandle dialog, unsigned message, platform::WParam wparam,
                               platform::LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

// While a job is running, returns Cancel without opening the dialog.
int RptPlanPrintDialog(WindowHandle planWindow, PlanState* plan) {
  if (RptJobRunning()) return platform::kIdDialogCancel;
  PlanPrint state{plan, planWindow};
  return platform::RunDialog(ReportDialogTemplate(kDlgPlanPrint), planWindow, kPlanPrintDialog, state);
}

int RptPrintCalendar(WindowHandle frame, const CalendarRecord& calendar) {
  if (RptJobRunning() || RptPrintDialog(frame) != platform::kIdDialogOk) return kRptJobCancelled;
  RptPageState state;
  RptInitPageState(&state, frame, Str(kStrCalendarInformation));
  // The report reads a copy taken before the job starts, so it prints the record as it stood at
  // this call.
  const CalendarRecord copy = calendar;
  return RptPrintJob(frame, state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
    return REPORTCALONE(dc, band, &state, copy);
  });
}

int RptPrintResource(WindowHandle frame, const ResourceRecord& resource) {
  if (RptJobRunning() || RptPrintDialog(frame) != platform::kIdDialogOk) return kRptJobCancelled;
  RptPageState state;
  RptInitPageState(&state, frame, Str(kStrResourceInformation));
  const ResourceRecord copy = resource;
  return RptPrintJob(frame, state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
    return REPORTRSCONE(dc, band, &state, copy);
  });
}

// There is no Print dialog: the job runs at once with the current print settings, owned by the
// event dialog.
int RptPrintEventDetail(WindowHandle eventDialog, PlanState* plan, const RptEventFields& event) {
  if (RptJobRunning()) return kRptJobCancelled;
  RptPageState state;
  RptInitPageState(&state, eventDialog, Str(kStrEventDetail));
  return RptPrintJob(eventDialog, state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
    return REPORTEVENTDET(dc, band, &state, plan, event);
  });
}

}  // namespace tavlin
