/*
 * Runs a plan child window: its message procedure, its command handling and the functions the
 * frame calls on it. OnCreate attaches a PlanWindowState to the window, opens and loads the plan,
 * sizes the view and sets both scroll ranges. A failure at any step marks the state unreadable and
 * posts a close; from then on the procedure passes only destruction through. Every handler works
 * on that one attached state, and PlanWndGeometry must run before PlanWndHorizontalRange, which
 * uses the timeLeft and columnWidth it computes. Reload rebuilds the tables from the file and
 * repaints either the whole window or only the events whose entries differ.
 */
#include "plan_window/plan_window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/child_window.h"
#include "messages/log.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "plan/plan_colors.h"
#include "plan/plan_load.h"
#include "plan/plan_timing.h"
#include "plan_window/event_dialog.h"
#include "plan_window/plan_colors_window.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window_state.h"
#include "platform/window.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;


// Set through SetPlanDirectoryQuery; while it is null, PlanDirectory falls back to the process's
// current directory.
PlanDirectoryQuery g_directory = nullptr;
// Kept here so the event dialog can fetch it through PlanEventPrintHookOf; an empty function means
// no hook was set.
PlanEventPrintHook g_eventPrintHook;

std::string PlanDirectory() {
  if (g_directory) return g_directory();
  return platform::CurrentDirectory();
}

// Rebuilt from the plan's name on every call, so NameChanged only needs to call it again after a
// rename.
void SetCaption(PlanWindowState* st) {
  platform::SetWindowText(st->window, "Plan: " + std::string(TextOf(st->plan.planName)));
}

// The commands a plan window enables: the kind's, less those that belong to
// other windows (greyed, never enabled doing nothing).
platform::CommandBitmap PlanCommands() {
  // Starts from the plan kind's command set, then forces Info > Calendar off and Save and Save As
  // on, whatever the kind set for them.
  platform::CommandBitmap bits = childwin::KindCommands(kKindPlan);
  bits.Set(childwin::kCmdInfoCalendar, false);
  bits.Set(childwin::kCmdSave, true);
  bits.Set(childwin::kCmdSaveAs, true);
  return bits;
}

// Shows one box that lists every unreadable record; when PlanUnreadLines returns nothing, no box
// appears.
void TellUnread(PlanWindowState* st) {
  const std::vector<std::string> lines = PlanUnreadLines(st->plan);
  if (lines.empty()) return;
  std::string text = "Some records of plan \"" + std::string(TextOf(st->plan.planName)) +
                     "\" cannot be read; the plan is shown without them:";
  for (const std::string& line : lines) text += "\n" + line;
  platform::ShowMessageBox(st->window, text, "Plan",
                           platform::kMbOk | platform::kMbIconExclamation);
}

void OnCreate(WindowHandle window) {
  // From here the childwin attachment owns the state; st is a borrowed pointer that stays valid
  // until OnDestroy takes the state back.
  auto owned = std::make_unique<PlanWindowState>(window);
  PlanWindowState* st = childwin::Attach(window, std::move(owned));
  st->commands = PlanCommands();
  st->plan.fileOwner = nullptr;
  // The plan to open is named by CurrentName, cut to at most 15 characters; a shorter name is kept
  // whole.
  const std::string name = CurrentName.substr(0, 15);
  const int rc = PlanOpen(&st->plan, PlanDirectory(), name);
  // PlanOpen returns 1 on success. Any other code is logged, and the window is marked unreadable
  // and given the name for its caption. The close is posted rather than done here, so the creation
  // message finishes first.
  if (rc != 1) {
    LogMessage(0, "*ERROR* Unable to open plan {%s} (%d)", name, rc);
    st->unreadable = true;
    SetText(st->plan.planName, name);
    NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                kStrRecordUnreadable, name);
    platform::PostMessage(window, platform::kWmClose, 0, 0);
    return;
  }
  SetCaption(st);
  // What another copy or an earlier run turned on counts from this window on.
  PlanWndReloadViewOptions();
  PlanCreateStatusBar(st);
  // Sizes the view once before the load and again after it, so the sizes follow the header as it
  // was loaded.
  PlanWndGeometry(st);
  st->firstLine = 1;
  st->horizontalPosition = 0;
  // A failed load is handled like a failed open, but without a message from here.
  if (PlanLoad(&st->plan, true, st) != 1) {
    st->unreadable = true;
    platform::PostMessage(window, platform::kWmClose, 0, 0);
    return;
  }
  PlanWndGeometry(st);
  PlanWndHorizontalRange(st);
  PlanWndStartHistory(st);
  platform::SetScrollRange(window, platform::kSbVert, 1,
                           PlanTopLineLimit(st->client.bottom, st->linesTop, st->lineHeight), false);
  platform::SetScrollPos(window, platform::kSbVert, 1);
  // Reached only after a load that succeeded.
  TellUnread(st);
}

void OnDestroy(WindowHandle window) {
  PlanWindowState* st = PlanWndStateOf(window);
  if (!st) return;
  // The drag and the explanation both work on the state, so they end before the state is released.
  PlanCancelDrag(st);
  PlanWndExplainClose(st);
  PlanWindowFonts fonts(window);
  PlanDeleteFonts(fonts, &st->fonts);
  // The state's destructor closes the slot without commit and destroys the
  // tables; an untitled plan that was never saved leaves no file behind.
  const bool drop_file = PlanIsUntitled(TextOf(st->plan.planName)) && st->plan.slot != 0;
  const std::string path = DataFilePath(st->plan.dataDirectory, st->plan.fileName);
  // TakeState detaches the state and reset runs its destructor here, so the slot is closed before
  // the file is removed.
  std::unique_ptr<childwin::ChildState> state = childwin::TakeState(window);
  state.reset();
  if (drop_file) platform::RemoveFile(path);
}

void OnKey(PlanWindowState* st, unsigned key) {
  // Arrow, page, Home and End keys send the same scroll codes as the scroll bars, so keyboard and
  // bar share one path; other keys are ignored.
  switch (key) {
    case platform::kVkDown: PlanWndVScroll(st, platform::kSbLineDown, 0); break;
    case platform::kVkUp: PlanWndVScroll(st, platform::kSbLineUp, 0); break;
    case platform::kVkPrior: PlanWndVScroll(st, platform::kSbPageUp, 0); break;
    case platform::kVkNext: PlanWndVScroll(st, platform::kSbPageDown, 0); break;
    case platform::kVkHome: PlanWndVScroll(st, platform::kSbTop, 0); break;
    case platform::kVkEnd: PlanWndVScroll(st, platform::kSbBottom, 0); break;
    case platform::kVkLeft: PlanWndHScroll(st, platform::kSbLineLeft, 0); break;
    case platform::kVkRight: PlanWndHScroll(st, platform::kSbLineRight, 0); break;
    case platform::kVkReturn:
      // The event dialog is posted rather than called, so it runs after the key message returns,
      // and it opens only when an entry is selected and no drag is under way.
      if (st->selection.entry != 0 && st->dragMode == kDragNone) {
        platform::PostMessage(st->window, kMsgPlanEventDialog, 0, st->selection.entry);
      }
      break;
    default: break;
  }
}

void OnCommand(PlanWindowState* st, int id) {
  if (id == childwin::kCmdExit) {
    // Through the close question, so that no change is lost.
    if (PlanWndClose(st->window)) platform::DestroyWindow(st->window);
    return;
  }
  if (id == childwin::kCmdPrint) {
    childwin::PrintWindow(st->window);
    return;
  }
  if (id == childwin::kCmdUndo || id == childwin::kCmdRedo) {
    PlanWndUndo(st, id == childwin::kCmdRedo);
    return;
  }
  if (id == childwin::kCmdExplainEvent) {
    PlanWndExplainOpen(st);
    return;
  }
  if (id == childwin::kCmdExportCalendar) {
    PlanWndExportCalendar(st, PlanDirectory());
    return;
  }
  // The event and line commands are taken as one range, so their ids must stay contiguous from
  // kCmdEventNew to kCmdLineDelete.
  if (id >= childwin::kCmdEventNew && id <= childwin::kCmdLineDelete) {
    PlanWndEventCommand(st, id);
    return;
  }
  switch (id) {
    case childwin::kCmdShowLinks: PlanWndToggleViewOption(st, PlanViewOption::kLinks); return;
    case childwin::kCmdShowChain: PlanWndToggleViewOption(st, PlanViewOption::kChain); return;
    case childwin::kCmdShowDaysOff: PlanWndToggleViewOption(st, PlanViewOption::kDaysOff); return;
    case childwin::kCmdInfoPlan: PlanInfoDialog(st); return;
    case childwin::kCmdScale: PlanScaleDialog(st); return;
    case childwin::kCmdShiftEvents: PlanShiftDialog(st); return;
    case childwin::kCmdColorsFonts: PlanColorsDialog(st); return;
    default: break;
  }
  // The commands the plan window does not take (Info > Calendar, the
  // directories) are greyed; one that arrives anyway does nothing.
}

// What the window shows of the events on its visible lines: each event's
// table entry and box, by name.
struct ShownEvent {
  EventEntry entry;
  platform::Rect box;
};
using ShownEvents = std::map<std::string, ShownEvent>;

// Holds both table locks while it reads. It walks lines firstLine to lastVisibleLine, capped at
// kPlanMaxLine, and skips entries that cannot be read. The key is the full fixed-width name array,
// so names differing in any byte are distinct, and an event met twice keeps its last box.
ShownEvents Shown(const PlanWindowState& st) {
  ShownEvents shown;
  KeyedTableLock events(st.plan.eventsTable);
  ListTableLock lines(st.plan.linesTable);
  const int last = std::min(st.lastVisibleLine, kPlanMaxLine);
  for (int line = st.firstLine; line <= last; ++line) {
    for (int number : PlanLineEntries(st.plan, line)) {
      ShownEvent e{};
      if (PlanReadEntry(st.plan, number, &e.entry) != 1) continue;
      PlanEventRectsResult r;
      // An event with no rectangle keeps the zeroed box from e{}, which the redraw in Reload skips
      // as empty.
      if (PlanEventRects(st, e.entry, &r)) e.box = r.box;
      shown[std::string(e.entry.name, sizeof e.entry.name)] = e;
    }
  }
  return shown;
}

// Whether the view itself (header, scale, scrolling) stayed as it was, so
// that only events can have changed on the screen.
struct View {
  PlanHeader header;
  TimeValue viewOrigin;
  int horizontalPosition, firstLine, lastVisibleLine;
  bool operator==(const View& o) const {
    // The header is compared byte for byte, so a difference in any of its bytes counts as a
    // changed view.
    return std::memcmp(&header, &o.header, sizeof header) == 0 && viewOrigin == o.viewOrigin &&
           horizontalPosition == o.horizontalPosition && firstLine == o.firstLine &&
           lastVisibleLine == o.lastVisibleLine;
  }
};
View ViewOf(const PlanWindowState& st) {
  View v;
  // Copied with memcpy to match the memcmp in operator==.
  std::memcpy(&v.header, &st.plan.header, sizeof v.header);
  v.viewOrigin = st.viewOrigin;
  v.horizontalPosition = st.horizontalPosition;
  v.firstLine = st.firstLine;
  v.lastVisibleLine = st.lastVisibleLine;
  return v;
}

// Reloads the tables from the file. When the view stayed as it was, only
// the events whose figures changed are redrawn (where they were and where
// they are); otherwise the whole window.
void Reload(PlanWindowState* st, bool reset) {
  // Both snapshots are taken before the tables are destroyed, because Shown reads the tables.
  const View before_view = ViewOf(*st);
  const ShownEvents before = Shown(*st);
  PlanDestroyTables(&st->plan);
  PlanLoad(&st->plan, reset, st);
  // Counts reloads whatever PlanLoad returned.
  ++st->loads;
  // The status time follows the selected event to where its timing put it
  // (a dropped event that follows predecessors is not where it was dropped).
  EventEntry selected;
  // Only a selected entry that still reads back moves the status time; otherwise dragTime keeps
  // its last value.
  if (st->selection.entry != 0 && PlanReadEntry(st->plan, st->selection.entry, &selected) == 1) {
    st->dragTime = selected.start;
    PlanShowTime(st, st->dragTime);
  }
  // A connector or a chain may pass anywhere: with either shown, a changed
  // plan is drawn again whole.
  const PlanViewOptions& options = PlanWndViewOptions();
  // A reset, any change to the header, origin, scroll position or visible lines, or links or chain
  // being shown repaints the whole window and skips the comparison.
  if (reset || !(ViewOf(*st) == before_view) || options.links || options.chain) {
    platform::InvalidateRect(st->window, nullptr, true);
    return;
  }
  const ShownEvents after = Shown(*st);
  auto redraw = [&](const platform::Rect& box) {
    if (box.IsEmpty()) return;
    // Grown by Inflate(2, 2) before it is invalidated, so the edges of the box are included in the
    // repaint.
    const platform::Rect area = box.Inflate(2, 2);
    platform::InvalidateRect(st->window, &area, true);
  };
  // First pass: an event that is gone, or whose entry bytes changed, is erased where it was drawn.
  for (const auto& [name, old] : before) {
    const auto now = after.find(name);
    if (now == after.end() || std::memcmp(&now->second.entry, &old.entry, sizeof old.entry) != 0) {
      redraw(old.box);
    }
  }
  // Second pass: a new or changed event is drawn where it is now, so a moved event gets both its
  // old and its new box repainted.
  for (const auto& [name, now] : after) {
    const auto old = before.find(name);
    if (old == before.end() || std::memcmp(&old->second.entry, &now.entry, sizeof now.entry) != 0) {
      redraw(now.box);
    }
  }
}

}  // namespace

void SetPlanDirectoryQuery(PlanDirectoryQuery query) { g_directory = query; }

void SetPlanEventPrintHook(PlanEventPrintHook hook) { g_eventPrintHook = std::move(hook); }
const PlanEventPrintHook& PlanEventPrintHookOf() { return g_eventPrintHook; }

PlanState* PlanWndPlan(WindowHandle window) {
  PlanWindowState* st = PlanWndStateOf(window);
  return st ? &st->plan : nullptr;
}

PlanWindowState* PlanWndStateOf(WindowHandle window) {
  // Get with kKindPlan returns null for a window of another kind, and every exported function here
  // checks for that.
  return childwin::Get<PlanWindowState>(window, kKindPlan);
}
PlanWindowState* PlanWndState(WindowHandle window) { return PlanWndStateOf(window); }

void PlanWindowState::PlanLoadFonts(PlanState& state) {
  // Builds a font device for this window and loads the fonts into the state's own font set.
  PlanWindowFonts device(window);
  tavlin::PlanLoadFonts(device, 0, &state, &fonts);
}
// Ignores the PlanState it is given and recomputes the range from this window's own plan.
void PlanWindowState::PlanScrollRange(PlanState&) { PlanWndHorizontalRange(this); }
void PlanWindowState::Invalidate() { platform::InvalidateRect(window, nullptr, true); }
void PlanWindowState::RequestReload(bool reset) {
  // Posted rather than run at once, so a reload asked for during an edit runs after the edit's
  // message returns; wParam 1 asks for a reset.
  platform::PostMessage(window, kMsgPlanReload, reset ? 1 : 0, 0);
}
void PlanWindowState::NameChanged(std::string_view) { SetCaption(this); }

PlanAxis PlanWndAxis(const PlanWindowState& st) {
  PlanAxis axis;
  axis.columnScale = st.plan.scale.columnScale;
  axis.viewOrigin = st.viewOrigin;
  axis.columnWidth = st.columnWidth;
  axis.timeLeft = st.timeLeft;
  return axis;
}

void PlanWndGeometry(PlanWindowState* st) {
  PlanCopyHeader(&st->plan, st->plan.header, &st->plan.scale);
  platform::DeviceContext* dc = platform::GetDC(st->window);
  // Falls back to 96 pixels per inch when no device context is available.
  int ppx = 96, ppy = 96;
  if (dc) {
    platform::TextMetrics tm;
    if (dc->GetTextMetrics(&tm)) {
      // Both character sizes are at least 1, even when the text metrics report 0.
      st->charWidth = std::max(1, tm.ave_char_width);
      st->charHeight = std::max(1, tm.height + tm.external_leading);
    }
    ppx = dc->GetDeviceCaps(platform::kLogPixelsX);
    ppy = dc->GetDeviceCaps(platform::kLogPixelsY);
    platform::ReleaseDC(st->window, dc);
  }
  st->linesTop = 2 * st->charHeight + st->statusHeight;
  st->timeLeft = 4 * st->charWidth;
  st->columnWidth = PlanPixels(ppx, st->plan.header.columnWidth);
  st->lineHeight = PlanPixels(ppy, st->plan.header.lineHeight);
  st->client = platform::GetClientRect(st->window);
  // Counts lines by rounding up, so a partly shown line counts. For example, a bottom of 410,
  // linesTop of 60 and lineHeight of 20 give (350 + 19) / 20 = 18.
  st->visibleLines =
      std::max(0, (st->client.bottom - st->linesTop + st->lineHeight - 1) / st->lineHeight);
  // The first line follows the window's size: never past the last top line.
  st->firstLine = std::clamp(st->firstLine, 1,
                             PlanTopLineLimit(st->client.bottom, st->linesTop, st->lineHeight));
  // This can exceed kPlanMaxLine near the end of the plan; Shown caps it.
  st->lastVisibleLine = st->firstLine + st->visibleLines - 1;
}

void PlanWndHorizontalRange(PlanWindowState* st) {
  st->scaleOrigin = PlanScaleOrigin(st->plan.planStart, st->plan.scale.columnScale);
  // A viewOrigin of 0 is taken as not yet set and starts at the scale origin.
  if (st->viewOrigin == 0) st->viewOrigin = st->scaleOrigin;
  st->client = platform::GetClientRect(st->window);
  st->rightEdgeTime = PlanXToTime64(PlanWndAxis(*st), st->client.right);
  // Counts only whole columns. For example, a right edge of 500, timeLeft of 32 and column width
  // of 24 give 468 / 24 = 19.
  st->visibleColumns = std::max(0, (st->client.right - st->timeLeft) / st->columnWidth);
  st->horizontalMaximum = PlanHorizontalMaximum(st->plan.scale.columnScale, st->scaleOrigin,
                                                st->plan.planEnd, st->visibleColumns);
  platform::SetScrollRange(st->window, platform::kSbHorz, 0, st->horizontalMaximum, false);
  // Only the bar's position is clamped; st->horizontalPosition itself is left as it is.
  platform::SetScrollPos(st->window, platform::kSbHorz,
                         std::clamp(st->horizontalPosition, 0, st->horizontalMaximum));
}

int PlanWndSave(WindowHandle window) {
  PlanWindowState* st = PlanWndStateOf(window);
  // A missing or unreadable window counts as saved; an untitled plan returns 0 so the frame runs
  // Save As instead.
  if (!st || st->unreadable) return 1;
  if (PlanIsUntitled(TextOf(st->plan.planName))) return 0;
  // A negative PlanSave result is reported inside the write; PlanWndSave still returns 1, and a
  // plan that could not be reopened has its window closed.
  const int rc = childwin::WriteAndReport(window, kStrError, 0, [st] {
    const int saved = PlanSave(&st->plan);
    if (saved < 0) {
      platform::ShowMessageBox(st->window,
                               "Plan \"" + std::string(TextOf(st->plan.planName)) +
                                   "\" could not be saved (" + std::to_string(saved) +
                                   ").  Its changes are kept in the window.",
                               "Plan", platform::kMbOk | platform::kMbIconHand);
    }
    return saved;
  });
  if (rc == kPlanOpNotReopened) platform::PostMessage(window, platform::kWmClose, 0, 0);
  return 1;
}

int PlanWndSaveAs(WindowHandle window, std::string_view name) {
  PlanWindowState* st = PlanWndStateOf(window);
  if (!st || st->unreadable) return 0;
  const int rc = PlanSaveAs(*st, &st->plan, name);
  // The catalog is committed only after a save under the new name succeeds.
  if (rc == 1) CatalogCommit();
  if (rc == kPlanOpNotReopened) platform::PostMessage(window, platform::kWmClose, 0, 0);
  return rc == 1 ? 1 : 0;
}

bool PlanWndClose(WindowHandle window) {
  PlanWindowState* st = PlanWndStateOf(window);
  // There is nothing to ask when no plan is loaded or nothing changed.
  if (!st || st->unreadable || !st->plan.modified) return true;
  childwin::CloseQuestion q;
  q.slot = PlanIndexSlot;
  q.name = std::string(TextOf(st->plan.planName));
  q.caption_id = kStrPlanCaption;
  q.text_id = kStrPlanModified;
  q.icon = platform::kMbIconExclamation;  // a plan's question carries the warning icon
  q.failed_caption_id = kStrError;
  q.failed_text_id = 0;  // PlanSave and PlanSaveAs report their own failures
  // Every result other than 1 is mapped to -1 for the close question.
  q.save = [st] { return PlanSave(&st->plan) == 1 ? 1 : -1; };
  q.save_as = [st](std::string_view name) {
    return PlanSaveAs(*st, &st->plan, name) == 1 ? 1 : -1;
  };
  if (!childwin::AskClose(window, q)) return false;
  // "No" and "Do Not Save" leave the working copy to be dropped.
  st->plan.modified = false;
  return true;
}

std::string PlanWndName(WindowHandle window) {
  PlanWindowState* st = PlanWndStateOf(window);
  return st ? std::string(TextOf(st->plan.planName)) : std::string();
}

bool PlanWndUses(WindowHandle window, int kind, std::string_view name) {
  PlanWindowState* st = PlanWndStateOf(window);
  if (!st || st->unreadable) return false;
  char key[16];
  // The name is copied into the fixed 16-byte key the plan's find functions take; kinds other than
  // calendar and resource always answer false.
  SetText(key, name);
  if (kind == kKindCalendar) return PlanFindCalendar(st->plan, key) != 0;
  if (kind == kKindResource) return PlanFindResource(st->plan, key) != 0;
  return false;
}

bool PlanWndViewOf(WindowHandle window, PlanWndView* view) {
  PlanWindowState* st = PlanWndStateOf(window);
  if (!st) return false;
  view->timeLeft = st->timeLeft;
  view->linesTop = st->linesTop;
  view->lineHeight = st->lineHeight;
  view->columnWidth = st->columnWidth;
  view->firstLine = st->firstLine;
  view->horizontalPosition = st->horizontalPosition;
  view->viewOrigin = st->viewOrigin;
  view->modified = st->plan.modified;
  return true;
}

int PlanWndTimeX(WindowHandle window, std::int32_t time) {
  PlanWindowState* st = PlanWndStateOf(window);
  // Returns -1 when the window is not a plan window.
  return st ? PlanTimeToX(PlanWndAxis(*st), time) : -1;
}

int PlanWndLineY(WindowHandle window, int line) {
  PlanWindowState* st = PlanWndStateOf(window);
  if (!st) return -1;
  // Adds half the line height to the row's top. For example, with lineHeight 20 the point is 10
  // pixels below the top of the row.
  return PlanLineTop(line, st->linesTop, st->lineHeight, st->firstLine) + st->lineHeight / 2;
}

bool PlanWndEventBox(WindowHandle window, std::string_view name, platform::Rect* box) {
  PlanWindowState* st = PlanWndStateOf(window);
  if (!st) return false;
  char key[16];
  SetText(key, name);
  EventEntry entry;
  // Returns false both for a name that is not found and for an event that PlanEventRects cannot
  // place.
  if (PlanReadEntry(st->plan, PlanFindEntry(st->plan, key), &entry) != 1) return false;
  PlanEventRectsResult r;
  if (!PlanEventRects(*st, entry, &r)) return false;
  *box = r.box;
  return true;
}

LResult WNDPROCPLAN(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
  // WM_CREATE is handled before any state exists; other messages without a plan state return 1.
  if (message == platform::kWmCreate) {
    OnCreate(window);
    return 0;
  }
  PlanWindowState* st = PlanWndStateOf(window);
  if (!st) return 1;
  // An unreadable window only waits for its posted close, and handles nothing but its destruction.
  if (st->unreadable) {
    if (message == platform::kWmDestroy) OnDestroy(window);
    return 1;
  }
  switch (message) {
    case platform::kWmDestroy: OnDestroy(window); return 1;
    case platform::kWmSize:
      // Geometry comes before the horizontal range, whose column count depends on it; then the
      // status bar, the vertical bar and a full repaint follow.
      PlanWndGeometry(st);
      PlanWndHorizontalRange(st);
      PlanLayoutStatusBar(st);
      platform::SetScrollRange(window, platform::kSbVert, 1,
                               PlanTopLineLimit(st->client.bottom, st->linesTop, st->lineHeight),
                               false);
      platform::SetScrollPos(window, platform::kSbVert, st->firstLine);
      platform::InvalidateRect(window, nullptr, true);
      return 1;
    case platform::kWmPaint:
      if (platform::IsIconic(window)) {
        platform::PaintInfo paint;
        if (platform::DeviceContext* dc = platform::BeginPaint(window, &paint)) {
          dc->DrawIcon(0, 0, "ICON_PLAN");
        }
        platform::EndPaint(window, &paint);
      } else {
        PlanWndPaint(st);
      }
      return 0;
    case platform::kWmEraseBkgnd:
      PlanWndEraseBackground(st, reinterpret_cast<platform::DeviceContext*>(wparam));
      // Returns 1 only when PlanGridChoice gives 2; any other choice returns 0.
      return PlanGridChoice(st->plan.colorFlags) == 2 ? 1 : 0;
    case platform::kWmClose:
    case platform::kWmQueryEndSession:
      // Any drag is cancelled before the question, so none is left half done if the window goes.
      if (st->dragMode != kDragNone) PlanCancelDrag(st);
      return PlanWndClose(window) ? 1 : 0;
    case platform::kWmKeyDown: OnKey(st, static_cast<unsigned>(wparam)); return 1;
    case platform::kWmCommand:
      // Only commands with lparam 0 run here; commands that carry an lparam are not dispatched.
      // The step object lives across OnCommand, so its construction and destruction bracket the
      // command.
      if (lparam == 0) {
        const PlanWndEditStep step(st, platform::CommandId(wparam));
        OnCommand(st, platform::CommandId(wparam));
      }
      // Exit may have destroyed the window and its state.
      if (PlanWindowState* still = PlanWndStateOf(window)) PlanWndFollowState(still);
      return 1;
    case platform::kWmHScroll:
      PlanWndHScroll(st, platform::ScrollCode(wparam), platform::ScrollPosition(wparam));
      return 0;
    case platform::kWmVScroll:
      PlanWndVScroll(st, platform::ScrollCode(wparam), platform::ScrollPosition(wparam));
      return 0;
    case platform::kWmMouseWheel:
    case platform::kWmMouseHWheel: {
      const bool shift = (platform::LoWord(wparam) & platform::kMkShift) != 0;
      // The wheel's distance is the signed 16-bit high word of wparam.
      int delta = static_cast<std::int16_t>(platform::HiWord(wparam));
      // Shift+wheel away from the user goes back in time, toward the user
      // forward, as wide views scroll sideways.
      if (message == platform::kWmMouseWheel && shift) delta = -delta;
      // Scrolls sideways for a horizontal wheel, or for a vertical wheel held with Shift.
      PlanWndWheel(st, delta, message == platform::kWmMouseHWheel || shift);
      return 0;
    }
    case platform::kWmMouseMove:
      PlanMouseMove(st, static_cast<unsigned>(wparam), platform::PointFromLParam(lparam));
      return 1;
    case platform::kWmLButtonDown:
      PlanMouseDown(st, platform::PointFromLParam(lparam));
      PlanWndFollowState(st);
      return 1;
    case platform::kWmLButtonUp:
      PlanMouseUp(st, static_cast<unsigned>(wparam), platform::PointFromLParam(lparam));
      PlanWndFollowState(st);
      return 1;
    case platform::kWmCaptureChanged:
      // Capture passing to another window ends the drag.
      if (st->dragMode != kDragNone && platform::WindowFromParam(lparam) != window) PlanCancelDrag(st);
      return 1;
    case platform::kWmMdiActivate:
      childwin::Activate(window, *st, wparam != 0);
      // On activation the state takes focus; on deactivation it leaves the menu first and then
      // cancels any drag.
      if (wparam != 0) {
        PlanWndFollowState(st);
        platform::SetFocus(window);
      } else {
        PlanWndLeaveMenu(st);
      }
      if (wparam == 0 && st->dragMode != kDragNone) PlanCancelDrag(st);
      return 1;
    case kMsgPlanReload:
      Reload(st, wparam != 0);
      PlanWndFollowState(st);
      return 1;
    case kMsgPlanGeometry:
      PlanWndGeometry(st);
      PlanWndHorizontalRange(st);
      platform::InvalidateRect(window, nullptr, true);
      return 0;
    case kMsgPlanEventDialog: {
      // Like menu commands, the dialog is bracketed by a step that carries the low 16 bits of the
      // entry.
      const PlanWndEditStep step(st, kMsgPlanEventDialog, static_cast<std::uint16_t>(lparam));
      PlanWndEventDialogMessage(st, lparam);
      return 0;
    }
    default: return 1;
  }
}

}  // namespace tavlin
