#include "plan_window/event_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "catalog/records.h"
#include "childwin/money_dialog.h"
#include "messages/format_text.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "plan/plan_event_edit.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_records.h"
#include "plan/plan_timing.h"
#include "plan_window/event_dialog_session.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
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
constexpr const char* kTextNotWholeNumber = "The number of %s must be a whole number of zero or more.";
constexpr const char* kTextTooLong = "The time entered is too long: an event must end before 1/1/35.";
constexpr const char* kTextAmountTooLarge = "The %s amount is too large.  It can be at most %s.";
constexpr const char* kTextNameClosesCycle =
    "Event \"%s\" cannot take this name: an event it follows waits for an event of that name.";
constexpr const char* kTextNotWritten =
    "The event could not be written.  The plan is as it was before the dialog opened.";
constexpr const char* kTextNotRestored =
    "The event could not be written, and the plan could not be put back as it was.  "
    "Close the plan without saving it.";

constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconExclamation;

constexpr const char* kDateFormat = "m/d/y h:i";
constexpr const char* kWordsFormat = "1";
constexpr std::size_t kNewRecordLength = kEventFixedSize + kAssignmentSize;  // 186
constexpr int kNameChars = 15;
constexpr int kDescriptionChars = 59;
constexpr int kStartChars = 19;
constexpr int kLineChars = 3;
constexpr int kMoneyChars = 9;
constexpr int kNotesChars = kPlanNotesCapacity - 1;
constexpr int kDayHours = 24;
constexpr int kShortDayHours = 8;

constexpr std::array<const char*, 3> kMethodTexts = {"Duration", "Time for all Resources",
                                                     "Time per Resource"};
// The edits whose leaving recalculates.
constexpr std::array<int, 6> kFigureEdits = {kIdEventStart,   kIdEventFixedIncome, kIdEventFixedCost,
                                             kIdEventHours,   kIdEventMinutes,     kIdEventDays};

PlanEventPrintHook g_printHook;
EventDialogSession* g_session = nullptr;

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
  return PlanReadEntry(plan, entry, &e) == 1 ? std::string(TextOf(e.name)) : std::string();
}

std::string ResourceName(const PlanState& plan, int entry) {
  PlanResourceEntry r;
  return PlanReadResource(plan, entry, &r) == 1 ? std::string(TextOf(r.name)) : std::string();
}

void Refuse(WindowHandle dialog, int focus, const std::function<void()>& show) {
  EventDialogSession* s = g_session;
  const bool was = s != nullptr && s->refusing;
  if (s) s->refusing = true;
  show();
  platform::SetDlgItemFocus(dialog, focus);
  if (s) s->refusing = was;
}

template <class... Args>
void RefuseWith(WindowHandle dialog, int focus, int captionId, int textId, const Args&... args) {
  Refuse(dialog, focus, [&] { NotifyUser_(dialog, kWarning, captionId, textId, args...); });
}

void RefuseText(WindowHandle dialog, int focus, const std::string& text) {
  Refuse(dialog, focus, [&] {
    platform::ShowMessageBox(dialog, text, StringText(kStrError).value_or("Error"), kWarning);
  });
}

bool SameName(const char* a, const char* b) { return std::strncmp(a, b, 16) == 0; }

std::string Formatted(const char* format, std::initializer_list<FormatArg> args) {
  return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// A count field: empty is 0; anything but digits is refused.
bool ReadCount(WindowHandle dialog, int id, std::int64_t* value) {
  const std::string text = platform::GetDlgItemText(dialog, id);
  if (text.find_first_not_of(" \t") == std::string::npos) {
    *value = 0;
    return true;
  }
  bool ok = false;
  const long n = platform::GetDlgItemInt(dialog, id, &ok, false);
  *value = n;
  return ok;
}

// A money field: empty is 0.
MoneyParseResult ReadMoney(WindowHandle dialog, int id, std::int32_t* amount) {
  const std::string text = platform::GetDlgItemText(dialog, id, kMoneyFieldChars);
  if (text.find_first_not_of(" \t") == std::string::npos) {
    *amount = 0;
    return MoneyParseResult::kOk;
  }
  return MoneyReadDlgItem(dialog, id, amount);
}

std::int32_t MoneyOrZero(WindowHandle dialog, int id) {
  std::int32_t amount = 0;
  return ReadMoney(dialog, id, &amount) == MoneyParseResult::kOk ? amount : 0;
}

int MethodOfText(const std::string& text, int current) {
  for (std::size_t i = 0; i < kMethodTexts.size(); ++i) {
    if (EqualIgnoringCase(text, kMethodTexts[i])) return static_cast<int>(i) + 1;
  }
  return current;
}

void EnableDayChecks(WindowHandle dialog, bool enable) {
  platform::EnableDlgItem(dialog, kIdEventShowDays, enable);
  platform::EnableDlgItem(dialog, kIdEventDayIs8Hours, enable);
}

void FillPredecessorList(WindowHandle dialog, const PlanState& plan) {
  WindowHandle list = platform::GetDlgItem(dialog, kIdEventPredecessorList);
  platform::ListResetContent(list);
  const PlanCalc& c = plan.calc;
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

void ShowReadError(WindowHandle dialog, int code) {
  switch (code) {
    case kEventReadStart: RefuseWith(dialog, kIdEventStart, kStrError, kStrTimeEntry); break;
    case kEventReadDays:
      RefuseText(dialog, kIdEventDays, Formatted(kTextNotWholeNumber, {FormatArg("days")}));
      break;
    case kEventReadHours:
      RefuseText(dialog, kIdEventHours, Formatted(kTextNotWholeNumber, {FormatArg("hours")}));
      break;
    case kEventReadMinutes:
      RefuseText(dialog, kIdEventMinutes, Formatted(kTextNotWholeNumber, {FormatArg("minutes")}));
      break;
    default: RefuseText(dialog, kIdEventDays, kTextTooLong); break;
  }
}

// Recalculates from the fields; a refusal is shown. True when it took.
bool Recalculate(WindowHandle dialog) {
  if (!g_session) return false;
  const int read = PlanEventRead(dialog, g_session->plan);
  if (read == kEventReadOk) return true;
  ShowReadError(dialog, read);
  return false;
}

// Whether the focus is going to the Cancel button: leaving a field for it
// recalculates nothing, so that a wrong field never keeps the user in.
bool LeavingForCancel(WindowHandle dialog) {
  return platform::GetFocus() == platform::GetDlgItem(dialog, platform::kIdDialogCancel);
}

// The start typed in the start field, against today at 00:00; 0 when it
// does not parse or lies outside the valid window.
TimeValue ParseStart(WindowHandle dialog) {
  const std::string text = platform::GetDlgItemText(dialog, kIdEventStart, kStartChars);
  DateParts parts = TimeToParts(TimeNow());
  parts.hour = parts.min = parts.sec = 0;
  if (TimeParse(kDateFormat, text.c_str(), &parts) != 1) return 0;
  TimeValue start = 0;
  if (TimeFromParts(&parts, &start) != 1 || !TimeInWindow(start)) return 0;
  return start;
}

bool LoadEdited(PlanState* plan, LParam param, EventDialogSession* s) {
  EventEntry entry;
  if (PlanReadEntry(*plan, plan->selectedEntry, &entry) != 1 || PlanIsPlaceholder(entry)) return false;
  char key[16] = {};
  if (platform::HiWord(static_cast<std::uintptr_t>(param)) == 1) {
    std::memcpy(key, plan->selectedName, sizeof key);
  } else {
    std::memcpy(key, entry.name, sizeof key);
  }
  const std::int32_t length = RecFind(plan->slot, key, kRecEqual, nullptr);
  if (length < static_cast<std::int32_t>(kEventFixedSize)) return false;
  s->record.assign(static_cast<std::size_t>(length), 0);
  if (RecRead(plan->slot, key, s->record.data(), static_cast<std::uint16_t>(length), kRecEqual) != length ||
      EventRecordCheck(s->record.data(), s->record.size()) != EventRecordFault::kNone) {
    return false;
  }
  std::memcpy(s->oldKey, key, sizeof key);
  s->edited = plan->selectedEntry;

  EventRecord fixed;
  std::memcpy(&fixed, s->record.data(), sizeof fixed);
  PlanCalc& c = plan->calc;
  c.createStamp = fixed.createStamp;
  c.calcMethod = entry.calcMethod;
  c.calcFlags = entry.calcFlags & ~kCalcFlagDependent;
  c.start = entry.start;
  c.duration = entry.duration;
  c.end = entry.start == 0 ? 0 : entry.start + entry.duration;
  c.quantityAll = entry.quantityAll;
  c.quantityPerResource = entry.quantityPerResource;
  c.createStamp2 = entry.createStamp2;
  c.resourceCount = std::min<std::uint16_t>(entry.resourceCount, kPlanMaxAssignments);
  for (int i = 0; i < c.resourceCount; ++i) {
    c.resources[i] = entry.resources[i];
    c.calendars[i] = entry.calendars[i];
    c.usages[i] = entry.usages[i];
  }
  c.predecessorCount = std::min<std::uint16_t>(entry.predecessorCount, kPlanMaxPredecessors);
  std::memcpy(c.predecessors, entry.predecessors, sizeof c.predecessors);
  return true;
}

void LoadNew(PlanState* plan, EventDialogSession* s) {
  s->record.assign(kNewRecordLength, 0);
  EventRecord fixed;
  std::memset(&fixed, 0, sizeof fixed);
  fixed.createStamp = kEventCreateStamp;
  fixed.calcMethod = kCalcDuration;
  fixed.createStamp2 = kEventCreateStamp2Dialog;
  fixed.creationByte = 1;
  fixed.resourceCount = 1;
  std::memcpy(s->record.data(), &fixed, sizeof fixed);
  ResourceAssignment assignment;
  std::memset(&assignment, 0, sizeof assignment);
  assignment.usage = plan->defaultUsage;
  std::memcpy(s->record.data() + kEventFixedSize, &assignment, sizeof assignment);

  PlanCalc& c = plan->calc;
  c.createStamp = kEventCreateStamp;
  c.calcMethod = kCalcDuration;
  c.createStamp2 = kEventCreateStamp2Dialog;
  c.resourceCount = 1;
  c.resources[0] = plan->defaultResourceEntry;
  c.calendars[0] = plan->defaultCalendarEntry;
  c.usages[0] = plan->defaultUsage;
}

void Init(WindowHandle dialog, LParam param) {
  EventDialogSession* s = g_session;
  if (!s) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return;
  }
  s->dialog = dialog;
  PlanState* plan = s->plan;
  const std::pair<int, int> limits[] = {{kIdEventName, kNameChars},     {kIdEventDescription, kDescriptionChars},
                                        {kIdEventStart, kStartChars},   {kIdEventLine, kLineChars},
                                        {kIdEventClass, kNameChars},    {kIdEventFixedCost, kMoneyChars},
                                        {kIdEventFixedIncome, kMoneyChars}, {kIdEventNotes, kNotesChars}};
  for (const auto& [id, limit] : limits) platform::EditLimitText(platform::GetDlgItem(dialog, id), limit);
  WindowHandle methods = platform::GetDlgItem(dialog, kIdEventMethod);
  for (const char* text : kMethodTexts) platform::ComboAddString(methods, text);

  PlanCalcClear(plan);
  if (platform::LoWord(static_cast<std::uintptr_t>(param)) != 0) {
    if (!LoadEdited(plan, param, s)) {
      s->ending = true;
      platform::EndDialog(dialog, platform::kIdDialogCancel);
      return;
    }
  } else {
    LoadNew(plan, s);
  }
  PlanEventFill(dialog, plan, s->record);

  const PlanCalc& c = plan->calc;
  platform::CheckDlgButton(dialog, kIdEventShowDays, (c.calcFlags & kCalcFlagShowDays) ? 1 : 0);
  platform::CheckDlgButton(dialog, kIdEventDayIs8Hours, (c.calcFlags & kCalcFlagDayIs8Hours) ? 1 : 0);
  EnableDayChecks(dialog, c.calcMethod != kCalcDuration);
  platform::EnableDlgItem(dialog, kIdEventStart, c.predecessorCount == 0);
  platform::EnableDlgItem(dialog, kIdEventPrint, static_cast<bool>(g_printHook));
  platform::PostMessage(dialog, platform::kWmCommand, platform::MakeWParam(kIdEventCalculate, platform::kBnClicked), 0);
}

// Reads the fixed amount of field `id`; false after its refusal.
bool ReadFixedAmount(WindowHandle dialog, int id, const char* what, std::int32_t* amount) {
  switch (ReadMoney(dialog, id, amount)) {
    case MoneyParseResult::kOk: return true;
    case MoneyParseResult::kTooLarge:
      RefuseText(dialog, id,
                 Formatted(kTextAmountTooLarge,
                           {FormatArg(what), FormatArg(MoneyText(std::numeric_limits<std::int32_t>::max(), true).c_str())}));
      return false;
    default: RefuseWith(dialog, id, kStrError, kStrAmountNegative, what); return false;
  }
}

// The predecessor names and the assignments of the calculation block.
void AddLists(const PlanState& plan, EventRecordParts* parts) {
  const PlanCalc& c = plan.calc;
  for (int i = 0; i < c.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    parts->predecessors.push_back(EntryName(plan, c.predecessors[i]));
  }
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    ResourceAssignment a;
    std::memset(&a, 0, sizeof a);
    SetText(a.resourceName, ResourceName(plan, c.resources[i]));
    SetText(a.calendarName, PlanCalendarName(plan, c.calendars[i]));
    a.usage = c.usages[i];
    parts->assignments.push_back(a);
  }
}

// Builds the record OK writes, from the kept record, the calculation block
// and the fields; empty after a refusal.
std::vector<std::uint8_t> BuildRecord(WindowHandle dialog, EventDialogSession* s) {
  PlanState* plan = s->plan;
  const int read = PlanEventRead(dialog, plan);
  if (read != kEventReadOk) {
    ShowReadError(dialog, read);
    return {};
  }
  const PlanCalc& c = plan->calc;
  EventRecordParts parts;
  std::memcpy(&parts.fixed, s->record.data(), sizeof parts.fixed);
  EventRecord& f = parts.fixed;
  f.calcMethod = c.calcMethod;
  f.calcFlags = c.calcFlags & ~kCalcFlagDependent;
  f.startTime = c.start;
  f.duration = c.duration;
  f.quantityAll = c.quantityAll;
  f.quantityPerResource = c.quantityPerResource;
  SetText(f.description, platform::GetDlgItemText(dialog, kIdEventDescription, kDescriptionChars));
  SetText(f.eventClass, platform::GetDlgItemText(dialog, kIdEventClass, kNameChars));
  if (!ReadFixedAmount(dialog, kIdEventFixedIncome, "Income", &f.fixedIncome)) return {};
  if (!ReadFixedAmount(dialog, kIdEventFixedCost, "Expense", &f.fixedCost)) return {};
  bool ok = false;
  const long line = platform::GetDlgItemInt(dialog, kIdEventLine, &ok, true);
  if (!ok || line < 1 || line > kPlanMaxLine) {
    RefuseWith(dialog, kIdEventLine, kStrError, kStrLineRange, kPlanMaxLine);
    return {};
  }
  f.line = static_cast<std::uint16_t>(line);
  AddLists(*plan, &parts);
  parts.notes = platform::GetDlgItemText(dialog, kIdEventNotes, kNotesChars);
  const std::string name = platform::GetDlgItemText(dialog, kIdEventName, kNameChars);
  if (name.empty()) {
    RefuseWith(dialog, kIdEventName, kStrError, kStrNameMissing);
    return {};
  }
  std::memset(f.name, 0, sizeof f.name);
  SetText(f.name, name);
  if (!SameName(f.name, s->oldKey) && PlanNameClosesCycle(plan, f.name)) {
    RefuseText(dialog, kIdEventName, Formatted(kTextNameClosesCycle, {FormatArg(name.c_str())}));
    return {};
  }
  return EventRecordBuild(parts);
}

void OnOk(WindowHandle dialog) {
  EventDialogSession* s = g_session;
  if (!s) return;
  const std::vector<std::uint8_t> record = BuildRecord(dialog, s);
  if (record.empty()) return;
  PlanState* plan = s->plan;
  PlanRecordChange change(plan->slot);
  const int written = PlanEventCommit(plan, s->oldKey, record, &change);
  if (written == 0) {
    RefuseWith(dialog, kIdEventName, kStrEventExistsCaption, kStrEventExists,
               platform::GetDlgItemText(dialog, kIdEventName, kNameChars));
    return;
  }
  if (written != 1) {
    RefuseText(dialog, kIdEventName, written == kPlanEventNotRestored ? kTextNotRestored : kTextNotWritten);
    return;
  }
  // The selection follows the edited event when it was renamed.
  if (s->oldKey[0] != '\0' && SameName(plan->selectedName, s->oldKey)) {
    std::memcpy(plan->selectedName, record.data(), sizeof plan->selectedName);
  }
  if (s->window) {
    s->window->modified = plan->modified;
    // The reload redraws what changed.
    s->window->RequestReload(false);
  }
  s->ending = true;
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

void OnPrint(WindowHandle dialog) {
  EventDialogSession* s = g_session;
  if (!s || !g_printHook || !Recalculate(dialog)) return;
  PlanEventPrintFields fields;
  fields.name = platform::GetDlgItemText(dialog, kIdEventName, kNameChars);
  fields.description = platform::GetDlgItemText(dialog, kIdEventDescription, kDescriptionChars);
  fields.line = platform::GetDlgItemText(dialog, kIdEventLine, kLineChars);
  fields.eventClass = platform::GetDlgItemText(dialog, kIdEventClass, kNameChars);
  fields.notes = platform::GetDlgItemText(dialog, kIdEventNotes, kNotesChars);
  fields.fixedIncome = MoneyOrZero(dialog, kIdEventFixedIncome);
  fields.fixedCost = MoneyOrZero(dialog, kIdEventFixedCost);
  g_printHook(dialog, s->plan, fields);
}

void OnListDialog(WindowHandle dialog, int templateId, platform::DialogProc procedure) {
  EventDialogSession* s = g_session;
  if (!s) return;
  const int result = platform::DialogBox(templateId, dialog, procedure, platform::PointerParam(s));
  if (result != platform::kIdDialogOk) return;
  if (templateId == kDlgPredecessors) {
    FillPredecessorList(dialog, *s->plan);
    platform::EnableDlgItem(dialog, kIdEventStart, s->plan->calc.predecessorCount == 0);
  } else {
    FillResourceList(dialog, *s->plan);
  }
  Recalculate(dialog);
}

bool IsFigureEdit(int id) {
  return std::find(kFigureEdits.begin(), kFigureEdits.end(), id) != kFigureEdits.end();
}

LResult OnCommand(WindowHandle dialog, int id, unsigned notification) {
  EventDialogSession* s = g_session;
  if (!s) return 0;
  if (IsFigureEdit(id)) {
    if (notification == platform::kEnChange) platform::EnableDlgItem(dialog, kIdEventCalculate, true);
    if (notification == platform::kEnKillFocus && !s->refusing && !s->ending &&
        !LeavingForCancel(dialog)) {
      Recalculate(dialog);
    }
    return 1;
  }
  switch (id) {
    case kIdEventShowDays:
    case kIdEventDayIs8Hours: {
      if (notification != platform::kBnClicked) return 1;
      const std::uint16_t bit = id == kIdEventShowDays ? kCalcFlagShowDays : kCalcFlagDayIs8Hours;
      PlanCalc& c = s->plan->calc;
      c.calcFlags = platform::IsDlgButtonChecked(dialog, id) ? c.calcFlags | bit : c.calcFlags & ~bit;
      Recalculate(dialog);
      return 1;
    }
    case kIdEventMethod:
      if (notification == platform::kCbnSelChange) Recalculate(dialog);
      return 1;
    case kIdEventCalculate: Recalculate(dialog); return 1;
    case kIdEventPredecessors: OnListDialog(dialog, kDlgPredecessors, PLANDLGPRIOR); return 1;
    case kIdEventResources: OnListDialog(dialog, kDlgAssignments, PLANDLGRESRC); return 1;
    case kIdEventPrint: OnPrint(dialog); return 1;
    case platform::kIdDialogOk: OnOk(dialog); return 1;
    case platform::kIdDialogCancel:
      s->ending = true;
      platform::EndDialog(dialog, platform::kIdDialogCancel);
      return 1;
    default: return 0;
  }
}

}  // namespace

EventDialogSession* PlanEventDialogSession() { return g_session; }

void SetPlanEventPrintHook(PlanEventPrintHook hook) { g_printHook = std::move(hook); }

int PlanEventDialog(PlanWindowState* st, LParam param) {
  EventDialogSession session;
  session.window = st;
  session.plan = &st->plan;
  EventDialogSession* previous = g_session;
  g_session = &session;
  const int result = platform::DialogBox(kDlgEvent, st->window, PLANDLGEVENT, param);
  g_session = previous;
  return result == platform::kIdDialogOk ? platform::kIdDialogOk : platform::kIdDialogCancel;
}

int PlanEventCommit(PlanState* state, const char oldKey[16], const std::vector<std::uint8_t>& record,
                    PlanRecordChange* change) {
  return PlanWriteEvent(state, oldKey, record, change);
}

void PlanEventFill(WindowHandle dialog, PlanState* state, const std::vector<std::uint8_t>& record) {
  EventRecordParts parts;
  if (!EventRecordParse(record.data(), record.size(), &parts)) {
    std::memcpy(&parts.fixed, record.data(), std::min(record.size(), sizeof parts.fixed));
  }
  const EventRecord& f = parts.fixed;
  platform::SetDlgItemText(dialog, kIdEventName, TextOf(f.name));
  platform::SetDlgItemText(dialog, kIdEventDescription, TextOf(f.description));
  PlanEventShow(dialog, state);
  platform::SetDlgItemText(dialog, kIdEventClass, TextOf(f.eventClass));
  if (f.line != 0) platform::SetDlgItemInt(dialog, kIdEventLine, static_cast<std::int16_t>(f.line), true);
  MoneySetDlgItem(dialog, kIdEventFixedIncome, f.fixedIncome, 0);
  MoneySetDlgItem(dialog, kIdEventFixedCost, f.fixedCost, 0);
  FillPredecessorList(dialog, *state);
  FillResourceList(dialog, *state);
  if (f.notesLength != 0) platform::SetDlgItemText(dialog, kIdEventNotes, parts.notes);
}

int PlanEventRead(WindowHandle dialog, PlanState* state) {
  PlanCalc& c = state->calc;
  TimeValue start = PlanPredecessorEnd(state);
  if (start == 0) start = ParseStart(dialog);
  if (start == 0) return kEventReadStart;

  WindowHandle methods = platform::GetDlgItem(dialog, kIdEventMethod);
  const int method = MethodOfText(platform::ComboGetText(methods, platform::ComboGetCurSel(methods)), c.calcMethod);
  std::int64_t days = 0, hours = 0, minutes = 0;
  if (!ReadCount(dialog, kIdEventDays, &days)) return kEventReadDays;
  if (!ReadCount(dialog, kIdEventHours, &hours)) return kEventReadHours;
  if (!ReadCount(dialog, kIdEventMinutes, &minutes)) return kEventReadMinutes;
  if (method != kCalcDuration && platform::IsDlgButtonChecked(dialog, kIdEventDayIs8Hours)) {
    hours += kShortDayHours * days;
    days = 0;
  }
  const std::int64_t amount = 86400 * days + 3600 * hours + 60 * minutes;
  if (amount > std::numeric_limits<std::int32_t>::max()) return kEventReadTooLong;
  if (method == kCalcDuration && static_cast<std::int64_t>(start) + amount > kTimeWindowHigh) {
    return kEventReadTooLong;
  }

  c.start = start;
  c.calcMethod = static_cast<std::uint16_t>(method);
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
  const long d = c.duration / 86400;
  const long h = (c.duration % 86400) / 3600;
  const int m = static_cast<int>((c.duration % 3600) / 60);
  char text[64];
  std::string duration;
  if (d != 0) {
    std::snprintf(text, sizeof text, d == 1 ? "%ld day " : "%ld days ", d);
    duration = text;
  }
  std::snprintf(text, sizeof text, "%.2ld:%.2d", h, m);
  platform::SetDlgItemText(dialog, kIdEventDuration, duration + text);
  if (c.calcMethod == kCalcDuration) ShowAmount(dialog, d, h, m);
}

// The work of the other two methods, in hours, or in days of 24 or 8
// hours with "Show Days".
void ShowWork(WindowHandle dialog, const PlanCalc& c) {
  if (c.calcMethod != kCalcTimeForAll && c.calcMethod != kCalcTimePerResource) return;
  const std::int32_t amount = c.calcMethod == kCalcTimeForAll ? c.quantityAll : c.quantityPerResource;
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

void ShowMoney(WindowHandle dialog, const PlanCalc& c) {
  const std::int64_t income = static_cast<std::int64_t>(c.resourceIncome) + MoneyOrZero(dialog, kIdEventFixedIncome);
  const std::int64_t cost = static_cast<std::int64_t>(c.resourceCost) + MoneyOrZero(dialog, kIdEventFixedCost);
  platform::SetDlgItemText(dialog, kIdEventTotalIncome, MoneyText64(income, true));
  platform::SetDlgItemText(dialog, kIdEventTotalCost, MoneyText64(cost, true));
  platform::SetDlgItemText(dialog, kIdEventResourceIncome, MoneyText(c.resourceIncome, true));
  platform::SetDlgItemText(dialog, kIdEventResourceCost, MoneyText(c.resourceCost, true));
}

void ShowUsage(WindowHandle dialog, const PlanState& state) {
  const PlanCalc& c = state.calc;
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
  if (c.calcMethod >= kCalcDuration && c.calcMethod <= kCalcTimePerResource) {
    WindowHandle methods = platform::GetDlgItem(dialog, kIdEventMethod);
    platform::ComboSetCurSel(methods, platform::ComboFindStringExact(methods, -1, kMethodTexts[c.calcMethod - 1]));
  }
  platform::SetDlgItemText(dialog, kIdEventTotalTime, WordsText(c.quantityAll));
  ShowWork(dialog, c);
  ShowMoney(dialog, c);
  ShowUsage(dialog, *state);
  platform::EnableDlgItem(dialog, kIdEventCalculate, false);
}

LResult PLANDLGEVENT(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmInitDialog) {
    Init(dialog, lparam);
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  return OnCommand(dialog, platform::CommandId(wparam), platform::CommandNotification(wparam));
}

}  // namespace tavlin
