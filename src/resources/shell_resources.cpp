/*
 * Supplies the shell's fixed user-interface data: the file and option dialog templates, the main
 * menu, two accelerator tables, a character-grid icon with its palette, and an HTML help page.
 * Dialogs are built by appending controls in order through the local Control, Label and Button
 * helpers. AddTypeGroup is shared by the New, Open and Delete dialogs, so their
 * Plan/Resource/Calendar radios match. The public functions return fresh values on each call and
 * share no state.
 */
#include "resources/shell_resources.h"

#include "platform/messages.h"
#include "resources/command_ids.h"

namespace tavlin {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::MenuItemTemplate;

constexpr unsigned kTab = platform::kWsTabStop;
constexpr unsigned kGroup = platform::kWsGroup;
// Single-line edits scroll horizontally, so text wider than the box can still be typed up to the
// edit's limit.
constexpr unsigned kEditStyle = platform::kWsTabStop | platform::kWsBorder | platform::kEsAutoHScroll;
// The catalog lists are sorted, and kLbsNotify makes them notify their owner of clicks and double
// clicks on an entry.
constexpr unsigned kListStyle = platform::kWsTabStop | platform::kWsBorder | platform::kWsVScroll |
                                platform::kLbsSort | platform::kLbsNotify;

// Assigns each field of a ControlTemplate from the arguments, moving the text in. limit defaults
// to 0; only the edits here pass another value, 15 and 1024.
ControlTemplate Control(ControlKind kind, int id, std::string text, unsigned style, int x, int y,
                        int w, int h, int limit = 0) {
  ControlTemplate c;
  c.kind = kind;
  c.id = id;
  c.text = std::move(text);
  c.style = style;
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  c.limit = limit;
  return c;
}

// Every label shares id -1 and is 8 high unless a caller passes more, as the welcome message does
// with 26 for its wrapped lines.
ControlTemplate Label(std::string text, int x, int y, int w, int h = 8) {
  return Control(ControlKind::kStatic, -1, std::move(text), platform::kSsLeft, x, y, w, h);
}

// Buttons are 14 high and 44 wide unless given a width. def picks kDefPushButton over kPushButton,
// and exactly one button per dialog here passes it.
ControlTemplate Button(int id, std::string text, int x, int y, int w = 44, bool def = false) {
  return Control(def ? ControlKind::kDefPushButton : ControlKind::kPushButton, id,
                 std::move(text), kTab, x, y, w, 14);
}

// The group "Type" with the radio buttons Plan, Resource and Calendar.
void AddTypeGroup(DialogTemplate* t, int x, int y) {
  // Appends the group box and then the three radios, in that order. Only the first radio carries
  // kTab | kGroup, which starts the radio group so the three share one tab stop and arrow keys
  // move among them. Radios sit at y+12, y+24 and y+36 and are 10 high, so the last ends at y+46,
  // inside the box's y+54.
  t->controls.push_back(Control(ControlKind::kGroupBox, -1, "Type", 0, x, y, 66, 54));
  t->controls.push_back(
      Control(ControlKind::kRadioButton, kIdRadioPlan, "&Plan", kTab | kGroup, x + 7, y + 12, 54, 10));
  t->controls.push_back(
      Control(ControlKind::kRadioButton, kIdRadioResource, "&Resource", 0, x + 7, y + 24, 54, 10));
  t->controls.push_back(
      Control(ControlKind::kRadioButton, kIdRadioCalendar, "C&alendar", 0, x + 7, y + 36, 54, 10));
}

// The 54-high type group starting at y 6 ends at 60, which fits the 68-unit height. OK and Cancel
// sit to its right at x 84, 20 units apart.
DialogTemplate NewDialog() {
  DialogTemplate t;
  t.id = kDlgNew;
  t.caption = "New";
  t.width = 136;
  t.height = 68;
  AddTypeGroup(&t, 8, 6);
  t.controls.push_back(Button(platform::kIdDialogOk, "&OK", 84, 10, 44, true));
  t.controls.push_back(Button(platform::kIdDialogCancel, "&Cancel", 84, 30));
  return t;
}

DialogTemplate OpenDialog() {
  DialogTemplate t;
  t.id = kDlgOpen;
  t.caption = "Open";
  t.width = 212;
  t.height = 112;
  // The list is added before the type group, so it comes first in tab order; DeleteDialog adds
  // them the other way round.
  t.controls.push_back(Control(ControlKind::kListBox, kIdCatalogList, "", kListStyle, 8, 8, 106, 98));
  AddTypeGroup(&t, 122, 6);
  t.controls.push_back(Button(kIdOpenOptions, "Op&tions...", 122, 64, 66));
  t.controls.push_back(Button(platform::kIdDialogOk, "&OK", 122, 92, 40, true));
  t.controls.push_back(Button(platform::kIdDialogCancel, "&Cancel", 166, 92, 40));
  return t;
}

// Serves both Save As and Save New. save_new inserts Do Not Save at y 26 and moves Cancel to y 46,
// ending at 60, so the height grows from 52 to 70.
DialogTemplate NameDialog(int id, const char* caption, const char* label, bool save_new) {
  DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.width = 170;
  t.height = save_new ? 70 : 52;
  t.controls.push_back(Label(label, 8, 10, 28));
  // The name edit holds at most 15 characters, the 1 to 15 that the help text gives. The label, 28
  // wide from x 8, ends at x 36, where the edit starts.
  t.controls.push_back(Control(ControlKind::kEdit, kIdNameEdit, "", kEditStyle, 36, 8, 64, 12, 15));
  t.controls.push_back(Button(platform::kIdDialogOk, "&OK", 108, 6, 56, true));
  if (save_new) {
    t.controls.push_back(Button(kIdDoNotSave, "Do &Not Save", 108, 26, 56));
    t.controls.push_back(Button(platform::kIdDialogCancel, "&Cancel", 108, 46, 56));
  } else {
    t.controls.push_back(Button(platform::kIdDialogCancel, "&Cancel", 108, 26, 56));
  }
  return t;
}

// The empty no-prefix static at the bottom reuses kIdStatusText, the id that OpenOptionsDialog
// also gives to a static.
DialogTemplate DeleteDialog() {
  DialogTemplate t;
  t.id = kDlgDelete;
  t.caption = "Delete";
  t.width = 196;
  t.height = 118;
  AddTypeGroup(&t, 8, 6);
  t.controls.push_back(Control(ControlKind::kListBox, kIdCatalogList, "", kListStyle, 82, 8, 106, 88));
  t.controls.push_back(Button(platform::kIdDialogOk, "&OK", 8, 64, 66, true));
  t.controls.push_back(Button(platform::kIdDialogCancel, "&Cancel", 8, 82, 66));
  t.controls.push_back(Control(ControlKind::kStatic, kIdStatusText, "", platform::kSsLeft | platform::kSsNoPrefix,
                               8, 102, 180, 10));
  return t;
}

DialogTemplate AboutDialog() {
  DialogTemplate t;
  t.id = kDlgAbout;
  t.caption = "About";
  t.width = 200;
  t.height = 96;
  // The icon control names its image through its text, kMainIconName. The title static beside it
  // is empty at build time; kSsNoPrefix shows an ampersand as typed, and no word wrap keeps it on
  // one line.
  t.controls.push_back(
      Control(ControlKind::kIcon, -1, std::string(kMainIconName), 0, 10, 10, 20, 20));
  t.controls.push_back(Control(ControlKind::kStatic, kIdAboutTitle, "",
                               platform::kSsLeftNoWordWrap | platform::kSsNoPrefix, 40, 10, 152, 10));
  t.controls.push_back(Label("A planner of projects and events:", 40, 24, 152));
  t.controls.push_back(Label("plans, calendars and resources.", 40, 34, 152));
  t.controls.push_back(Label("Your data is kept in the data", 40, 48, 152));
  t.controls.push_back(Label("directory (Options, Directories).", 40, 58, 152));
  t.controls.push_back(Button(platform::kIdDialogOk, "&OK", 78, 76, 44, true));
  return t;
}

// Shown at start instead of Open when the data directory holds nothing of
// the user's yet.
DialogTemplate WelcomeDialog() {
  DialogTemplate t;
  t.id = kDlgWelcome;
  t.caption = "Welcome";
  t.width = 252;
  t.height = 120;
  t.controls.push_back(
      Control(ControlKind::kIcon, -1, std::string(kMainIconName), 0, 10, 10, 20, 20));
  t.controls.push_back(Label("There is nothing to open in the data directory yet:", 40, 8, 204));
  // Empty at build time; like the about title, it stays on one 8-unit line without wrapping.
  t.controls.push_back(Control(ControlKind::kStatic, kIdWelcomeDirectory, "",
                               platform::kSsLeftNoWordWrap | platform::kSsNoPrefix, 40, 18, 204, 8));
  t.controls.push_back(Label("Make a new plan, calendar or resource, or load the sample plan "
                             "Shed with its calendar and resources.",
                             40, 32, 204, 26));
  // Load Sample Data is the default, so Enter picks it. Close uses the cancel id, so Escape and
  // the Close button end the box the same way.
  t.controls.push_back(Button(kIdWelcomeSamples, "Load &Sample Data", 8, 66, 112, true));
  t.controls.push_back(Button(kIdWelcomePlan, "New &Plan", 132, 66, 112));
  t.controls.push_back(Button(kIdWelcomeCalendar, "New &Calendar", 132, 84, 112));
  t.controls.push_back(Button(kIdWelcomeResource, "New &Resource", 132, 102, 112));
  t.controls.push_back(Button(platform::kIdDialogCancel, "Close", 8, 102, 112));
  return t;
}

// Data and help rows have the same shape, 42 units apart. Each Browse button is centred on its
// edit: the edit at 18, 12 high, and the button at 17, 14 high, both have their middle at 24. Auto
// check boxes toggle themselves when clicked.
DialogTemplate DirectoriesDialog() {
  DialogTemplate t;
  t.id = kDlgDirectories;
  t.caption = "Directories";
  t.width = 300;
  t.height = 96;
  t.controls.push_back(Label("Data &directory:", 8, 8, 120));
  t.controls.push_back(Control(ControlKind::kEdit, kIdDataEdit, "", kEditStyle, 8, 18, 180, 12, 1024));
  t.controls.push_back(Button(kIdDataBrowse, "&Browse...", 192, 17, 50));
  t.controls.push_back(Control(ControlKind::kAutoCheckBox, kIdDataDefault, "Save as default d&ata directory.",
                               kTab, 8, 32, 180, 10));
  t.controls.push_back(Label("&Help directory:", 8, 50, 120));
  t.controls.push_back(Control(ControlKind::kEdit, kIdHelpEdit, "", kEditStyle, 8, 60, 180, 12, 1024));
  t.controls.push_back(Button(kIdHelpBrowse, "B&rowse...", 192, 59, 50));
  t.controls.push_back(Control(ControlKind::kAutoCheckBox, kIdHelpDefault, "Save as default h&elp directory.",
                               kTab, 8, 74, 180, 10));
  t.controls.push_back(Button(platform::kIdDialogOk, "&OK", 248, 16, 44, true));
  t.controls.push_back(Button(platform::kIdDialogCancel, "&Cancel", 248, 36));
  return t;
}

DialogTemplate OpenOptionsDialog() {
  DialogTemplate t;
  t.id = kDlgOpenOptions;
  t.caption = "Open Options";
  t.width = 284;
  t.height = 108;
  t.controls.push_back(Control(ControlKind::kCheckBox, kIdAutoOpen,
                               "On startup, automatically open a plan as specified below:", kTab, 8,
                               8, 268, 10));
  // Use Last starts the radio group; the next two radios join it. The status static and the drop
  // list both sit at x 140, lined up beside the second and third radios.
  t.controls.push_back(Control(ControlKind::kRadioButton, kIdUseLast, "Use the plan that was closed last.",
                               kTab | kGroup, 20, 24, 220, 10));
  t.controls.push_back(
      Control(ControlKind::kRadioButton, kIdCurrentChoice, "Current default choice:", 0, 20, 40, 116, 10));
  t.controls.push_back(Control(ControlKind::kStatic, kIdStatusText, "", platform::kSsLeft | platform::kSsNoPrefix,
                               140, 41, 120, 8));
  t.controls.push_back(
      Control(ControlKind::kRadioButton, kIdChooseNew, "Choose a new default:", 0, 20, 56, 116, 10));
  // A sorted drop list written out inline, since this file has no drop-list helper; its 70-unit
  // height includes the opened list.
  t.controls.push_back(Control(ControlKind::kComboBox, kIdPlanChoice, "",
                               kTab | platform::kWsVScroll | platform::kCbsDropDownList |
                                   platform::kCbsSort,
                               140, 54, 120, 70));
  t.controls.push_back(Button(platform::kIdDialogOk, "&OK", 88, 84, 44, true));
  t.controls.push_back(Button(platform::kIdDialogCancel, "&Cancel", 152, 84));
  return t;
}

// All items are created enabled. Separator has empty text and id 0, and Popup has id 0 and holds
// its items.
MenuItemTemplate Item(const char* text, int id) { return {text, id, platform::kMfEnabled, {}}; }
MenuItemTemplate Separator() { return {"", 0, platform::kMfEnabled, {}}; }
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items) {
  return {text, 0, platform::kMfEnabled, std::move(items)};
}

}  // namespace

// Text after a tab is only shown at the right of the item; the keys themselves work through
// ShellAcceleratorTables.
platform::MenuTemplate MainMenuTemplate() {
  platform::MenuTemplate m;
  m.name = std::string(kMainMenuName);
  m.popups = {
      Popup("&File", {Item("&New...\tCtrl+N", kCmdNew), Item("&Open...\tCtrl+O", kCmdOpen),
                      Item("&Close\tCtrl+W", kCmdClose), Item("&Save...\tCtrl+S", kCmdSave),
                      Item("Save &As...", kCmdSaveAs), Item("&Delete...", kCmdDelete), Separator(),
                      Item("&Import Days Off...", kCmdImportDaysOff),
                      Item("&Export to Calendar...", kCmdExportCalendar), Separator(),
                      Item("&Print...\tCtrl+P", kCmdPrint), Item("Print Se&tup...", kCmdPrintSetup),
                      Separator(), Item("E&xit\tCtrl+Q", kCmdExit)}),
      Popup("&Edit", {Item("&Undo\tCtrl+Z", kCmdUndo), Item("&Redo\tCtrl+Shift+Z", kCmdRedo), Separator(),
                      Item("&New...", kCmdEventNew), Item("D&uplicate...", kCmdEventDuplicate),
                      Item("&Delete...\tDel", kCmdEventDelete), Item("&Modify...", kCmdEventModify),
                      Separator(), Item("&Insert Line...", kCmdLineInsert),
                      Item("C&lear Line...", kCmdLineClear), Item("D&elete Line...", kCmdLineDelete)}),
      Popup("&Info", {Item("&Calendar...", kCmdInfoCalendar), Item("&Plan...", kCmdInfoPlan),
                      Item("&Explain Event...", kCmdExplainEvent)}),
      Popup("&Reports", {Item("&Resource List...", kCmdReportResources),
                         Item("&Calendar List...", kCmdReportCalendars),
                         Item("&Plan List...", kCmdReportPlans)}),
      Popup("&Options", {Item("&Scale...", kCmdScale), Item("Shift &Events...", kCmdShiftEvents),
                         Item("&Colors and Fonts...", kCmdColorsFonts), Separator(),
                         Item("Predecessor &Links", kCmdShowLinks), Item("Driving C&hain", kCmdShowChain),
                         Item("Days &Off", kCmdShowDaysOff), Separator(),
                         Item("&Directories...", kCmdDirectories)}),
      Popup("&Window", {Item("&Tile", kCmdWindowTile), Item("&Cascade", kCmdWindowCascade),
                        Item("Arrange &Icons", kCmdWindowArrange), Item("Close &All", kCmdWindowCloseAll)}),
      Popup("&Help", {Item("&Help...\tF1", kCmdHelp), Item("&About...", kCmdAbout)}),
  };
  return m;
}

std::vector<platform::AcceleratorTable> ShellAcceleratorTables() {
  using platform::kAccelControl;
  using platform::kAccelShift;
  // common is copied into both tables below, so a key added here reaches both. 'Z' appears twice
  // because the shift flag tells Undo from Redo, and Redo also has Ctrl+Y.
  std::vector<platform::Accelerator> common = {
      {'N', kAccelControl, kCmdNew},   {'O', kAccelControl, kCmdOpen},
      {'S', kAccelControl, kCmdSave},  {'P', kAccelControl, kCmdPrint},
      {platform::kVkF1, 0, kCmdHelp},  {'Q', kAccelControl, kCmdExit},
      // Undo and Redo; a window without a history greys them, and a greyed
      // command's key does nothing.
      {'Z', kAccelControl, kCmdUndo}, {'Z', kAccelControl | kAccelShift, kCmdRedo},
      {'Y', kAccelControl, kCmdRedo},
  };
  // The two tables differ only in the Delete key for kCmdEventDelete, which only the one named
  // kAccTableName gets. They are returned with that one first.
  platform::AcceleratorTable with_delete{std::string(kAccTableName), common};
  with_delete.keys.push_back({platform::kVkDelete, 0, kCmdEventDelete});
  platform::AcceleratorTable without_delete{std::string(kAccTableNoDeleteName), common};
  return {with_delete, without_delete};
}

std::vector<platform::DialogTemplate> ShellDialogTemplates() {
  return {NewDialog(),
          OpenDialog(),
          NameDialog(kDlgSaveAs, "Save As", "&Name:", false),
          NameDialog(kDlgSaveNew, "Save New", "N&ame:", true),
          DeleteDialog(),
          AboutDialog(),
          DirectoriesDialog(),
          OpenOptionsDialog(),
          WelcomeDialog()};
}

// Each string is one row and each character one pixel, looked up in MainIconPalette; spaces have
// no palette entry. The grid is 24 rows of 32 characters.
std::vector<std::string> MainIconRows() {
  return {
      "                                ",
      "  bbbbbbbbbbbbbbbbbbbbbbbbbbbb  ",
      "  bwwwwwwwwwwwwwwwwwwwwwwwwwwb  ",
      "  bwkkkkkkkkkkkkkkkkkkkkkkkkwb  ",
      "  bwkwwwwkwwwwkwwwwkwwwwkwwkwb  ",
      "  bwkkkkkkkkkkkkkkkkkkkkkkkkwb  ",
      "  bwwwwwwwwwwwwwwwwwwwwwwwwwwb  ",
      "  bwrrrrrrrrrwwwwwwwwwwwwwwwwb  ",
      "  bwrrrrrrrrrwwwwwwwwwwwwwwwwb  ",
      "  bwwwwwwwwwwwwwwwwwwwwwwwwwwb  ",
      "  bwwwwwwwgggggggggwwwwwwwwwwb  ",
      "  bwwwwwwwgggggggggwwwwwwwwwwb  ",
      "  bwwwwwwwwwwwwwwwwwwwwwwwwwwb  ",
      "  bwwwwwwwwwwwwwwyyyyyyyyywwwb  ",
      "  bwwwwwwwwwwwwwwyyyyyyyyywwwb  ",
      "  bwwwwwwwwwwwwwwwwwwwwwwwwwwb  ",
      "  bwwwwwrrrrrrrrrrrrwwwwwwwwwb  ",
      "  bwwwwwrrrrrrrrrrrrwwwwwwwwwb  ",
      "  bwwwwwwwwwwwwwwwwwwwwwwwwwwb  ",
      "  bwwwwwwwwwwwwwwwwwgggggggwwb  ",
      "  bwwwwwwwwwwwwwwwwwgggggggwwb  ",
      "  bwwwwwwwwwwwwwwwwwwwwwwwwwwb  ",
      "  bbbbbbbbbbbbbbbbbbbbbbbbbbbb  ",
      "                                ",
  };
}

// Six letter-to-color pairs, each built by platform::Rgb from red, green and blue parts from 0 to
// 255. The rows use only these letters and spaces.
std::vector<std::pair<char, platform::ColorRef>> MainIconPalette() {
  return {{'b', platform::Rgb(0, 0, 128)},   {'w', platform::Rgb(255, 255, 255)},
          {'k', platform::Rgb(0, 0, 0)},     {'r', platform::Rgb(192, 0, 0)},
          {'g', platform::Rgb(0, 128, 0)},   {'y', platform::Rgb(200, 160, 0)}};
}

// Returns a view of a raw string literal, which has static storage, so the view never dangles; the
// raw delimiters keep the HTML's quotes and line breaks unescaped. The page describes menu
// commands, shortcut keys and the Welcome box, so it needs changing along with MainMenuTemplate,
// ShellAcceleratorTables and WelcomeDialog.
std::string_view ShellHelpText() {
  return R"(<html><body>
<h2>Orvanta planner</h2>
<p>Orvanta lays out projects and events as boxes on numbered lines against a
time scale of days, weeks, months or years. Each event uses resources, and
each resource works by a calendar that says which minutes of each day are
available. The program works out when every event ends and what it costs.</p>

<h3>The data directory</h3>
<p>Everything lives in one data directory: the calendars (ztcal.dat), the
resources (ztrsc.dat), the list of plans (ztidx.dat), one file per plan and
the error log tavlin.LOG. The frame's caption shows the directory in use.
Choose another one with <b>Options, Directories...</b>; the open windows
close first, each asking about unsaved changes. Tick
"Save as default data directory." to use it at every start. Two running
copies of the program never share one data directory: a second one started
on it says so, brings the first to the front and ends.</p>
<p>A data directory with nothing to open yet greets you with <b>Welcome</b>:
load the sample plan Shed with its calendar and resources, or make a new
plan, calendar or resource.</p>

<h3>Files</h3>
<ul>
<li><b>File, New</b> (Ctrl+N) makes a new plan, resource or calendar called
UNTITLED. <b>Save As</b> gives it a name of 1 to 15 characters.</li>
<li><b>File, Open</b> (Ctrl+O) lists what is not open yet. The
<b>Options...</b> button chooses a plan to open by itself at start: the one
closed last, or one you name.</li>
<li><b>File, Save</b> (Ctrl+S) writes the active window to disk; a window
still called UNTITLED asks for a name first.</li>
<li><b>File, Close</b> (Ctrl+W or Ctrl+F4) closes the active window;
Ctrl+F6 goes to the next one.</li>
<li><b>File, Delete</b> removes a plan, resource or calendar. Something still
in use (open in a window, named by a resource, or used by an event of any
plan) cannot be deleted, nor can the calendar "Open" and the resource
"Time Only", which the program needs.</li>
</ul>

<h3>Plans</h3>
<p>Drag on an empty place of a line to make an event; click the selected
event again to edit it. An event may start after its predecessors, and it
takes its working time from the calendars of its resources. The Edit menu
duplicates, deletes and modifies events and inserts, clears and deletes
lines; the Options menu sets the scale, shifts all events and chooses the
colors and fonts.</p>
<p>Three checked items of the Options menu show why events fall where they
do: <b>Predecessor Links</b> joins each predecessor's end to its event's
start; <b>Driving Chain</b> frames the chain of predecessors that sets the
selected event's start (at each step the one that ends last); <b>Days
Off</b> shades the days on which the plan's default calendar has no working
time, in the Day and Week scales. The program remembers them.</p>
<p><b>Edit, Undo</b> (Ctrl+Z) takes back the last change to the plan, and
<b>Edit, Redo</b> (Ctrl+Shift+Z or Ctrl+Y) makes it again; the menu names the
change. Every change since the plan window opened can be taken back, also
after a Save. <b>Info, Explain Event</b> shows, day by day, how the selected
event's working time, cost and income come about; it follows the selection.</p>

<h3>Calendars and resources</h3>
<p>A calendar holds a Default schedule and schedules for chosen weekdays,
days of every month, days of every year and single dates; the most specific
one governs a day. Select days and click the time rows to make time
available or unavailable. <b>File, Import Days Off...</b> reads public
holidays and closures from an iCalendar file (.ics) into the calendar shown,
as days unavailable all day; events that no schedule can express, such as
timed events or rules by weekday, are listed and left out. Save the calendar
to keep them. A resource has a cost and an income rate, a default calendar
and a usage percentage.</p>
<p><b>File, Export to Calendar...</b> in a plan window writes the plan's
timed events to an iCalendar file that calendar programs read; exporting
again updates the same events there.</p>

<h3>Reports</h3>
<p>The Reports menu prints lists of resources, calendars and plans; the
Print command (Ctrl+P) of a window prints what it shows. Without a printer
the program prints to a PDF file. Commands that this version of the program
cannot carry out yet are greyed.</p>

<h3>Windows</h3>
<p>The Window menu tiles and cascades the windows, arranges icons and closes
all windows; each window asks before it drops unsaved changes. What you
save is on disk at once. When the session ends without you (a logout, a
shutdown), what was saved is kept and unsaved changes are dropped.</p>
</body></html>
)";
}

}  // namespace tavlin
