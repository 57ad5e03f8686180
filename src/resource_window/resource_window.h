// The resource window: the MDI child (kind 1003) in which a user views and
// edits one resource record through a fixed form of nine fields and eleven
// painted labels, laid out on a grid of the system font's character size.
//
// Every change of a field goes into the record at once and sets the
// modified flag; the usage percentage is read and checked only when the
// record is about to be written (close, Save, Save As). The rate fields
// follow the rate rule of resource/resource_record.h, which the import
// shares: a text it refuses leaves the record's value as it was, and the
// next close, Save or Save As refuses the field with a message that names
// it and what it takes, never storing 0 for it. The record is
// written when the user saves or closes the window. Tab and Shift+Tab move
// between the nine fields in a ring, whatever the toolkit's focus order.
//
// The window's state (window word 6) holds the `ResourceRecord` shown
// (window word 8); what is saved is committed to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "catalog/records.h"
#include "os/geometry.h"
#include "os/types.h"
#include "platform/messages.h"

namespace tavlin {

// Field ids, which are also the control ids and the Tab order.
enum RscField : int {
  kRscFieldDescription = 0,
  kRscFieldCalendar = 1,
  kRscFieldUsage = 2,
  kRscFieldClass = 3,
  kRscFieldIncomeAmount = 4,
  kRscFieldIncomeMinutes = 5,
  kRscFieldCostAmount = 6,
  kRscFieldCostMinutes = 7,
  kRscFieldNotes = 8,
};
inline constexpr int kRscFieldCount = 9;
inline constexpr int kRscLabelCount = 11;

// The form's units, from the system font: cw the average character width,
// ch the height plus external leading, fh = ch + ch / 2 the field height,
// rp = ch + 2 * (ch / 2) the row pitch.
struct RscFormMetrics {
  int cw = 0;
  int ch = 0;
  int fh = 0;
  int rp = 0;
};
RscFormMetrics RscMakeMetrics(int cw, int ch);

// A control or label of column c, row r (from 1), width w and height h
// (in fields) lies at x = c * cw, y = (r - 1) * rp + ch, w * cw by h * fh.
platform::Rect RscFieldRect(const RscFormMetrics& m, int field);
platform::Rect RscLabelRect(const RscFormMetrics& m, int label);
// The label's text and its DrawText alignment (kDtLeft, kDtCenter, kDtRight).
std::string_view RscLabelText(int label);
unsigned RscLabelAlignment(int label);
// The client size of the window: 78 cw by 7 rp.
platform::Size RscClientSize(const RscFormMetrics& m);

// The window procedure of a resource child. Returns non-zero to ask for the
// MDI child default, 0 when it handled the message. The child being created
// opens the resource named by `CurrentName` ("UNTITLED": a new one).
platform::LResult WNDPROCRSC(platform::WindowHandle window, unsigned message,
                             platform::WParam wparam, platform::LParam lparam);

// The Tab handler installed as the procedure of the nine field controls.
platform::LResult RSCTABCATCHER(platform::WindowHandle control, unsigned message,
                                platform::WParam wparam, platform::LParam lparam);

// The frame's Save: 0 for a resource still named "UNTITLED" (the frame then
// runs Save As); 1 otherwise, after writing a modified record (a failed
// write is reported and leaves it modified). The usage typed in the window
// is read and checked first: out of range it is refused with its message,
// the focus goes to the usage field, nothing is written and -1 is returned.
int RscSave(platform::WindowHandle window);

// The frame's Save As: the typed usage is checked as for Save (-1 when
// refused); a name the catalog holds gives RecFind's non-zero result and
// changes nothing; otherwise the record is written under `name`, the
// caption becomes "Resource: <name>" and 1 is returned. A failed write is
// reported and gives 0 or a negative result with nothing changed.
int RscSaveAs(platform::WindowHandle window, std::string_view name);

// Asks whether the window may close, saving on the way when the user wants:
// true when it may. An unchanged resource closes at once; an untitled one
// asks for a name (the Save New dialog); a named one asks "Save changes ?".
// A usage outside 1-100 or a failed write keeps the window open.
bool RscWndClose(platform::WindowHandle window);

// Installs a Save New dialog, asked with the slot of the catalog the name
// must be new in, as the record windows' Save New dialog
// (childwin::SetSaveNewDialog).
// Answers 1 with the new name in `*name`, 2 for Cancel, 23 for "do not
// save". Allows override by test.
using RscSaveNewDialog = std::function<int(platform::WindowHandle owner, int slot, std::string* name)>;
void RscSetSaveNewDialog(RscSaveNewDialog dialog);

// What the window shows: its record and whether it changed since it was
// last written; nullptr / false for a window that is not a resource window.
const ResourceRecord* RscWindowRecord(platform::WindowHandle window);
bool RscWindowModified(platform::WindowHandle window);

}  // namespace tavlin
