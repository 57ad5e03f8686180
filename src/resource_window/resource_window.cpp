/*
 * An MDI child window that shows one resource record as a form and writes it back to the resource
 * catalog. OnCreate reads the record named by CurrentName, or makes an untitled one, then builds
 * one control per kFields entry on a grid scaled by the font and fills the controls. Edit and
 * selection notifications then copy each field into the state's record through ReadField, which
 * marks the window modified. RSCTABCATCHER is installed on each field so that Tab and Shift+Tab
 * cycle through them. Saving, saving under a name and closing take the usage and check the rates
 * before copying the record into a ResourceEdit for the record-level saves, then copy the result
 * back.
 */
#include "resource_window/resource_window.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "childwin/dialog_refuse.h"
#include "messages/log.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resource/resource_record.h"
#include "settings/settings.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;



// The client area is 78 character widths by 7 row pitches (see RscClientSize).
constexpr int kFormColumns = 78;
constexpr int kFormRows = 7;

// One form control: its place in character columns and rows, its width in characters, its height
// in field heights, and its edit text limit.
struct FieldSpec {
  platform::ControlKind kind;
  int column;
  int row;
  int width;
  int height;  // in field heights
  int limit;   // 0: no text limit
  unsigned style;
};

constexpr unsigned kLineStyle =
    platform::kWsChild | platform::kWsVisible | platform::kWsBorder | platform::kEsAutoHScroll;
constexpr unsigned kNotesStyle = platform::kWsChild | platform::kWsVisible | platform::kWsBorder |
                                 platform::kEsMultiLine | platform::kEsAutoVScroll |
                                 platform::kWsVScroll;
constexpr unsigned kCalendarStyle = platform::kWsChild | platform::kWsVisible |
                                    platform::kCbsDropDownList | platform::kCbsSort |
                                    platform::kWsVScroll;

using platform::ControlKind;
// Indexed by field number: entry i is created with control ID i, which OnFieldCommand and
// RSCTABCATCHER read back as the field. The minutes limit of 6 holds the six digits kRscMinutesMax
// allows, and 59 matches the description RscSetText keeps.
constexpr std::array<FieldSpec, kRscFieldCount> kFields = {{
    {ControlKind::kEdit, 16, 1, 55, 1, 59, kLineStyle},         // rscDescription
    {ControlKind::kComboBox, 16, 2, 16, 3, 0, kCalendarStyle},  // rscCalendar
    {ControlKind::kEdit, 43, 2, 5, 1, 3, kLineStyle},           // rscUsage
    {ControlKind::kEdit, 56, 2, 15, 1, 15, kLineStyle},         // rscClass
    {ControlKind::kEdit, 16, 3, 12, 1, 9, kLineStyle},          // incomeAmount
    {ControlKind::kEdit, 34, 3, 8, 1, 6, kLineStyle},           // incomeMinutes
    {ControlKind::kEdit, 16, 4, 12, 1, 9, kLineStyle},          // costAmount
    {ControlKind::kEdit, 34, 4, 8, 1, 6, kLineStyle},           // costMinutes
    {ControlKind::kEdit, 16, 5, 55, 2, 179, kNotesStyle},       // rscNotes
}};

struct LabelSpec {
  std::string_view text;
  int column;
  int row;
  int width;
  unsigned align;
};

// Labels are painted rather than created as controls; each "per" and "minute(s)" pair sits between
// an amount and its minutes.
constexpr std::array<LabelSpec, kRscLabelCount> kLabels = {{
    {"Description:", 0, 1, 15, platform::kDtRight},
    {"Calendar:", 0, 2, 15, platform::kDtRight},
    {"Usage %:", 33, 2, 9, platform::kDtRight},
    {"Class:", 49, 2, 6, platform::kDtRight},
    {"Income:", 0, 3, 15, platform::kDtRight},
    {"per", 28, 3, 6, platform::kDtCenter},
    {"minute(s)", 43, 3, 12, platform::kDtLeft},
    {"Cost:", 0, 4, 15, platform::kDtRight},
    {"per", 28, 4, 6, platform::kDtCenter},
    {"minute(s)", 43, 4, 12, platform::kDtLeft},
    {"Notes:", 0, 5, 15, platform::kDtRight},
}};

// Row 1 starts one character height down, and each further row adds a row pitch. With cw 8 and ch
// 16 (fh 24, rp 32), the description field spans x 128..568 and y 16..40, and the two-high notes
// field spans y 144..192.
platform::Rect GridRect(const RscFormMetrics& m, int column, int row, int width, int height) {
  const int x = column * m.cw;
  const int y = (row - 1) * m.rp + m.ch;
  return {x, y, x + width * m.cw, y + height * m.fh};
}

struct ResourceWindowState : childwin::ChildState {
  // The resource shown (the data block).
  alignas(8) ResourceRecord record{};
  void* DataBlock() override { return &record; }
  // Set when the resource asked for could not be read: the window closes.
  bool unreadable = false;
  RscFormMetrics metrics;
  std::array<WindowHandle, kRscFieldCount> fields{};
  int focus = 0;  // the field that last had the focus
  // The window procedures the fields had before RSCTABCATCHER replaced them; null where none was
  // installed.
  std::array<platform::WindowProc, kRscFieldCount> previous{};
  // Guards against a second install, which would store RSCTABCATCHER as its own previous
  // procedure; it also lets removal run only once.
  bool tab_installed = false;
  // Set while the form is filled from the record: the notifications that
  // filling sends must not read the fields back, which would round the
  // amounts to their shown decimals and cut texts to the field limits.
  bool filling = false;
};

ResourceWindowState* StateOf(WindowHandle w) {
  return childwin::Get<ResourceWindowState>(w, kKindResource);
}

ResourceRecord* RecordOf(WindowHandle w) {
  ResourceWindowState* s = StateOf(w);
  return s ? &s->record : nullptr;
}

std::string CaptionFor(std::string_view name) { return "Resource: " + std::string(name); }

// Notes are kept as typed; line breaks stored as "\r\n" show as one break.
std::string NotesForDisplay(std::string_view notes) {
  std::string out;
  out.reserve(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // Each "\r\n" loses its '\r' while a lone '\r' is kept, so "a\r\nb" shows as "a\nb".
    if (notes[i] == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n') continue;
    out += notes[i];
  }
  return out;
}

void InstallTabHandler(ResourceWindowState* s) {
  if (s->tab_installed) return;
  for (int i = 0; i < kRscFieldCount; ++i) {
    // A field whose control was not created is left alone and keeps a null previous procedure,
    // which RSCTABCATCHER treats as not its field.
    if (s->fields[static_cast<std::size_t>(i)]) {
      s->previous[static_cast<std::size_t>(i)] =
          platform::SetWindowProc(s->fields[static_cast<std::size_t>(i)], RSCTABCATCHER);
    }
  }
  s->tab_installed = true;
}

void RemoveTabHandler(ResourceWindowState* s) {
  if (!s->tab_installed) return;
  for (std::size_t i = 0; i < kRscFieldCount; ++i) {
    // Only live controls with a remembered procedure are restored.
    if (platform::IsWindow(s->fields[i]) && s->previous[i]) {
      platform::SetWindowProc(s->fields[i], s->previous[i]);
    }
  }
  s->tab_installed = false;
}

void FocusField(ResourceWindowState* s, int field) {
  // Recorded first, so kWmSetFocus on the window returns the focus to this field.
  s->focus = field;
  platform::SetFocus(s->fields[static_cast<std::size_t>(field)]);
}

// Copies a field's text into the record by the field's reading rule.
void ReadField(ResourceWindowState* s, ResourceRecord* rsc, int field) {
  WindowHandle control = s->fields[static_cast<std::size_t>(field)];
  switch (field) {
    case kRscFieldDescription:
      RscSetText(rsc, RscTextField::kDescription, platform::GetWindowText(control));
      break;
    case kRscFieldCalendar: {
      const int sel = platform::ComboGetCurSel(control);
      RscSetText(rsc, RscTextField::kCalendar,
                 sel >= 0 ? platform::ComboGetText(control, sel) : std::string());
      break;
    }
    case kRscFieldUsage:
      break;  // read when the record is about to be written
    case kRscFieldClass:
      RscSetText(rsc, RscTextField::kClass, platform::GetWindowText(control));
      break;
    // A rate text the rule refuses leaves the record as it was; saving and
    // closing refuse it (TakeRates), so it is never stored as 0.
    case kRscFieldIncomeAmount:
    case kRscFieldCostAmount: {
      double amount = 0.0;
      // Each packed field is written by name: no reference to one is taken.
      if (!RscAmountRead(platform::GetWindowText(control, 29), &amount)) break;
      if (field == kRscFieldCostAmount) {
        rsc->costAmount = amount;
      } else {
        rsc->incomeAmount = amount;
      }
      break;
    }
    case kRscFieldIncomeMinutes:
    case kRscFieldCostMinutes: {
      std::int32_t minutes = 0;
      if (!RscMinutesRead(platform::GetWindowText(control, 29), &minutes)) break;
      if (field == kRscFieldCostMinutes) {
        rsc->costMinutes = minutes;
      } else {
        rsc->incomeMinutes = minutes;
      }
      break;
    }
    case kRscFieldNotes:
      RscSetText(rsc, RscTextField::kNotes, platform::GetWindowText(control));
      break;
    default:
      // An unknown field number returns without marking the window modified.
      return;
  }
  // Every known field marks the window modified, the usage field and a refused rate text included.
  s->modified = true;
}

// Reads the usage field into the record; out of 1-100 it is refused with
// its message and the focus goes to the field.
bool TakeUsage(WindowHandle w, ResourceWindowState* s, ResourceRecord* rsc) {
  const int usage =
      RscUsageFromText(platform::GetWindowText(s->fields[kRscFieldUsage], 19));
  // RscUsageFromText gives 0 for every refused text, so 0 is the failure mark.
  if (usage == 0) {
    NotifyUser_(w, platform::kMbOk | platform::kMbIconExclamation, kStrError, kStrUsageRange);
    FocusField(s, kRscFieldUsage);
    return false;
  }
  // The usage is at most 100 here, so it fits the 16-bit field.
  rsc->rscUsage = static_cast<std::uint16_t>(usage);
  return true;
}

// Checks the four rate fields by the rate rule, in the order of the form;
// the first that breaks it is refused with a message that names it and
// what it allows, and the focus goes to it.
bool TakeRates(WindowHandle w, ResourceWindowState* s) {
  struct Rate {
    int field;
    bool minutes;
    const char* name;
    const char* rate;
  };
  static constexpr Rate kRates[] = {
      {kRscFieldIncomeAmount, false, "Income", "income"},
      {kRscFieldIncomeMinutes, true, "Income", "income"},
      {kRscFieldCostAmount, false, "Cost", "cost"},
      {kRscFieldCostMinutes, true, "Cost", "cost"},
  };
  for (const Rate& r : kRates) {
    const std::string text = platform::GetWindowText(s->fields[static_cast<std::size_t>(r.field)], 29);
    double amount = 0.0;
    std::int32_t minutes = 0;
    // These reads only check: their values are dropped, since ReadField already stored each
    // accepted text as it changed.
    const bool ok = r.minutes ? RscMinutesRead(text, &minutes) : RscAmountRead(text, &amount);
    if (ok) continue;
    // For example "The Cost amount must be a number from 0 to 21,474,836.47." or "The Income
    // minutes must be a whole number from 0 to 999999; 0 leaves the income rate not defined."
    const std::string message =
        r.minutes ? std::string("The ") + r.name + " minutes must be " + RscMinutesAllowedText() + "; 0 leaves the " +
                        r.rate + " rate not defined."
                  : std::string("The ") + r.name + " amount must be " + RscAmountAllowedText() + ".";
    childwin::RefuseFieldText(w, r.field, childwin::kRefuseError, message);
    FocusField(s, r.field);
    return false;
  }
  return true;
}

void FillCalendarList(WindowHandle combo) {
  // The hourglass shows while the calendar names are read from the catalog and added.
  platform::ScopedHourglass hourglass;
  for (const std::string& name : CatalogNames(CalendarSlot)) platform::ComboAddString(combo, name);
}

void FillForm(ResourceWindowState* s, const ResourceRecord& rsc) {
  // Set around every change below; OnFieldCommand skips ReadField while it is set.
  s->filling = true;
  auto set = [s](int field, std::string_view text) {
    platform::SetWindowText(s->fields[static_cast<std::size_t>(field)], text);
  };
  set(kRscFieldDescription, TextOf(rsc.rscDescription));
  set(kRscFieldUsage, std::to_string(rsc.rscUsage));
  set(kRscFieldClass, TextOf(rsc.rscClass));
  set(kRscFieldIncomeAmount, RscAmountText(rsc.incomeAmount));
  set(kRscFieldIncomeMinutes, std::to_string(rsc.incomeMinutes));
  set(kRscFieldCostAmount, RscAmountText(rsc.costAmount));
  set(kRscFieldCostMinutes, std::to_string(rsc.costMinutes));
  set(kRscFieldNotes, NotesForDisplay(TextOf(rsc.rscNotes)));
  WindowHandle combo = s->fields[kRscFieldCalendar];
  const std::string_view calendar = TextOf(rsc.rscCalendar);
  // An empty calendar name selects nothing (-1); otherwise the exact name is looked up in the
  // list, so FillCalendarList must have run first.
  const int at = calendar.empty() ? -1 : platform::ComboFindStringExact(combo, -1, calendar);
  platform::ComboSetCurSel(combo, at);
  s->filling = false;
}

int OnCreate(WindowHandle w) {
  auto state = std::make_unique<ResourceWindowState>();
  ResourceRecord* rsc = &state->record;
  const std::string name = CurrentName;
  bool unreadable = false;
  // A reserved name opens a new untitled resource without reading the catalog.
  if (IsReservedName(name)) {
    RscMakeUntitled(rsc);
  } else if (RscRead(name, rsc) != 1) {
    // Told to the user and closed, as a calendar that cannot be read.
    LogMessage(0, "*ERROR* Unable to read resource {%s}", name.c_str());
    // The window still opens, with an untitled record so it has state; it is marked unreadable and
    // closed at the end of OnCreate.
    RscMakeUntitled(rsc);
    unreadable = true;
  }
  platform::SetWindowWord(w, childwin::kWordKind, kKindResource);
  // From here the state belongs to the window, and s stays valid until OnDestroy takes it back.
  ResourceWindowState* s = childwin::Attach(w, std::move(state));
  platform::SetWindowText(w, CaptionFor(TextOf(rsc->rscName)));

  platform::DeviceContext* dc = platform::GetDC(w);
  platform::TextMetrics tm;
  // Without a device context, the metrics come from a default TextMetrics.
  if (dc) dc->GetTextMetrics(&tm);
  platform::ReleaseDC(w, dc);
  // The character height includes the font's external leading.
  s->metrics = RscMakeMetrics(tm.ave_char_width, tm.height + tm.external_leading);

  s->commands = childwin::KindCommands(kKindResource);

  for (int i = 0; i < kRscFieldCount; ++i) {
    const FieldSpec& f = kFields[static_cast<std::size_t>(i)];
    const platform::Rect r = RscFieldRect(s->metrics, i);
    // The control ID is the field index.
    WindowHandle control =
        platform::CreateControl(w, f.kind, i, "", f.style, r.left, r.top, r.width(), r.height());
    s->fields[static_cast<std::size_t>(i)] = control;
    // Only edit controls get a text limit; the combo box's 0 is never applied.
    if (control && f.kind == ControlKind::kEdit) platform::EditLimitText(control, f.limit);
  }
  InstallTabHandler(s);

  FillCalendarList(s->fields[kRscFieldCalendar]);
  if (TextOf(rsc->rscCalendar).empty()) {
    // A resource without a calendar is given the profile's DefaultRscCalendar, or "Open" when the
    // profile has none. This runs before FillForm so that the list selects it.
    RscSetText(rsc, RscTextField::kCalendar, ProfileRead("DefaultRscCalendar", "Open"));
  }
  FillForm(s, *rsc);

  // Filling the form does not count as a change, and neither does the default calendar set above.
  s->modified = false;
  const platform::Size size = RscClientSize(s->metrics);
  platform::SetClientSize(w, size.width, size.height);
  s->focus = 0;
  if (unreadable) {
    s->unreadable = true;
    NotifyUser_(w, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                kStrRecordUnreadable, name);
    // Posted rather than sent, so creation finishes first; RscWndClose then skips the save
    // question because unreadable is set.
    platform::PostMessage(w, platform::kWmClose, 0, 0);
  }
  return 0;
}

void OnDestroy(WindowHandle w) {
  // Removing the handler again after RscWndClose does nothing, because the flag is already clear.
  if (ResourceWindowState* s = StateOf(w)) RemoveTabHandler(s);
  childwin::TakeState(w);
}

void OnPaint(WindowHandle w, const ResourceWindowState* s) {
  platform::PaintInfo paint;
  platform::DeviceContext* dc = platform::BeginPaint(w, &paint);
  if (dc) {
    // A minimised window draws only its icon.
    if (platform::IsIconic(w)) {
      dc->DrawIcon(0, 0, "ICON_RESOURCE");
    } else {
      dc->SetBkMode(platform::kTransparent);
      dc->SetTextColor(platform::GetSysColor(platform::kColorWindowText));
      // Unclipped: a label wider than its box in this font grows away from
      // its field (a right-aligned one to the left) instead of losing letters.
      for (int i = 0; i < kRscLabelCount; ++i) {
        platform::Rect box = RscLabelRect(s->metrics, i);
        dc->DrawText(RscLabelText(i), &box,
                     RscLabelAlignment(i) | platform::kDtVCenter | platform::kDtSingleLine |
                         platform::kDtNoPrefix | platform::kDtNoClip);
      }
    }
  }
  platform::EndPaint(w, &paint);
}

void OnFieldCommand(WindowHandle w, ResourceWindowState* s, int field, unsigned code) {
  if (field < 0 || field >= kRscFieldCount) return;
  ResourceRecord* rsc = RecordOf(w);
  if (!rsc) return;
  // The combo box sends selection codes and the edits send edit codes; both record the field that
  // has the focus.
  if (field == kRscFieldCalendar) {
    if (code == platform::kCbnSetFocus) s->focus = field;
    if (code == platform::kCbnSelChange && !s->filling) ReadField(s, rsc, field);
    return;
  }
  if (code == platform::kEnSetFocus) s->focus = field;
  // kEnUpdate comes with each change of an edit's text, so the record follows typing; changes made
  // by FillForm are skipped.
  if (code == platform::kEnUpdate && !s->filling) ReadField(s, rsc, field);
}

}  // namespace

RscFormMetrics RscMakeMetrics(int cw, int ch) {
  RscFormMetrics m;
  m.cw = cw;
  m.ch = ch;
  // For ch 16, fh is 24 and rp 32; for an odd ch such as 15, integer halving gives fh 22 and rp
  // 29.
  m.fh = ch + ch / 2;
  m.rp = ch + 2 * (ch / 2);
  return m;
}

platform::Rect RscFieldRect(const RscFormMetrics& m, int field) {
  // An out-of-range index gives an empty rectangle; the label functions below answer such indexes
  // the same way.
  if (field < 0 || field >= kRscFieldCount) return {};
  const FieldSpec& f = kFields[static_cast<std::size_t>(field)];
  return GridRect(m, f.column, f.row, f.width, f.height);
}

platform::Rect RscLabelRect(const RscFormMetrics& m, int label) {
  if (label < 0 || label >= kRscLabelCount) return {};
  const LabelSpec& l = kLabels[static_cast<std::size_t>(label)];
  return GridRect(m, l.column, l.row, l.width, 1);
}

std::string_view RscLabelText(int label) {
  if (label < 0 || label >= kRscLabelCount) return {};
  return kLabels[static_cast<std::size_t>(label)].text;
}

unsigned RscLabelAlignment(int label) {
  if (label < 0 || label >= kRscLabelCount) return platform::kDtLeft;
  return kLabels[static_cast<std::size_t>(label)].align;
}

platform::Size RscClientSize(const RscFormMetrics& m) {
  // With cw 8 and rp 32, the client area is 624 by 224.
  return {kFormColumns * m.cw, kFormRows * m.rp};
}

LResult RSCTABCATCHER(WindowHandle control, unsigned message, WParam wparam, LParam lparam) {
  ResourceWindowState* s = StateOf(platform::GetParent(control));
  const int i = platform::GetDlgCtrlID(control);
  // Messages for a control that is not one of this window's hooked fields go to the default
  // procedure.
  if (!s || i < 0 || i >= kRscFieldCount || !s->previous[static_cast<std::size_t>(i)]) {
    return platform::DefWindowProc(control, message, wparam, lparam);
  }
  if (message == platform::kWmKeyDown && wparam == platform::kVkTab) {
    const bool back = platform::IsKeyDown(platform::kVkShift);
    // Shift+Tab from field 0 goes to the last field, and Tab from the last goes to field 0; adding
    // the count before subtracting keeps the index non-negative.
    FocusField(s, back ? (i + kRscFieldCount - 1) % kRscFieldCount : (i + 1) % kRscFieldCount);
    return 0;
  }
  // The tab character that follows the key is swallowed, so the control never receives it.
  if (message == platform::kWmChar && wparam == '\t') return 0;
  return platform::CallWindowProc(s->previous[static_cast<std::size_t>(i)], control, message,
                                  wparam, lparam);
}

LResult WNDPROCRSC(WindowHandle w, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmCreate) return OnCreate(w);
  ResourceWindowState* s = StateOf(w);
  // Before OnCreate attaches the state, or after OnDestroy takes it, every message but create
  // answers 1.
  if (!s) return 1;
  switch (message) {
    case platform::kWmSetFocus:
      // Forwards the focus to the field that last had it.
      FocusField(s, s->focus);
      return 0;
    case platform::kWmPaint:
      OnPaint(w, s);
      return 0;
    case platform::kWmClose:
      // Answers 1 when the window may close.
      return RscWndClose(w) ? 1 : 0;
    case platform::kWmQueryEndSession:
      // Default processing answers 1: the window may go.
      return RscWndClose(w) ? 1 : 0;
    case platform::kWmDestroy:
      OnDestroy(w);
      return 0;
    case platform::kWmMdiActivate:
      childwin::Activate(w, *s, wparam != 0);
      return 0;
    case platform::kWmCommand:
      // Field notifications carry the control's handle; menu commands do not.
      if (platform::CommandControl(lparam) != nullptr) {
        OnFieldCommand(w, s, platform::CommandId(wparam), platform::CommandNotification(wparam));
        return 0;
      }
      switch (platform::CommandId(wparam)) {
        case childwin::kCmdPrint:
          childwin::PrintWindow(w);
          return 0;
        case childwin::kCmdExit:
          // Goes through the close question, so no change is lost.
          if (RscWndClose(w)) platform::MdiDestroy(platform::GetParent(w), w);
          return 0;
        default:
          return 1;
      }
    default:
      return 1;
  }
}

int RscSave(WindowHandle window) {
  ResourceWindowState* s = StateOf(window);
  if (!s) return 1;
  ResourceRecord* rsc = &s->record;
  // 0 asks the caller for a name, as the record-level save does.
  if (TextOf(rsc->rscName) == "UNTITLED") return 0;
  if (!s->modified) return 1;
  // A refused field returns -1 with the focus on it. The usage is taken into the record before the
  // copy below, so it is saved too.
  if (!TakeUsage(window, s, rsc) || !TakeRates(window, s)) return -1;
  ResourceEdit edit;
  edit.record = *rsc;
  edit.modified = true;
  // The record-level save reports a failed write itself.
  childwin::WriteAndReport(window, kStrResourceSaveCaption, 0, [&] {
    // The record-level save leaves the edit modified when a write fails, so the lambda answers -1
    // then.
    RscSave(&edit);
    return edit.modified ? -1 : 1;
  });
  *rsc = edit.record;
  s->modified = edit.modified;
  return 1;
}

int RscSaveAs(WindowHandle window, std::string_view name) {
  ResourceWindowState* s = StateOf(window);
  if (!s) return -1;
  ResourceRecord* rsc = &s->record;
  // Unlike RscSave, this writes an untitled or unmodified resource under the new name too.
  if (!TakeUsage(window, s, rsc) || !TakeRates(window, s)) return -1;
  ResourceEdit edit;
  edit.record = *rsc;
  edit.modified = s->modified;
  std::int32_t result = 0;
  childwin::WriteAndReport(window, kStrResourceSaveCaption, 0, [&] {
    result = RscSaveAs(&edit, name);
    return result == 1 ? 1 : 0;
  });
  // A name already held returns RecFind's result, and a failed write returns 0 or a negative
  // value; the record and caption then keep their old name.
  if (result != 1) return static_cast<int>(result);
  *rsc = edit.record;
  s->modified = false;
  // The caption becomes "Resource: <name>".
  platform::SetWindowText(window, edit.caption);
  return 1;
}

bool RscWndClose(WindowHandle window) {
  ResourceWindowState* s = StateOf(window);
  if (!s) return true;
  ResourceRecord* rsc = &s->record;
  // An unreadable window closes without the question, since the record it shows was never read
  // from the catalog.
  if (s->modified && !s->unreadable) {
    // A refused field keeps the window open, with the focus on the first bad field.
    if (!TakeUsage(window, s, rsc) || !TakeRates(window, s)) return false;
    std::string caption;
    childwin::CloseQuestion q;
    q.slot = ResourceSlot;
    q.name = std::string(TextOf(rsc->rscName));
    q.caption_id = kStrResource;
    q.text_id = kStrResourceModified;
    q.failed_caption_id = kStrResourceSaveCaption;
    q.failed_text_id = 0;  // the record-level saves report their failures
    q.name_used_text_id = kStrNameUsed;
    // Each save writes a copy of the record, so a failed write leaves the window's record as it
    // was.
    q.save = [&] {
      ResourceEdit edit;
      edit.record = *rsc;
      edit.modified = true;
      RscSave(&edit);
      return edit.modified ? -1 : 1;
    };
    q.save_as = [&](std::string_view chosen) {
      ResourceEdit edit;
      edit.record = *rsc;
      edit.modified = true;
      const std::int32_t saved = RscSaveAs(&edit, chosen);
      // A result above 1, RecFind's answer for a name already held, answers 2; a failed write
      // answers a negative value, with 0 turned into -1.
      if (saved > 1) return 2;
      if (saved != 1) return saved < 0 ? static_cast<int>(saved) : -1;
      *rsc = edit.record;
      // The new caption is held until AskClose returns, and is set only when it allowed the close.
      caption = edit.caption;
      return 1;
    };
    // When AskClose answers false, the window stays open and still modified.
    if (!childwin::AskClose(window, q)) return false;
    s->modified = false;
    if (!caption.empty()) platform::SetWindowText(window, caption);
  }
  // The fields get their own procedures back before the window goes.
  RemoveTabHandler(s);
  return true;
}

void RscSetSaveNewDialog(RscSaveNewDialog dialog) {
  // A null dialog clears the one set before.
  if (!dialog) {
    childwin::SetSaveNewDialog(nullptr);
    return;
  }
  childwin::SetSaveNewDialog(dialog);
}

// Null for a window that has no resource state.
const ResourceRecord* RscWindowRecord(WindowHandle window) { return RecordOf(window); }

bool RscWindowModified(WindowHandle window) {
  const ResourceWindowState* s = StateOf(window);
  // False when the window has no resource state.
  return s && s->modified;
}

}  // namespace tavlin
