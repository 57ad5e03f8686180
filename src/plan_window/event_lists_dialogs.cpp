// The two list dialogs of the event dialog: its predecessors (9010) and its
// resource assignments (9011). Both change the plan's calculation block
// only on OK.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/records.h"
#include "childwin/dialog_refuse.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "plan/plan_edit.h"
#include "plan/plan_event_edit.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan_window/event_dialog.h"
#include "plan_window/event_dialog_session.h"
#include "platform/dialog.h"
#include "os/message_box.h"
#include "platform/dialog_session.h"
#include "resources/event_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

namespace {

constexpr int kMinUsage = 1;
constexpr int kMaxUsage = 100;
constexpr int kUsageChars = 3;  // a usage as typed, up to kMaxUsage

// What the lists refuse to take is refused as an insertion.
constexpr childwin::RefuseStyle kRefuseInsert{kStrInsertCaption, platform::kMbIconExclamation};

WindowHandle Item(WindowHandle dialog, int id) { return platform::GetDlgItem(dialog, id); }

// Reads the entry's record and returns its name, or an empty string when PlanReadEntry does not
// return 1, so an unreadable predecessor shows as a blank row.
std::string EntryName(const PlanState& plan, int entry) {
  EventEntry e;
  return PlanReadEntry(plan, entry, &e) == 1 ? std::string(TextOf(e.name)) : std::string();
}

// --- Predecessors ----------------------------------------------------------------

// The dialog works on the event dialog's state. The events that follow
// the edited one are marked while it is open: they cannot precede it.
void PriorInit(WindowHandle dialog, EventDialogSession& s) {
  PlanState* plan = s.plan;
  // The marks let the loop below skip the dependents. PriorOk and PriorCancel both call
  // PlanMarkDependents with 0, which ends the marking however the dialog closes.
  PlanMarkDependents(plan, s.draft.entry);
  WindowHandle existing = Item(dialog, kIdPriorExisting);
  for (const PlanEventName& e : PlanEventNames(*plan)) {
    if (!PlanIsMarked(*plan, e.entry)) platform::ListAddString(existing, e.name);
  }
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  const PlanCalc& c = plan->calc;
  // The stored count is capped at kPlanMaxPredecessors, so a larger count never reads past the
  // predecessors array.
  for (int i = 0; i < c.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    platform::ListAddString(selected, EntryName(*plan, c.predecessors[i]));
  }
}

// Copies the chosen event of the left list into the right list. The checks run in order, and the
// first that fails shows its refusal: empty list, full list, no selection, then duplicate.
void PriorInsert(WindowHandle dialog) {
  WindowHandle existing = Item(dialog, kIdPriorExisting);
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  auto refuse = [&](int textId, auto... args) {
    childwin::RefuseAction(dialog, kRefuseInsert, textId, args...);
  };
  if (platform::ListGetCount(existing) == 0) return refuse(kStrEventListEmpty);
  if (platform::ListGetCount(selected) >= kPlanMaxPredecessors) return refuse(kStrPredecessorsFull);
  const int chosen = platform::ListGetCurSel(existing);
  if (chosen < 0) return refuse(kStrSelectEvent);
  const std::string name = platform::ListGetText(existing, chosen);
  // Duplicates are found by comparing the shown names, as the list keeps no entry numbers.
  for (int i = 0; i < platform::ListGetCount(selected); ++i) {
    if (platform::ListGetText(selected, i) == name) return refuse(kStrPredecessorTwice, name);
  }
  // The name goes at the current selection's index in the right list.
  platform::ListInsertString(selected, platform::ListGetCurSel(selected), name);
}

// Moves the right list's selected row by one place. For example, at 0 with by -1 gives to -1, so
// nothing moves; moving the last row down is refused the same way.
void PriorMove(WindowHandle dialog, int by) {
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  const int at = platform::ListGetCurSel(selected);
  const int to = at + by;
  if (at < 0 || to < 0 || to >= platform::ListGetCount(selected)) return;
  const std::string name = platform::ListGetText(selected, at);
  platform::ListDeleteString(selected, at);
  platform::ListInsertString(selected, to, name);
  // The selection is cleared after a move, so a repeated Up or Down does nothing until a row is
  // chosen again.
  platform::ListSetCurSel(selected, -1);
}

bool PriorOk(WindowHandle dialog, EventDialogSession& s) {
  PlanState* plan = s.plan;
  PlanMarkDependents(plan, 0);
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  PlanCalc& c = plan->calc;
  // Entry numbers are found again from the names, since the list holds only text.
  const int count = std::min(platform::ListGetCount(selected), kPlanMaxPredecessors);
  // Zeroed, so the slots after count are zero once the whole array is copied.
  std::uint16_t entries[kPlanMaxPredecessors] = {};
  for (int i = 0; i < count; ++i) {
    // The key buffer is zeroed before each name is written into it, so PlanFindEntry sees no bytes
    // left from a longer name.
    char key[16] = {};
    SetText(key, platform::ListGetText(selected, i));
    entries[i] = static_cast<std::uint16_t>(PlanFindEntry(*plan, key));
  }
  c.predecessorCount = static_cast<std::uint16_t>(count);
  // The whole array is copied, not just count slots, which clears any old predecessors beyond the
  // new count.
  std::memcpy(c.predecessors, entries, sizeof c.predecessors);
  return true;
}

// Cancel leaves the calculation block as it was and only clears the dependents' marks.
bool PriorCancel(WindowHandle, EventDialogSession& s) {
  PlanMarkDependents(s.plan, 0);
  return true;
}

bool PriorCommand(WindowHandle dialog, EventDialogSession&, int id, unsigned notification) {
  // A double click on an event of the list inserts it, as Insert does.
  if (id == kIdPriorExisting && notification == platform::kLbnDblClk) {
    PriorInsert(dialog);
    return true;
  }
  // Any other notification is reported as unhandled by returning false.
  if (notification != platform::kBnClicked) return false;
  switch (id) {
    case kIdListInsert: PriorInsert(dialog); return true;
    case kIdListDelete: {
      WindowHandle selected = Item(dialog, kIdPriorSelected);
      const int at = platform::ListGetCurSel(selected);
      if (at >= 0) platform::ListDeleteString(selected, at);
      return true;
    }
    case kIdListUp: PriorMove(dialog, -1); return true;
    case kIdListDown: PriorMove(dialog, 1); return true;
    default: return false;
  }
}

constexpr platform::DialogHandlers<EventDialogSession> kPredecessorsDialog{.init = PriorInit,
                                                                           .ok = PriorOk,
                                                                           .cancel = PriorCancel,
                                                                           .command = PriorCommand,
                                                                           .procedure = PLANDLGPRIOR};

// --- Resource assignments ---------------------------------------------------------

struct Assignment {
  // Through ResrcPut, usage lies between kMinUsage and kMaxUsage.
  std::uint16_t resource = 0;  // resources table entry
  std::uint16_t usage = 0;
  std::uint16_t calendar = 0;  // calendars table entry
};

// The dialog works on the event dialog's state and its working list: the
// assignments as the dialog edits them, taken into the calculation block
// by OK only.
struct AssignmentsDialog {
  // A reference to the caller's session; PlanAssignmentsDialog keeps both alive for the dialog's
  // whole run.
  EventDialogSession& event;
  std::vector<Assignment> working;
};

constexpr platform::DialogField kAssignmentFields[] = {{kIdAssignUsage, kUsageChars}};

std::string ResourceName(const PlanState& plan, int entry) {
  PlanResourceEntry r;
  return PlanReadResource(plan, entry, &r) == 1 ? std::string(TextOf(r.name)) : std::string();
}

// Rebuilds the shown list from the working list, keeps the scroll position, and selects the row
// given by select.
void RefreshWorking(WindowHandle dialog, const AssignmentsDialog& d, int select) {
  const PlanState& plan = *d.event.plan;
  WindowHandle list = Item(dialog, kIdAssignSelected);
  const int top = platform::ListGetTopIndex(list);
  platform::SetRedraw(list, false);
  platform::ListResetContent(list);
  for (std::size_t i = 0; i < d.working.size(); ++i) {
    const Assignment& a = d.working[i];
    // Each row reads, for example, "2.  Name (50) Calendar" for the second assignment with usage
    // 50.
    platform::ListAddString(list, std::to_string(i + 1) + ".  " + ResourceName(plan, a.resource) + " (" +
                                      std::to_string(a.usage) + ") " + PlanCalendarName(plan, a.calendar));
  }
  platform::SetRedraw(list, true);
  // The old top index is restored, read as 0 if it was negative.
  platform::ListSetTopIndex(list, std::max(top, 0));
  platform::ListSetCurSel(list, select);
}

// The chosen resource's defaults: its usage and its calendar.
void ResourceChosen(WindowHandle dialog, const AssignmentsDialog& d) {
  WindowHandle resources = Item(dialog, kIdAssignResources);
  const int chosen = platform::ListGetCurSel(resources);
  if (chosen < 0) return;
  ResourceRecord record;
  // If the resource's record cannot be read, the usage field and the calendar list stay as they
  // were.
  if (!PlanEditReadResource(*d.event.plan, platform::ListGetText(resources, chosen), &record)) return;
  platform::SetDlgItemInt(dialog, kIdAssignUsage, record.rscUsage, false);
  WindowHandle calendars = Item(dialog, kIdAssignCalendars);
  // The calendar is found by its name anywhere in the calendar list.
  platform::ListSetCurSel(calendars, platform::ListFindString(calendars, -1, TextOf(record.rscCalendar)));
}

void ResrcInit(WindowHandle dialog, AssignmentsDialog& d) {
  PlanState* plan = d.event.plan;
  WindowHandle resources = Item(dialog, kIdAssignResources);
  WindowHandle calendars = Item(dialog, kIdAssignCalendars);
  for (const std::string& name : PlanEditCatalogNamesByEntry(PlanResourceSlot(*plan))) {
    platform::ListAddString(resources, name);
  }
  for (const std::string& name : PlanEditCatalogNamesByEntry(PlanCalendarSlot(*plan))) {
    platform::ListAddString(calendars, name);
  }
  // The plan's default usage is shown first; ResourceChosen below overwrites it with the first
  // resource's own usage when that resource's record can be read.
  platform::SetDlgItemInt(dialog, kIdAssignUsage, plan->defaultUsage, false);
  const PlanCalc& c = plan->calc;
  d.working.clear();
  // The working list is rebuilt from the calculation block, capped at kPlanMaxAssignments.
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    d.working.push_back({c.resources[i], c.usages[i], c.calendars[i]});
  }
  // Selecting the first resource loads its defaults into the usage field and the calendar list.
  platform::ListSetCurSel(resources, 0);
  ResourceChosen(dialog, d);
  RefreshWorking(dialog, d, 0);
}

enum class Put { kAdd, kInsert, kReplace };

// Builds an assignment from the two lists' selections and the usage field, then adds, inserts or
// replaces it in the working list.
void ResrcPut(WindowHandle dialog, AssignmentsDialog& d, Put how) {
  PlanState* plan = d.event.plan;
  WindowHandle resources = Item(dialog, kIdAssignResources);
  WindowHandle calendars = Item(dialog, kIdAssignCalendars);
  const int resource = platform::ListGetCurSel(resources);
  const int calendar = platform::ListGetCurSel(calendars);
  // Without a selection in both lists, nothing happens and no message is shown.
  if (resource < 0 || calendar < 0) return;
  char key[16] = {};
  SetText(key, platform::ListGetText(resources, resource));
  // The names are turned into table entries; an entry of zero or less counts as failure at the
  // check further on.
  const int resourceEntry = PlanEnterResource(plan, key);
  std::memset(key, 0, sizeof key);
  SetText(key, platform::ListGetText(calendars, calendar));
  const int calendarEntry = PlanEnterCalendar(plan, key, true);
  bool ok = false;
  const long usage = platform::GetDlgItemInt(dialog, kIdAssignUsage, &ok, false);
  // A non-number or a value outside 1 to 100 is refused on the usage field.
  if (!ok || usage < kMinUsage || usage > kMaxUsage) {
    childwin::RefuseField(dialog, kIdAssignUsage, childwin::kRefuseError, kStrUsageRange);
    return;
  }
  if (resourceEntry <= 0 || calendarEntry <= 0) return;
  const Assignment a{static_cast<std::uint16_t>(resourceEntry), static_cast<std::uint16_t>(usage),
                     static_cast<std::uint16_t>(calendarEntry)};
  // With no row selected, row 0 is used.
  const int selected = std::max(platform::ListGetCurSel(Item(dialog, kIdAssignSelected)), 0);
  // Only Add and Insert grow the list, so only they are refused at kPlanMaxAssignments; Replace
  // can still run on a full list.
  if (how != Put::kReplace && d.working.size() >= static_cast<std::size_t>(kPlanMaxAssignments)) {
    childwin::RefuseAction(dialog, kRefuseInsert, kStrResourcesFull);
    return;
  }
  int written = selected;
  if (how == Put::kAdd) {
    d.working.push_back(a);
    written = static_cast<int>(d.working.size()) - 1;
  } else if (how == Put::kInsert) {
    // The new assignment goes before the selected row. For example, with three rows and row 2
    // selected, it becomes row 2 and the old row 2 moves to 3.
    d.working.insert(d.working.begin() + std::min<std::size_t>(selected, d.working.size()), a);
  } else if (static_cast<std::size_t>(selected) < d.working.size()) {
    d.working[selected] = a;
  }
  RefreshWorking(dialog, d, written);
}

void ResrcDelete(WindowHandle dialog, AssignmentsDialog& d) {
  // Delete is refused while the list holds one assignment or none.
  if (d.working.size() <= 1) {
    childwin::RefuseAction(dialog, childwin::kRefuseError, kStrOneResource);
    return;
  }
  const int selected = platform::ListGetCurSel(Item(dialog, kIdAssignSelected));
  if (selected < 0 || static_cast<std::size_t>(selected) >= d.working.size()) return;
  d.working.erase(d.working.begin() + selected);
  // The selection stays at the same index or moves up. For example, deleting row 2 of 3 leaves two
  // rows and selects row 1.
  RefreshWorking(dialog, d, std::min(selected, static_cast<int>(d.working.size()) - 1));
}

void ResrcMove(WindowHandle dialog, AssignmentsDialog& d, int by) {
  const int at = platform::ListGetCurSel(Item(dialog, kIdAssignSelected));
  const int to = at + by;
  // Moves run only inside the list. For example, row 1 with by -1 swaps with row 0, which is then
  // selected.
  if (at < 0 || to < 0 || to >= static_cast<int>(d.working.size())) return;
  std::swap(d.working[at], d.working[to]);
  RefreshWorking(dialog, d, to);
}

// Through ResrcInit and ResrcPut, the working list never grows past kPlanMaxAssignments, so the
// copy stays within that many slots.
bool ResrcOk(WindowHandle, AssignmentsDialog& d) {
  PlanCalc& c = d.event.plan->calc;
  c.resourceCount = static_cast<std::uint16_t>(d.working.size());
  for (std::size_t i = 0; i < d.working.size(); ++i) {
    c.resources[i] = d.working[i].resource;
    c.usages[i] = d.working[i].usage;
    c.calendars[i] = d.working[i].calendar;
  }
  return true;
}

bool ResrcCommand(WindowHandle dialog, AssignmentsDialog& d, int id, unsigned notification) {
  // Every notification from the resources list is taken as handled; only a selection change loads
  // that resource's defaults.
  if (id == kIdAssignResources) {
    if (notification == platform::kLbnSelChange) ResourceChosen(dialog, d);
    return true;
  }
  if (notification != platform::kBnClicked) return false;
  switch (id) {
    case kIdAssignAdd: ResrcPut(dialog, d, Put::kAdd); return true;
    case kIdListInsert: ResrcPut(dialog, d, Put::kInsert); return true;
    case kIdAssignReplace: ResrcPut(dialog, d, Put::kReplace); return true;
    case kIdListDelete: ResrcDelete(dialog, d); return true;
    case kIdListUp: ResrcMove(dialog, d, -1); return true;
    case kIdListDown: ResrcMove(dialog, d, 1); return true;
    default: return false;
  }
}

// There is no cancel handler: on Cancel the working list is dropped and the calculation block
// keeps its assignments.
constexpr platform::DialogHandlers<AssignmentsDialog> kAssignmentsDialog{
    .init = ResrcInit,
    .ok = ResrcOk,
    .command = ResrcCommand,
    .fields = kAssignmentFields,
    .procedure = PLANDLGRESRC};

}  // namespace

// Both dialog procedures only forward to the shared DialogSessionProc, which calls the handlers
// registered through RunDialog.
LResult PLANDLGPRIOR(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

LResult PLANDLGRESRC(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

int PlanPredecessorsDialog(EventDialogSession& session) {
  // The predecessors dialog works straight on the event dialog's session, owned by its parent
  // dialog.
  return platform::RunDialog(kDlgPredecessors, session.dialog, kPredecessorsDialog, session);
}

int PlanAssignmentsDialog(EventDialogSession& session) {
  // The state lives on the stack for the dialog's run; its empty working list is filled by
  // ResrcInit.
  AssignmentsDialog state{session, {}};
  return platform::RunDialog(kDlgAssignments, session.dialog, kAssignmentsDialog, state);
}

}  // namespace tavlin
