// Windows and messages: the small window system the program's windows are
// written against.
//
// A window belongs to a registered class, which names its window procedure,
// the number of window words it carries, its cursor, background and menu.
// Everything that happens to a window reaches its procedure as a message:
// `SendMessage` calls the procedure at once and returns its answer;
// `PostMessage` queues the message, and the message loop delivers queued
// messages later, one at a time, in the order they were posted. A message
// posted to a window that is gone by then is dropped.
//
// The predefined classes "mdiclient" (mdi.h), "BUTTON", "EDIT", "STATIC",
// "LISTBOX", "COMBOBOX" and "SCROLLBAR" (dialog.h) need no registration.
//
// Invariants the program relies on:
//  1. A window handle stays valid until the window is destroyed; IsWindow
//     tells a live window from a destroyed one.
//  2. Destroying a window sends kWmDestroy to it first, then destroys its
//     children and the windows it owns; the window object itself goes only
//     when no call of its procedure is running.
//  3. Posted messages are delivered in posting order, also from inside
//     nested loops (modal dialogs, message boxes, the print job).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/geometry.h"
#include "os/types.h"
#include "platform/messages.h"

namespace tavlin::platform {

using WindowProc = LResult (*)(WindowHandle window, unsigned message, WParam wparam, LParam lparam);

// Class styles.
inline constexpr unsigned kCsVRedraw = 0x0001;
inline constexpr unsigned kCsHRedraw = 0x0002;
inline constexpr unsigned kCsDblClks = 0x0008;

// Stock cursors (LoadCursor); the program's own cursors have their own ids.
inline constexpr int kIdcArrow = 32512;
inline constexpr int kIdcIBeam = 32513;
inline constexpr int kIdcWait = 32514;
inline constexpr int kIdcCross = 32515;

// System colour indexes (GetSysColor; a class background is index + 1).
inline constexpr int kColorScrollBar = 0;
inline constexpr int kColorBackground = 1;
inline constexpr int kColorActiveCaption = 2;
inline constexpr int kColorInactiveCaption = 3;
inline constexpr int kColorMenu = 4;
inline constexpr int kColorWindow = 5;
inline constexpr int kColorWindowFrame = 6;
inline constexpr int kColorMenuText = 7;
inline constexpr int kColorWindowText = 8;
inline constexpr int kColorCaptionText = 9;
inline constexpr int kColorAppWorkspace = 12;
inline constexpr int kColorHighlight = 13;
inline constexpr int kColorHighlightText = 14;
inline constexpr int kColorButtonFace = 15;
inline constexpr int kColorButtonShadow = 16;
inline constexpr int kColorGrayText = 17;
inline constexpr int kColorButtonText = 18;

// System metrics (GetSystemMetrics).
inline constexpr int kSmCxScreen = 0;
inline constexpr int kSmCyScreen = 1;
inline constexpr int kSmCxVScroll = 2;
inline constexpr int kSmCyHScroll = 3;
inline constexpr int kSmCyCaption = 4;
inline constexpr int kSmCxBorder = 5;
inline constexpr int kSmCyBorder = 6;
inline constexpr int kSmCxDlgFrame = 7;
inline constexpr int kSmCyDlgFrame = 8;
inline constexpr int kSmCyVThumb = 9;
inline constexpr int kSmCxHThumb = 10;
inline constexpr int kSmCxIcon = 11;
inline constexpr int kSmCyIcon = 12;
inline constexpr int kSmCyMenu = 15;
inline constexpr int kSmCyVScroll = 20;
inline constexpr int kSmCxHScroll = 21;
inline constexpr int kSmCxFrame = 32;
inline constexpr int kSmCyFrame = 33;

// ShowWindow commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwShowMaximized = 3;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwRestore = 9;

// GetWindow relations.
inline constexpr int kGwHwndNext = 2;
inline constexpr int kGwOwner = 4;
inline constexpr int kGwChild = 5;

struct WindowClass {
  std::string name;
  WindowProc procedure = nullptr;
  unsigned style = 0;
  int extra_bytes = 0;     // window words: two bytes each, addressed by byte offset
  std::string icon;        // registered icon name, empty for none
  int cursor = kIdcArrow;  // cursor id, 0 for none (the pointer keeps its shape)
  int background = 0;      // system colour index + 1, 0 for none
  std::string menu;        // registered menu name (menu.h), empty for none
};

// Registers a class; false when the name is taken or there is no procedure.
bool RegisterWindowClass(const WindowClass& window_class);
bool IsWindowClassRegistered(std::string_view name);
// Removes a class that no window uses any more. Allows override by test.
bool UnregisterWindowClass(std::string_view name);

// Creates a window. A window without a parent is a top-level window with
// the class menu as its menu bar; a kWsChild window lies in its parent's
// client area at (x, y), relative to it. Sends kWmCreate with `create_param`
// (a -1 answer destroys the window again and gives nullptr), then kWmSize.
WindowHandle CreateWindow(std::string_view class_name, std::string_view title, unsigned style,
                          int x, int y, int width, int height, WindowHandle parent, int id,
                          LParam create_param = 0);
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

LResult SendMessage(WindowHandle window, unsigned message, WParam wparam, LParam lparam);
// Queues the message; false for a window that does not exist.
bool PostMessage(WindowHandle window, unsigned message, WParam wparam, LParam lparam);
// Ends the message loop with `exit_code` once the messages posted before
// it have been delivered.
void PostQuitMessage(int exit_code);

// Runs the program's message loop until the quit message; returns its code.
// Key presses in the windows of `accelerator_window` are translated with
// the current accelerator table (menu.h) into its kWmCommand first.
int RunMessageLoop(WindowHandle accelerator_window);
// Delivers what is waiting (toolkit events and posted messages) without
// waiting for more; false once the quit message has been posted.
bool PumpWaitingMessages();

// Default processing: kWmClose destroys the window, kWmEraseBkgnd paints
// the class background, kWmPaint validates, kWmSetCursor asks the parent and
// then sets the class cursor (not while the mouse is captured),
// kWmQueryEndSession answers 1.
LResult DefWindowProc(WindowHandle window, unsigned message, WParam wparam, LParam lparam);
LResult CallWindowProc(WindowProc procedure, WindowHandle window, unsigned message, WParam wparam,
                       LParam lparam);
// Installs a new procedure and returns the one it replaces (subclassing).
WindowProc SetWindowProc(WindowHandle window, WindowProc procedure);
WindowProc GetWindowProc(WindowHandle window);

// Window words by byte offset (0, 2, 4, ...). A word holds any integer or a
// pointer. Offsets outside the class's extra bytes read 0 and store nothing.
std::intptr_t GetWindowWord(WindowHandle window, int offset);
std::intptr_t SetWindowWord(WindowHandle window, int offset, std::intptr_t value);
template <class T>
T* GetWindowPointer(WindowHandle window, int offset) {
  return reinterpret_cast<T*>(GetWindowWord(window, offset));
}
// One pointer kept with any window (also one without window words, such
// as a dialog) for the program's own use; nullptr until set. Returns the
// pointer it replaces.
void* SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);

std::string GetClassName(WindowHandle window);
CursorHandle GetClassCursor(WindowHandle window);
int GetDlgCtrlID(WindowHandle window);

// Window text: caption, control text. GetWindowText returns at most
// `max_chars` characters.
bool SetWindowText(WindowHandle window, std::string_view text);
// The tip shown when the pointer rests on a window (a control).
bool SetToolTip(WindowHandle window, std::string_view text);
// A top-level window's position (of its frame) and size (inside the frame)
// as CreateWindow takes them, to create it again where it was.
Rect GetPlacement(WindowHandle window);
// The part of the screen showing `window` that windows may use (without
// panels); the primary screen's for nullptr.
Rect GetScreenWorkArea(WindowHandle window);
std::string GetWindowText(WindowHandle window, std::size_t max_chars = 65535);

WindowHandle GetParent(WindowHandle window);
WindowHandle GetWindow(WindowHandle window, int relation);
// Calls `visit` for each direct child of `parent`, first to last in the
// order GetWindow walks them, until it answers false. Returns false when
// the walk was ended by `visit`.
bool EnumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit);
// The top-level window that holds `window` (itself when it is top-level).
WindowHandle GetTopLevelWindow(WindowHandle window);

// Geometry. Client rectangles start at (0, 0). MoveWindow places a child
// relative to its parent's client area, an MDI child inside the MDI client
// and a top-level window on the screen.
bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint = true);
// Sizes the window so that its client area becomes width x height.
bool SetClientSize(WindowHandle window, int width, int height);
Rect GetClientRect(WindowHandle window);
Rect GetWindowRect(WindowHandle window);  // screen coordinates, frame included
Point ClientToScreen(WindowHandle window, Point p);
Point ScreenToClient(WindowHandle window, Point p);

bool ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);
// Returns whether the window was disabled before.
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);
// Returns the window that had the focus.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
bool BringWindowToTop(WindowHandle window);
// Raises a top-level window and asks the window manager to make it the
// active one (a program brought to the front by another).
bool SetForegroundWindow(WindowHandle window);

// Painting. A window keeps its picture; InvalidateRect adds to its update
// region, and the window gets kWmPaint when it is shown next or at
// UpdateWindow. BeginPaint hands out a device context clipped to the update
// region (sending kWmEraseBkgnd first when an erase was asked) and
// validates it; GetDC hands out one for the whole client area at any time.
struct PaintInfo {
  DeviceContext* dc = nullptr;
  Rect paint_rect;
  bool erase = false;
};
DeviceContext* BeginPaint(WindowHandle window, PaintInfo* info);
void EndPaint(WindowHandle window, PaintInfo* info);
DeviceContext* GetDC(WindowHandle window);
int ReleaseDC(WindowHandle window, DeviceContext* dc);
// nullptr rect: the whole client area.
void InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
void ValidateRect(WindowHandle window, const Rect* rect);
bool GetUpdateRect(WindowHandle window, Rect* rect);
void UpdateWindow(WindowHandle window);
// Moves the pixels of `scroll` (nullptr: the client area) by (dx, dy),
// keeping inside `clip` (nullptr: the same), and invalidates (with erase)
// what was uncovered.
void ScrollWindow(WindowHandle window, int dx, int dy, const Rect* scroll, const Rect* clip);

// Scroll bars: a window's own (kSbHorz, kSbVert, for kWsHScroll and
// kWsVScroll windows) or a scroll-bar control (kSbCtl). A scroll bar does not
// move by itself: the program hears kWmHScroll or kWmVScroll and sets the
// position. SetScrollPos returns the previous position.
int SetScrollPos(WindowHandle window, int bar, int position, bool redraw = true);
int GetScrollPos(WindowHandle window, int bar);
void SetScrollRange(WindowHandle window, int bar, int minimum, int maximum, bool redraw = true);
void GetScrollRange(WindowHandle window, int bar, int* minimum, int* maximum);

// Mouse capture: while captured, every mouse message goes to the window,
// also when the pointer is outside it.
WindowHandle SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();

// Cursors. LoadCursor gives a stock cursor or one of the program's own
// (registered with RegisterCursor, else a built-in likeness); nullptr for an
// unknown id. SetCursor returns the cursor it replaces; nullptr sets the
// arrow.
CursorHandle LoadCursor(int id);
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();
int CursorId(CursorHandle cursor);
// The display count of the pointer. The pointer is never left hidden: the
// count does not go below 0, so hiding it more often than it was shown
// changes nothing. Returns the new count.
int ShowCursor(bool show);
// Registers the image of one of the program's cursors: rows of '.' (clear),
// 'X' (black) and 'o' (white), all of one length, and the hot spot.
bool RegisterCursor(int id, const std::vector<std::string>& rows, Point hot_spot);

// The hourglass for the life of the object; the cursor before it comes back.
class ScopedHourglass {
 public:
  ScopedHourglass();
  ~ScopedHourglass();
  ScopedHourglass(const ScopedHourglass&) = delete;
  ScopedHourglass& operator=(const ScopedHourglass&) = delete;

 private:
  CursorHandle previous_;
};

// Whether a key is down now (kVkShift, kVkControl): the state as of the
// message being handled.
bool IsKeyDown(unsigned virtual_key);

// Timers: kWmTimer with the id every `milliseconds` until killed.
bool SetTimer(WindowHandle window, int id, int milliseconds);
bool KillTimer(WindowHandle window, int id);

int GetSystemMetrics(int index);
ColorRef GetSysColor(int index);

// Icons, for classes, dialogs and DeviceContext::DrawIcon: rows of
// characters, each one mapped to a colour by `palette` (' ' is clear).
bool RegisterIcon(std::string_view name, const std::vector<std::string>& rows,
                  const std::vector<std::pair<char, ColorRef>>& palette);
// Makes the registered icon `name` the icon of every window of the program
// (title bars of the frame, its children and dialogs, the task bar).
bool SetProgramIcon(std::string_view name);

}  // namespace tavlin::platform
