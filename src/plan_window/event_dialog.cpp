/*
 * Runs the modal dialog that creates or edits one plan event. PlanEventDialog builds an
 * EventDialogSession and passes it with the handler table to RunDialog. Init opens the event into
 * the session's draft and the plan's calc block, fills the fields and posts a Calculate command.
 * Figure edits, the method list and the day checks go through PlanEventRead, which parses the
 * start and amount into plan->calc, runs PlanCompute and repaints the computed fields with
 * PlanEventShow. OK checks every field, stores the event with PlanEditStoreEvent and asks the plan
 * window to reload; the refusing and ending flags keep a lost focus from recalculating at the
 * wrong time.
 */
#include "plan_window/event_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "catalog/records.h"
#include "childwin/dialog_refuse.h"
#include "childwin/money_dialog.h"
#include "messages/format_text.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "plan/plan_edit.h"
#include "plan/plan_event_edit.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_records.h"
#include "plan/plan_timing.h"
#include "plan_window/event_dialog_session.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "os/message_box.h"
#include "platform/dialog_session.h"
#include "platform/window.h"
#include "resources/event_dialogs.h"
#include "strings/string_table.h"
#include "timefmt/text.h"
#include "timefmt/time_service.h"

namespace tavlin {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

namespace {


// Texts of this program's own refusals, where a field needs one.
constexpr const char* kTextCountRange = "%s must be a whole number from 0 to %ld.";
constexpr const char* kTextTooLong = "The time entered is too long: an event must end before 1/1/35.";
constexpr const char* kTextAmountRange = "%s must be an amount from 0.00 to %s.";
// The note under the totals when a total stopped at the money limit.
constexpr const char* kTextMoneyLimited = "* total stopped at the limit of 21,474,836.47";
constexpr const char* kTextNameClosesCycle =
    "Event \"%s\" cannot take this name: an event it follows waits for an event of that name.";
constexpr const char* kTextNotWritten =
    "The event could not be written.  The plan is as it was before the dialog opened.";
constexpr const char* kTextNotRestored =
    "The event could not be written, and the plan could not be put back as it was.  "
    "Close the plan without saving it.";

constexpr const char* kDateFormat = "m/d/y h:i";
constexpr const char* kWordsFormat = "1";
constexpr int kNameChars = FieldChars(&EventRecord::name);
constexpr int kDescriptionChars = FieldChars(&EventRecord::description);
constexpr int kClassChars = FieldChars(&EventRecord::eventClass);
constexpr int kStartChars = 19;  // a start time as typed, "m/d/y h:i" and room
constexpr int kMoneyChars = 9;   // a fixed amount as typed
constexpr int kNotesChars = kPlanNotesCapacity - 1;
constexpr int kDayHours = 24;
constexpr int kShortDayHours = 8;

// Entry i stands for calc method i + 1: MethodOfText returns that number, and PlanEventShow
// indexes the array with calcMethod - 1. The order here must stay in step with the method numbers.
constexpr std::array<const char*, 3> kMethodTexts = {"Duration", "Time for all Resources",
                                                     "Time per Resource"};
// The edits whose leaving recalculates.
constexpr std::array<int, 6> kFigureEdits = {kIdEventStart,   kIdEventFixedIncome, kIdEventFixedCost,
                                             kIdEventHours,   kIdEventMinutes,     kIdEventDays};

// The character limit of each edit field, applied through the handler table's fields entry.
constexpr platform::DialogField kEventFields[] = {
    {kIdEventName, kNameChars},         {kIdEventDescription, kDescriptionChars},
    {kIdEventStart, kStartChars},       {kIdEventLine, kPlanLineDigits},
    {kIdEventClass, kClassChars},       {kIdEventFixedCost, kMoneyChars},
    {kIdEventFixedIncome, kMoneyChars}, {kIdEventNotes, kNotesChars}};

// Uses kDateFormat, the same format ParseStart reads, so a start that is shown parses back
// unchanged.
std::string DateText(TimeValue t) {
  char text[kTimeTextSize];
  TimeFormatDate(TimeToParts(t), kDateFormat, text, sizeof text);
  return text;
}

std::string WordsText(TimeValue d) {
  char text[kTimeTextSize];
  TimeFormatDuration(d, kWordsFormat, text, sizeof text);
  return text;
}

std::string EntryName(const PlanState& plan, int entry) {
  EventEntry e;
  // An entry that cannot be read gives an empty name, so the list shows a blank row instead of
  // failing.
  return PlanReadEntry(plan, entry, &e) == 1 ? std::string(TextOf(e.name)) : std::string();
}

std::string ResourceName(const PlanState& plan, int entry) {
  PlanResourceEntry r;
  return PlanReadResource(plan, entry, &r) == 1 ? std::string(TextOf(r.name)) : std::string();
}

// A refusal of the dialog: while its box shows and the focus goes back to
// the field, leaving a field recalculates nothing.
template <class Show>
void Refusing(EventDialogSession& s, Show show) {
  // The previous flag is saved and restored, so a refusal inside another leaves the flag set until
  // the outer one ends.
  const bool was = s.refusing;
  s.refusing = true;
  show();
  s.refusing = was;
}

template <class... Args>
void RefuseWith(EventDialogSession& s, int field, int captionId, int textId, const Args&... args) {
  Refusing(s, [&] {
    childwin::RefuseField(s.dialog, field, {captionId, platform::kMbIconExclamation}, textId, args...);
  });
}

void RefuseText(EventDialogSession& s, int field, const std::string& text) {
  Refusing(s, [&] { childwin::RefuseFieldText(s.dialog, field, childwin::kRefuseError, text); });
}

// Compares at most 16 characters: two names that match in their first 16 count as the same.
bool SameName(const char* a, const char* b) { return std::strncmp(a, b, 16) == 0; }

std::string Formatted(const char* format, std::initializer_list<FormatArg> args) {
  return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// A count field: empty is 0; anything but digits, or more than `most`, is
// refused.
bool ReadCount(WindowHandle dialog, int id, std::int64_t most, std::int64_t* value) {
  const std::string text = platform::GetDlgItemText(dialog, id);
  // Blank or whitespace-only text counts as 0 without being parsed.
  if (text.find_first_not_of(" \t") == std::string::npos) {
    *value = 0;
    return true;
  }
  bool ok = false;
  // *value gets the parsed number even when the field is refused; callers use it only on true.
  const long n = platform::GetDlgItemInt(dialog, id, &ok, false);
  *value = n;
  return ok && n >= 0 && n <= most;
}

// A money field: empty is 0.
MoneyParseResult ReadMoney(WindowHandle dialog, int id, std::int32_t* amount) {
  const std::string text = platform::GetDlgItemText(dialog, id, kMoneyFieldChars);
  if (text.find_first_not_of(" \t") == std::string::npos) {
    *amount = 0;
    return MoneyParseResult::kOk;
  }
  // For non-blank text the money parser's own result is returned unchanged.
  return MoneyReadDlgItem(dialog, id, amount);
}

std::int32_t MoneyOrZero(WindowHandle dialog, int id) {
  std::int32_t amount = 0;
  // Any amount that does not parse counts as 0, so showing totals or printing never raises a
  // refusal.
  return ReadMoney(dialog, id, &amount) == MoneyParseResult::kOk ? amount : 0;
}

int MethodOfText(const std::string& text, int current) {
  for (std::size_t i = 0; i < kMethodTexts.size(); ++i) {
    if (EqualIgnoringCase(text, kMethodTexts[i])) return static_cast<int>(i) + 1;
  }
  // Text that matches no method, including no selection, keeps the current method.
  return current;
}

int MethodShown(WindowHandle dialog, int current) {
  WindowHandle methods = platform::GetDlgItem(dialog, kIdEventMethod);
  // The method comes from the selected item's text, not its index, and is mapped through
  // kMethodTexts.
  return MethodOfText(platform::ComboGetText(methods, platform::ComboGetCurSel(methods)), current);
}

// The most field `id` (days, hours or minutes) may hold alone: what keeps
// the amount in the 32-bit seconds an event record holds. A day is 8 hours
// with "1 Day = 8 Hrs." for the work methods.
std::int64_t CountMost(WindowHandle dialog, int method, int id) {
  // 8-hour days apply only to the work methods; Duration always counts 24-hour days.
  const bool shortDays = method != kCalcDuration && platform::IsDlgButtonChecked(dialog, kIdEventDayIs8Hours);
  const std::int64_t unit = id == kIdEventDays    ? (shortDays ? kShortDayHours : kDayHours) * 3600
                            : id == kIdEventHours ? 3600
                                                  : 60;
  // Each field is checked alone against the 32-bit limit: Days allows 2147483647 / 86400 = 24855
  // (or 74565 with 8-hour days), Hours 596523 and Minutes 35791394. Their sum is checked again in
  // PlanEventRead.
  return std::numeric_limits<std::int32_t>::max() / unit;
}

void EnableDayChecks(WindowHandle dialog, bool enable) {
  platform::EnableDlgItem(dialog, kIdEventShowDays, enable);
  platform::EnableDlgItem(dialog, kIdEventDayIs8Hours, enable);
}

void FillPredecessorList(WindowHandle dialog, const PlanState& plan) {
  WindowHandle list = platform::GetDlgItem(dialog, kIdEventPredecessorList);
  platform::ListResetContent(list);
  const PlanCalc& c = plan.calc;
  // The loop is bounded by both the count and the array size, so a count larger than the array is
  // never read past.
  for (int i = 0; i < c.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    platform::ListAddString(list, EntryName(plan, c.predecessors[i]));
  }
}

void FillResourceList(WindowHandle dialog, const PlanState& plan) {
  WindowHandle list = platform::GetDlgItem(dialog, kIdEventResourceList);
  platform::ListResetContent(list);
  const PlanCalc& c = plan.calc;
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    platform::ListAddString(list, ResourceName(plan, c.resources[i]));
  }
}

void ShowReadError(EventDialogSession& s, int code) {
  auto count = [&s](int id, const char* name) {
    // The message quotes the limit for the method now shown, the same limit PlanEventRead checked
    // against.
    const std::int64_t most = CountMost(s.dialog, MethodShown(s.dialog, s.plan->calc.calcMethod), id);
    RefuseText(s, id, Formatted(kTextCountRange, {FormatArg(name), FormatArg(static_cast<long>(most))}));
  };
  switch (code) {
    case kEventReadStart: RefuseWith(s, kIdEventStart, kStrError, kStrTimeEntry); break;
    case kEventReadDays: count(kIdEventDays, "Days"); break;
    case kEventReadHours: count(kIdEventHours, "Hours"); break;
    case kEventReadMinutes: count(kIdEventMinutes, "Minutes"); break;
    // Any other code, which is kEventReadTooLong, is shown against the Days field.
    default: RefuseText(s, kIdEventDays, kTextTooLong); break;
  }
}

// Recalculates from the fields; a refusal is shown. True when it took.
bool Recalculate(EventDialogSession& s) {
  const int read = PlanEventRead(s.dialog, s.plan);
  if (read == kEventReadOk) return true;
  ShowReadError(s, read);
  return false;
}

// Whether the focus is going to the Cancel button: leaving a field for it
// recalculates nothing, so that a wrong field never keeps the user in.
bool LeavingForCancel(WindowHandle dialog) {
  // Compares the window that has the focus now with the dialog's Cancel button.
  return platform::GetFocus() == platform::GetDlgItem(dialog, platform::kIdDialogCancel);
}

// The start typed in the start field, against today at 00:00; 0 when it
// does not parse or lies outside the valid window.
TimeValue ParseStart(WindowHandle dialog) {
  const std::string text = platform::GetDlgItemText(dialog, kIdEventStart, kStartChars);
  // The parts start as today at 00:00, so they supply whatever the typed text leaves out.
  DateParts parts = TimeToParts(TimeNow());
  parts.hour = parts.min = parts.sec = 0;
  // 0 means failure here; PlanEventRead turns a start of 0 into kEventReadStart.
  if (TimeParse(kDateFormat, text.c_str(), &parts) != 1) return 0;
  TimeValue start = 0;
  if (TimeFromParts(&parts, &start) != 1 || !TimeInWindow(start)) return 0;
  return start;
}

void Init(WindowHandle dialog, EventDialogSession& s) {
  s.dialog = dialog;
  PlanState* plan = s.plan;
  WindowHandle methods = platform::GetDlgItem(dialog, kIdEventMethod);
  for (const char* text : kMethodTexts) platform::ComboAddString(methods, text);

  PlanCalcClear(plan);
  // A non-zero low word of the parameter opens an existing event; zero creates a new one.
  if (platform::LoWord(static_cast<std::uintptr_t>(s.param)) != 0) {
    const PlanSelection none;
    // Without a plan window an empty selection is used.
    const PlanSelection& selection = s.window ? s.window->selection : none;
    // High word 1: the event named by the selected name (Duplicate's copy).
    const bool byName = platform::HiWord(static_cast<std::uintptr_t>(s.param)) == 1;
    // If the event cannot be opened the dialog ends with Cancel before anything is filled. ending
    // is set first, so no lost focus recalculates while the dialog closes.
    if (!PlanEditOpenEvent(plan, selection.entry, byName ? selection.name : nullptr, &s.draft)) {
      s.ending = true;
      platform::EndDialog(dialog, platform::kIdDialogCancel);
      return;
    }
  } else {
    PlanEditOpenNewEvent(plan, &s.draft);
  }
  PlanEventFill(dialog, plan, s.draft.record);

  const PlanCalc& c = plan->calc;
  platform::CheckDlgButton(dialog, kIdEventShowDays, (c.calcFlags & kCalcFlagShowDays) ? 1 : 0);
  platform::CheckDlgButton(dialog, kIdEventDayIs8Hours, (c.calcFlags & kCalcFlagDayIs8Hours) ? 1 : 0);
  EnableDayChecks(dialog, c.calcMethod != kCalcDuration);
  // The start can be typed only when the event has no predecessors; otherwise PlanEventRead takes
  // the start from their end.
  platform::EnableDlgItem(dialog, kIdEventStart, c.predecessorCount == 0);
  platform::EnableDlgItem(dialog, kIdEventPrint, static_cast<bool>(PlanEventPrintHookOf()));
  // Posted, not called, so the first calculation runs after initialisation and fills the computed
  // fields from the opened event.
  platform::PostMessage(dialog, platform::kWmCommand, platform::MakeWParam(kIdEventCalculate, platform::kBnClicked), 0);
}

// Reads the fixed amount of field `id`; false after its refusal, which
// names the field and the amounts it takes, whatever was wrong (not a
// number, negative, too large).
bool ReadFixedAmount(EventDialogSession& s, int id, const char* what, std::int32_t* amount) {
  // Any parse failure, whatever its kind, gets the same message with the range 0 to the largest
  // 32-bit amount.
  if (ReadMoney(s.dialog, id, amount) == MoneyParseResult::kOk) return true;
  const std::string most = MoneyText(std::numeric_limits<std::int32_t>::max(), true);
  RefuseText(s, id, Formatted(kTextAmountRange, {FormatArg(what), FormatArg(most.c_str())}));
  return false;
}

// The fields OK stores, after the calculation block is read from them;
// false after a refusal.
bool ReadFields(EventDialogSession& s, PlanEventFields* f) {
  const WindowHandle dialog = s.dialog;
  PlanState* plan = s.plan;
  // The calculation block is read first, so a bad start or amount is refused before any other
  // field is looked at. The order of the checks below decides which refusal the user sees first.
  const int read = PlanEventRead(dialog, plan);
  if (read != kEventReadOk) {
    ShowReadError(s, read);
    return false;
  }
  f->description = platform::GetDlgItemText(dialog, kIdEventDescription, kDescriptionChars);
  f->eventClass = platform::GetDlgItemText(dialog, kIdEventClass, kClassChars);
  if (!ReadFixedAmount(s, kIdEventFixedIncome, "Fixed Income", &f->fixedIncome)) return false;
  if (!ReadFixedAmount(s, kIdEventFixedCost, "Fixed Cost", &f->fixedCost)) return false;
  bool ok = false;
  const long line = platform::GetDlgItemInt(dialog, kIdEventLine, &ok, true);
  // The line is parsed as signed, so a negative entry is refused rather than wrapping; it must lie
  // from 1 to kPlanMaxLine.
  if (!ok || line < 1 || line > kPlanMaxLine) {
    RefuseWith(s, kIdEventLine, kStrError, kStrLineRange, kPlanMaxLine);
    return false;
  }
  f->line = static_cast<int>(line);
  f->notes = platform::GetDlgItemText(dialog, kIdEventNotes, kNotesChars);
  f->name = platform::GetDlgItemText(dialog, kIdEventName, kNameChars);
  if (f->name.empty()) {
    RefuseWith(s, kIdEventName, kStrError, kStrNameMissing);
    return false;
  }
  const NameKey key(f->name);
  // Only a name that differs from the old key is checked for closing a predecessor cycle.
  if (!SameName(key, s.draft.oldKey) && PlanNameClosesCycle(plan, key)) {
    RefuseText(s, kIdEventName, Formatted(kTextNameClosesCycle, {FormatArg(f->name.c_str())}));
    return false;
  }
  return true;
}

bool Ok(WindowHandle dialog, EventDialogSession& s) {
  PlanEventFields fields;
  if (!ReadFields(s, &fields)) return false;
  // Stores the draft together with the fields just read. A name already in use, or a failed write,
  // keeps the dialog open with a refusal.
  const PlanEditResult written = PlanEditStoreEvent(s.plan, s.draft, fields);
  if (written == PlanEditResult::kNameTaken) {
    RefuseWith(s, kIdEventName, kStrEventExistsCaption, kStrEventExists,
               platform::GetDlgItemText(dialog, kIdEventName, kNameChars));
    return false;
  }
  if (written != PlanEditResult::kDone) {
    // The message depends on whether the plan could be put back as it was after the failed write.
    RefuseText(s, kIdEventName,
               written == PlanEditResult::kFailedNotRestored ? kTextNotRestored : kTextNotWritten);
    return false;
  }
  // The selection follows the edited event when it was renamed.
  if (s.window && s.draft.oldKey[0] != '\0' && SameName(s.window->selection.name, s.draft.oldKey)) {
    // Applies only when the event had an old key (an existing event) and the window's selection
    // named it. The name buffer is zeroed first so the new name leaves no tail of the old one.
    std::memset(s.window->selection.name, 0, sizeof s.window->selection.name);
    SetText(s.window->selection.name, fields.name);
  }
  // The reload redraws what changed.
  if (s.window) s.window->RequestReload(false);
  // Set so that focus leaving a field while the dialog closes recalculates nothing.
  s.ending = true;
  return true;
}

bool Cancel(WindowHandle, EventDialogSession& s) {
  // Same as for OK: no recalculation while the dialog closes.
  s.ending = true;
  return true;
}

void OnPrint(EventDialogSession& s) {
  const PlanEventPrintHook& print = PlanEventPrintHookOf();
  // Nothing is printed without a hook or when the recalculation is refused. Recalculating first
  // makes the printed figures match the fields.
  if (!print || !Recalculate(s)) return;
  const WindowHandle dialog = s.dialog;
  PlanEventPrintFields fields;
  fields.name = platform::GetDlgItemText(dialog, kIdEventName, kNameChars);
  fields.description = platform::GetDlgItemText(dialog, kIdEventDescription, kDescriptionChars);
  fields.line = platform::GetDlgItemText(dialog, kIdEventLine, kPlanLineDigits);
  fields.eventClass = platform::GetDlgItemText(dialog, kIdEventClass, kClassChars);
  fields.notes = platform::GetDlgItemText(dialog, kIdEventNotes, kNotesChars);
  // Fixed amounts that do not parse print as 0 instead of raising a refusal.
  fields.fixedIncome = MoneyOrZero(dialog, kIdEventFixedIncome);
  fields.fixedCost = MoneyOrZero(dialog, kIdEventFixedCost);
  print(dialog, s.plan, fields);
}

void OnPredecessors(EventDialogSession& s) {
  // The list and the start field are refreshed only when the sub-dialog ended with OK. The start
  // field's enabled state follows the new predecessor count.
  if (PlanPredecessorsDialog(s) != platform::kIdDialogOk) return;
  FillPredecessorList(s.dialog, *s.plan);
  platform::EnableDlgItem(s.dialog, kIdEventStart, s.plan->calc.predecessorCount == 0);
  Recalculate(s);
}

void OnAssignments(EventDialogSession& s) {
  if (PlanAssignmentsDialog(s) != platform::kIdDialogOk) return;
  FillResourceList(s.dialog, *s.plan);
  Recalculate(s);
}

bool IsFigureEdit(int id) {
  return std::find(kFigureEdits.begin(), kFigureEdits.end(), id) != kFigureEdits.end();
}

bool Command(WindowHandle dialog, EventDialogSession& s, int id, unsigned notification) {
  // In a figure edit, any change enables Calculate. Losing the focus recalculates, except during a
  // refusal, while the dialog is ending, or when the focus goes to Cancel.
  if (IsFigureEdit(id)) {
    // PlanEventShow disables Calculate again, so an enabled Calculate button marks figures changed
    // since the last calculation.
    if (notification == platform::kEnChange) platform::EnableDlgItem(dialog, kIdEventCalculate, true);
    if (notification == platform::kEnKillFocus && !s.refusing && !s.ending &&
        !LeavingForCancel(dialog)) {
      Recalculate(s);
    }
    return true;
  }
  switch (id) {
    case kIdEventShowDays:
    case kIdEventDayIs8Hours: {
      if (notification != platform::kBnClicked) return true;
      const std::uint16_t bit = id == kIdEventShowDays ? kCalcFlagShowDays : kCalcFlagDayIs8Hours;
      PlanCalc& c = s.plan->calc;
      // The calc flag is set or cleared to match the check box before recalculating, so ShowWork
      // splits the work by the new setting.
      c.calcFlags = platform::IsDlgButtonChecked(dialog, id) ? c.calcFlags | bit : c.calcFlags & ~bit;
      Recalculate(s);
      return true;
    }
    case kIdEventMethod:
      if (notification == platform::kCbnSelChange) Recalculate(s);
      return true;
    case kIdEventCalculate: Recalculate(s); return true;
    case kIdEventPredecessors: OnPredecessors(s); return true;
    case kIdEventResources: OnAssignments(s); return true;
    case kIdEventPrint: OnPrint(s); return true;
    // Returns false for any id this handler does not take.
    default: return false;
  }
}

constexpr platform::DialogHandlers<EventDialogSession> kEventDialog{.init = Init,
                                                                    .ok = Ok,
                                                                    .cancel = Cancel,
                                                                    .command = Command,
                                                                    .fields = kEventFields,
                                                                    .procedure = PLANDLGEVENT};

}  // namespace

int PlanEventDialog(PlanWindowState* st, LParam param) {
  EventDialogSession session;
  session.window = st;
  session.plan = &st->plan;
  session.param = param;
  const int result = platform::RunDialog(kDlgEvent, st->window, kEventDialog, session);
  // Any result other than OK is reported as Cancel.
  return result == platform::kIdDialogOk ? platform::kIdDialogOk : platform::kIdDialogCancel;
}

void PlanEventFill(WindowHandle dialog, PlanState* state, const std::vector<std::uint8_t>& record) {
  EventRecordParts parts;
  // When the record does not parse, its fixed part is copied from as many bytes as the record
  // holds, at most the size of the fixed struct.
  if (!EventRecordParse(record.data(), record.size(), &parts)) {
    std::memcpy(&parts.fixed, record.data(), std::min(record.size(), sizeof parts.fixed));
  }
  const EventRecord& f = parts.fixed;
  platform::SetDlgItemText(dialog, kIdEventName, TextOf(f.name));
  platform::SetDlgItemText(dialog, kIdEventDescription, TextOf(f.description));
  // Fills the start, duration and computed fields from plan->calc.
  PlanEventShow(dialog, state);
  platform::SetDlgItemText(dialog, kIdEventClass, TextOf(f.eventClass));
  // A line of 0 leaves the Line field empty.
  if (f.line != 0) platform::SetDlgItemInt(dialog, kIdEventLine, static_cast<std::int16_t>(f.line), true);
  MoneySetDlgItem(dialog, kIdEventFixedIncome, f.fixedIncome, 0);
  MoneySetDlgItem(dialog, kIdEventFixedCost, f.fixedCost, 0);
  FillPredecessorList(dialog, *state);
  FillResourceList(dialog, *state);
  if (f.notesLength != 0) platform::SetDlgItemText(dialog, kIdEventNotes, parts.notes);
}

int PlanEventRead(WindowHandle dialog, PlanState* state) {
  PlanCalc& c = state->calc;
  // The predecessors' end takes precedence over the typed start; when it is 0 the start field is
  // parsed instead.
  TimeValue start = PlanPredecessorEnd(state);
  if (start == 0) start = ParseStart(dialog);
  if (start == 0) return kEventReadStart;

  const int method = MethodShown(dialog, c.calcMethod);
  std::int64_t days = 0, hours = 0, minutes = 0;
  if (!ReadCount(dialog, kIdEventDays, CountMost(dialog, method, kIdEventDays), &days)) return kEventReadDays;
  if (!ReadCount(dialog, kIdEventHours, CountMost(dialog, method, kIdEventHours), &hours)) return kEventReadHours;
  if (!ReadCount(dialog, kIdEventMinutes, CountMost(dialog, method, kIdEventMinutes), &minutes)) {
    return kEventReadMinutes;
  }
  // With 8-hour days, days are folded into hours before the sum: 2 days and 3 hours become 19
  // hours.
  if (method != kCalcDuration && platform::IsDlgButtonChecked(dialog, kIdEventDayIs8Hours)) {
    hours += kShortDayHours * days;
    days = 0;
  }
  const std::int64_t amount = 86400 * days + 3600 * hours + 60 * minutes;
  // The sum can fail even when each field passed alone: 24855 days and 4 hours give 2147486400,
  // over 2147483647.
  if (amount > std::numeric_limits<std::int32_t>::max()) return kEventReadTooLong;
  // Only Duration adds the amount to the start and checks the result against the top of the time
  // window.
  if (method == kCalcDuration && static_cast<std::int64_t>(start) + amount > kTimeWindowHigh) {
    return kEventReadTooLong;
  }

  c.start = start;
  c.calcMethod = static_cast<std::uint16_t>(method);
  // All three amounts are cleared first, so only the chosen method's amount is non-zero.
  c.duration = c.quantityAll = c.quantityPerResource = 0;
  const std::int32_t value = static_cast<std::int32_t>(amount);
  if (method == kCalcDuration) c.duration = value;
  if (method == kCalcTimeForAll) c.quantityAll = value;
  if (method == kCalcTimePerResource) c.quantityPerResource = value;
  EnableDayChecks(dialog, method != kCalcDuration);
  PlanCompute(state);
  PlanEventShow(dialog, state);
  return kEventReadOk;
}

namespace {

void ShowAmount(WindowHandle dialog, long days, long hours, int minutes) {
  platform::SetDlgItemText(dialog, kIdEventDays, std::to_string(days));
  platform::SetDlgItemText(dialog, kIdEventHours, std::to_string(hours));
  platform::SetDlgItemText(dialog, kIdEventMinutes, std::to_string(minutes));
}

// The duration as "2 days 04:30"; with the Duration method also its days,
// hours and minutes in the amount fields.
void ShowDuration(WindowHandle dialog, const PlanCalc& c) {
  // 189000 seconds give d = 2, h = 16200 / 3600 = 4 and m = 1800 / 60 = 30, shown as "2 days
  // 04:30".
  const long d = c.duration / 86400;
  const long h = (c.duration % 86400) / 3600;
  const int m = static_cast<int>((c.duration % 3600) / 60);
  char text[64];
  std::string duration;
  if (d != 0) {
    std::snprintf(text, sizeof text, d == 1 ? "%ld day " : "%ld days ", d);
    duration = text;
  }
  // %.2 pads hours and minutes to two digits.
  std::snprintf(text, sizeof text, "%.2ld:%.2d", h, m);
  platform::SetDlgItemText(dialog, kIdEventDuration, duration + text);
  // Only Duration fills the amount fields here; the other methods fill them in ShowWork, so the
  // two never both write them.
  if (c.calcMethod == kCalcDuration) ShowAmount(dialog, d, h, m);
}

// The work of the other two methods, in hours, or in days of 24 or 8
// hours with "Show Days".
void ShowWork(WindowHandle dialog, const PlanCalc& c) {
  if (c.calcMethod != kCalcTimeForAll && c.calcMethod != kCalcTimePerResource) return;
  const std::int32_t amount = c.calcMethod == kCalcTimeForAll ? c.quantityAll : c.quantityPerResource;
  // 100800 seconds are 28 hours; with Show Days they become 3 days and 4 hours at 8 hours a day,
  // or 1 day and 4 hours at 24.
  long hours = amount / 3600;
  const int minutes = static_cast<int>((amount % 3600) / 60);
  long days = 0;
  if (c.calcFlags & kCalcFlagShowDays) {
    const long day = (c.calcFlags & kCalcFlagDayIs8Hours) ? kShortDayHours : kDayHours;
    days = hours / day;
    hours %= day;
  }
  ShowAmount(dialog, days, hours, minutes);
}

// The totals; one that stopped at the money limit is marked "*" and the
// note under them says what that means.
void ShowMoney(WindowHandle dialog, const PlanCalc& c) {
  // Summed in 64 bits, so a resource total plus a fixed amount cannot overflow.
  const std::int64_t income = static_cast<std::int64_t>(c.resourceIncome) + MoneyOrZero(dialog, kIdEventFixedIncome);
  const std::int64_t cost = static_cast<std::int64_t>(c.resourceCost) + MoneyOrZero(dialog, kIdEventFixedCost);
  const std::string incomeMark = c.incomeLimited ? "*" : "";
  const std::string costMark = c.costLimited ? "*" : "";
  platform::SetDlgItemText(dialog, kIdEventTotalIncome, MoneyText64(income, true) + incomeMark);
  platform::SetDlgItemText(dialog, kIdEventTotalCost, MoneyText64(cost, true) + costMark);
  platform::SetDlgItemText(dialog, kIdEventResourceIncome, MoneyText(c.resourceIncome, true) + incomeMark);
  platform::SetDlgItemText(dialog, kIdEventResourceCost, MoneyText(c.resourceCost, true) + costMark);
  platform::SetDlgItemText(dialog, kIdEventMoneyNote,
                           c.incomeLimited || c.costLimited ? kTextMoneyLimited : "");
}

void ShowUsage(WindowHandle dialog, const PlanState& state) {
  const PlanCalc& c = state.calc;
  // With no resources the usage list is left untouched.
  if (c.resourceCount == 0) return;
  WindowHandle usage = platform::GetDlgItem(dialog, kIdEventUsage);
  platform::ListResetContent(usage);
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    platform::ListAddString(usage, ResourceName(state, c.resources[i]) + " = " + WordsText(c.resourceTime[i]));
  }
}

}  // namespace

void PlanEventShow(WindowHandle dialog, PlanState* state) {
  const PlanCalc& c = state->calc;
  if (c.start != 0) platform::SetDlgItemText(dialog, kIdEventStart, DateText(c.start));
  ShowDuration(dialog, c);
  if (c.end != 0) platform::SetDlgItemText(dialog, kIdEventEnd, DateText(c.end));
  // The method list is set only for a method in range, since the method indexes kMethodTexts.
  if (c.calcMethod >= kCalcDuration && c.calcMethod <= kCalcTimePerResource) {
    WindowHandle methods = platform::GetDlgItem(dialog, kIdEventMethod);
    platform::ComboSetCurSel(methods, platform::ComboFindStringExact(methods, -1, kMethodTexts[c.calcMethod - 1]));
  }
  platform::SetDlgItemText(dialog, kIdEventTotalTime, WordsText(c.quantityAll));
  ShowWork(dialog, c);
  ShowMoney(dialog, c);
  ShowUsage(dialog, *state);
  // Disabled so that Calculate is enabled again only by a change to a figure edit.
  platform::EnableDlgItem(dialog, kIdEventCalculate, false);
}

LResult PLANDLGEVENT(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  // Every message is forwarded to the platform's dialog session procedure.
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

}  // namespace tavlin
