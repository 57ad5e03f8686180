// The two list dialogs of the event dialog: its predecessors (9010) and its
// resource assignments (9011). Both change the plan's calculation block
// only on OK.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/records.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "plan/plan_event_edit.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan_window/event_dialog.h"
#include "plan_window/event_dialog_session.h"
#include "platform/dialog.h"
#include "recfile/rec_file.h"
#include "resources/event_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

namespace {


constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconExclamation;
constexpr int kMinUsage = 1;
constexpr int kMaxUsage = 100;
constexpr std::size_t kCatalogNameBytes = 32;  // a catalog record's name and what follows it

// The session of the dialog open on top (one at a time).
EventDialogSession* g_session = nullptr;

WindowHandle Item(WindowHandle dialog, int id) { return platform::GetDlgItem(dialog, id); }

std::string EntryName(const PlanState& plan, int entry) {
  EventEntry e;
  return PlanReadEntry(plan, entry, &e) == 1 ? std::string(TextOf(e.name)) : std::string();
}

bool Ended(WindowHandle dialog, int id) {
  if (id != platform::kIdDialogCancel) return false;
  platform::EndDialog(dialog, platform::kIdDialogCancel);
  return true;
}

// --- Predecessors ----------------------------------------------------------------

void PriorInit(WindowHandle dialog) {
  PlanState* plan = g_session->plan;
  PlanMarkDependents(plan, g_session->edited);
  WindowHandle existing = Item(dialog, kIdPriorExisting);
  for (const PlanEventName& e : PlanEventNames(*plan)) {
    if (!PlanIsMarked(*plan, e.entry)) platform::ListAddString(existing, e.name);
  }
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  const PlanCalc& c = plan->calc;
  for (int i = 0; i < c.predecessorCount && i < kPlanMaxPredecessors; ++i) {
    platform::ListAddString(selected, EntryName(*plan, c.predecessors[i]));
  }
}

void PriorInsert(WindowHandle dialog) {
  WindowHandle existing = Item(dialog, kIdPriorExisting);
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  auto refuse = [&](int textId, auto... args) {
    NotifyUser_(dialog, kWarning, kStrInsertCaption, textId, args...);
  };
  if (platform::ListGetCount(existing) == 0) return refuse(kStrEventListEmpty);
  if (platform::ListGetCount(selected) >= kPlanMaxPredecessors) return refuse(kStrPredecessorsFull);
  const int chosen = platform::ListGetCurSel(existing);
  if (chosen < 0) return refuse(kStrSelectEvent);
  const std::string name = platform::ListGetText(existing, chosen);
  for (int i = 0; i < platform::ListGetCount(selected); ++i) {
    if (platform::ListGetText(selected, i) == name) return refuse(kStrPredecessorTwice, name);
  }
  platform::ListInsertString(selected, platform::ListGetCurSel(selected), name);
}

void PriorMove(WindowHandle dialog, int by) {
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  const int at = platform::ListGetCurSel(selected);
  const int to = at + by;
  if (at < 0 || to < 0 || to >= platform::ListGetCount(selected)) return;
  const std::string name = platform::ListGetText(selected, at);
  platform::ListDeleteString(selected, at);
  platform::ListInsertString(selected, to, name);
  platform::ListSetCurSel(selected, -1);
}

void PriorOk(WindowHandle dialog) {
  PlanState* plan = g_session->plan;
  WindowHandle selected = Item(dialog, kIdPriorSelected);
  PlanCalc& c = plan->calc;
  const int count = std::min(platform::ListGetCount(selected), kPlanMaxPredecessors);
  std::uint16_t entries[kPlanMaxPredecessors] = {};
  for (int i = 0; i < count; ++i) {
    char key[16] = {};
    SetText(key, platform::ListGetText(selected, i));
    entries[i] = static_cast<std::uint16_t>(PlanFindEntry(*plan, key));
  }
  c.predecessorCount = static_cast<std::uint16_t>(count);
  std::memcpy(c.predecessors, entries, sizeof c.predecessors);
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

// --- Resource assignments ---------------------------------------------------------

// The working list: the assignments as the dialog edits them.
struct Assignment {
  std::uint16_t resource = 0;  // resources table entry
  std::uint16_t usage = 0;
  std::uint16_t calendar = 0;  // calendars table entry
};
std::vector<Assignment> g_working;

std::string ResourceName(const PlanState& plan, int entry) {
  PlanResourceEntry r;
  return PlanReadResource(plan, entry, &r) == 1 ? std::string(TextOf(r.name)) : std::string();
}

// Every record name of a catalog file, in the order of its entries.
std::vector<std::string> CatalogNames(int slot) {
  std::vector<std::string> names;
  RecForEach(slot, kRecByEntry, [&](const RecVisit& v) {
    if (v.read >= 16 && v.bytes != nullptr) {
      char name[17] = {};
      std::memcpy(name, v.bytes, std::min<std::size_t>(16, kCatalogNameBytes));
      names.emplace_back(name);
    }
    return true;
  });
  return names;
}

void RefreshWorking(WindowHandle dialog, int select) {
  const PlanState& plan = *g_session->plan;
  WindowHandle list = Item(dialog, kIdAssignSelected);
  const int top = platform::ListGetTopIndex(list);
  platform::SetRedraw(list, false);
  platform::ListResetContent(list);
  for (std::size_t i = 0; i < g_working.size(); ++i) {
    const Assignment& a = g_working[i];
    platform::ListAddString(list, std::to_string(i + 1) + ".  " + ResourceName(plan, a.resource) + " (" +
                                      std::to_string(a.usage) + ") " + PlanCalendarName(plan, a.calendar));
  }
  platform::SetRedraw(list, true);
  platform::ListSetTopIndex(list, std::max(top, 0));
  platform::ListSetCurSel(list, select);
}

// The chosen resource's defaults: its usage and its calendar.
void ResourceChosen(WindowHandle dialog) {
  WindowHandle resources = Item(dialog, kIdAssignResources);
  const int chosen = platform::ListGetCurSel(resources);
  if (chosen < 0) return;
  char key[16] = {};
  SetText(key, platform::ListGetText(resources, chosen));
  ResourceRecord record;
  std::memset(&record, 0, sizeof record);
  if (RecRead(PlanResourceSlot(*g_session->plan), key, &record, sizeof record, kRecEqual) <
      static_cast<std::int32_t>(sizeof record)) {
    return;
  }
  platform::SetDlgItemInt(dialog, kIdAssignUsage, record.rscUsage, false);
  WindowHandle calendars = Item(dialog, kIdAssignCalendars);
  platform::ListSetCurSel(calendars, platform::ListFindString(calendars, -1, TextOf(record.rscCalendar)));
}

void ResrcInit(WindowHandle dialog) {
  PlanState* plan = g_session->plan;
  WindowHandle resources = Item(dialog, kIdAssignResources);
  WindowHandle calendars = Item(dialog, kIdAssignCalendars);
  for (const std::string& name : CatalogNames(PlanResourceSlot(*plan))) platform::ListAddString(resources, name);
  for (const std::string& name : CatalogNames(PlanCalendarSlot(*plan))) platform::ListAddString(calendars, name);
  platform::EditLimitText(Item(dialog, kIdAssignUsage), 3);
  platform::SetDlgItemInt(dialog, kIdAssignUsage, plan->defaultUsage, false);
  const PlanCalc& c = plan->calc;
  g_working.clear();
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    g_working.push_back({c.resources[i], c.usages[i], c.calendars[i]});
  }
  platform::ListSetCurSel(resources, 0);
  ResourceChosen(dialog);
  RefreshWorking(dialog, 0);
}

enum class Put { kAdd, kInsert, kReplace };

void ResrcPut(WindowHandle dialog, Put how) {
  PlanState* plan = g_session->plan;
  WindowHandle resources = Item(dialog, kIdAssignResources);
  WindowHandle calendars = Item(dialog, kIdAssignCalendars);
  const int resource = platform::ListGetCurSel(resources);
  const int calendar = platform::ListGetCurSel(calendars);
  if (resource < 0 || calendar < 0) return;
  char key[16] = {};
  SetText(key, platform::ListGetText(resources, resource));
  const int resourceEntry = PlanEnterResource(plan, key);
  std::memset(key, 0, sizeof key);
  SetText(key, platform::ListGetText(calendars, calendar));
  const int calendarEntry = PlanEnterCalendar(plan, key, true);
  bool ok = false;
  const long usage = platform::GetDlgItemInt(dialog, kIdAssignUsage, &ok, false);
  if (!ok || usage < kMinUsage || usage > kMaxUsage) {
    NotifyUser_(dialog, kWarning, kStrError, kStrUsageRange);
    platform::SetDlgItemFocus(dialog, kIdAssignUsage);
    return;
  }
  if (resourceEntry <= 0 || calendarEntry <= 0) return;
  const Assignment a{static_cast<std::uint16_t>(resourceEntry), static_cast<std::uint16_t>(usage),
                     static_cast<std::uint16_t>(calendarEntry)};
  const int selected = std::max(platform::ListGetCurSel(Item(dialog, kIdAssignSelected)), 0);
  if (how != Put::kReplace && g_working.size() >= static_cast<std::size_t>(kPlanMaxAssignments)) {
    NotifyUser_(dialog, kWarning, kStrInsertCaption, kStrResourcesFull);
    return;
  }
  int written = selected;
  if (how == Put::kAdd) {
    g_working.push_back(a);
    written = static_cast<int>(g_working.size()) - 1;
  } else if (how == Put::kInsert) {
    g_working.insert(g_working.begin() + std::min<std::size_t>(selected, g_working.size()), a);
  } else if (static_cast<std::size_t>(selected) < g_working.size()) {
    g_working[selected] = a;
  }
  RefreshWorking(dialog, written);
}

void ResrcDelete(WindowHandle dialog) {
  if (g_working.size() <= 1) {
    NotifyUser_(dialog, kWarning, kStrError, kStrOneResource);
    return;
  }
  const int selected = platform::ListGetCurSel(Item(dialog, kIdAssignSelected));
  if (selected < 0 || static_cast<std::size_t>(selected) >= g_working.size()) return;
  g_working.erase(g_working.begin() + selected);
  RefreshWorking(dialog, std::min(selected, static_cast<int>(g_working.size()) - 1));
}

void ResrcMove(WindowHandle dialog, int by) {
  const int at = platform::ListGetCurSel(Item(dialog, kIdAssignSelected));
  const int to = at + by;
  if (at < 0 || to < 0 || to >= static_cast<int>(g_working.size())) return;
  std::swap(g_working[at], g_working[to]);
  RefreshWorking(dialog, to);
}

void ResrcOk(WindowHandle dialog) {
  PlanCalc& c = g_session->plan->calc;
  c.resourceCount = static_cast<std::uint16_t>(g_working.size());
  for (std::size_t i = 0; i < g_working.size(); ++i) {
    c.resources[i] = g_working[i].resource;
    c.usages[i] = g_working[i].usage;
    c.calendars[i] = g_working[i].calendar;
  }
  g_working.clear();
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

}  // namespace

LResult PLANDLGPRIOR(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_session = platform::PointerFromParam<EventDialogSession>(lparam);
    if (g_session) PriorInit(dialog);
    return 1;
  }
  if (message != platform::kWmCommand || !g_session) return 0;
  const int id = platform::CommandId(wparam);
  if (platform::CommandNotification(wparam) != platform::kBnClicked) return 0;
  if (Ended(dialog, id)) {
    PlanMarkDependents(g_session->plan, 0);
    return 1;
  }
  switch (id) {
    case kIdListInsert: PriorInsert(dialog); return 1;
    case kIdListDelete: {
      WindowHandle selected = Item(dialog, kIdPriorSelected);
      const int at = platform::ListGetCurSel(selected);
      if (at >= 0) platform::ListDeleteString(selected, at);
      return 1;
    }
    case kIdListUp: PriorMove(dialog, -1); return 1;
    case kIdListDown: PriorMove(dialog, 1); return 1;
    case platform::kIdDialogOk:
      PlanMarkDependents(g_session->plan, 0);
      PriorOk(dialog);
      return 1;
    default: return 0;
  }
}

LResult PLANDLGRESRC(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_session = platform::PointerFromParam<EventDialogSession>(lparam);
    if (g_session) ResrcInit(dialog);
    return 1;
  }
  if (message != platform::kWmCommand || !g_session) return 0;
  const int id = platform::CommandId(wparam);
  const unsigned notification = platform::CommandNotification(wparam);
  if (id == kIdAssignResources) {
    if (notification == platform::kLbnSelChange) ResourceChosen(dialog);
    return 1;
  }
  if (notification != platform::kBnClicked) return 0;
  if (Ended(dialog, id)) {
    g_working.clear();
    return 1;
  }
  switch (id) {
    case kIdAssignAdd: ResrcPut(dialog, Put::kAdd); return 1;
    case kIdListInsert: ResrcPut(dialog, Put::kInsert); return 1;
    case kIdAssignReplace: ResrcPut(dialog, Put::kReplace); return 1;
    case kIdListDelete: ResrcDelete(dialog); return 1;
    case kIdListUp: ResrcMove(dialog, -1); return 1;
    case kIdListDown: ResrcMove(dialog, 1); return 1;
    case platform::kIdDialogOk: ResrcOk(dialog); return 1;
    default: return 0;
  }
}

}  // namespace tavlin
