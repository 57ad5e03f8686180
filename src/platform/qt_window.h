// Internal to the window layer: the window object and the toolkit widgets
// behind it. Only the layer's own .cpp files include this header; nothing
// of the toolkit reaches the rest of the program.
#pragma once

#include <QImage>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/geometry.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/window.h"

class QEventLoop;
class QMdiArea;
class QTimer;

namespace tavlin::platform {

enum class WindowKind {
  kCustom,     // a registered class; the layer paints from its picture
  kMdiClient,  // "mdiclient"
  kDialog,
  kStatic,
  kIcon,
  kFrame,
  kGroupBox,
  kPushButton,
  kCheckBox,
  kRadioButton,
  kEdit,
  kListBox,
  kComboBox,
  kScrollBar,
  kIconTitle,  // the title of an iconic MDI child; owned by it
};

struct ClassRecord {
  WindowClass def;
  int windows = 0;
};

struct ScrollInfo {
  int minimum = 0;
  int maximum = 100;
  int position = 0;
};

struct DialogState {
  DialogProc proc = nullptr;
  LParam param = 0;
  int template_id = 0;
  bool modal = false;
  bool ended = false;
  int result = 0;
  QEventLoop* loop = nullptr;
  int driver_rounds = 0;
  bool driver_acted = false;
};

struct ControlState {
  bool from_code = false;        // a change made by the program: list and combo stay quiet
  bool reached_builtin = false;  // a key message came through to the control's own procedure
  int limit = 0;                 // text limit, 0 = none
  bool sorted = false;
  bool manual = false;  // check box or radio button that the program checks
  bool redraw = true;
  bool has_focus = false;
  ControlKind kind = ControlKind::kStatic;
};

struct MdiClientState {
  MenuHandle window_menu = nullptr;
  int first_child_id = 0;
  Window* active = nullptr;
  bool syncing = false;                 // the layer itself is moving the toolkit's activation
  std::vector<Window*> creation_order;  // MDI children, for the Window menu
};

class Window {
 public:
  ~Window();

  std::uint64_t serial = 0;
  WindowKind kind = WindowKind::kCustom;
  std::string class_name;
  ClassRecord* cls = nullptr;
  WindowProc proc = nullptr;
  unsigned style = 0;
  int id = 0;
  Window* parent = nullptr;
  Window* owner = nullptr;
  std::vector<Window*> children;  // first = the top, as GetWindow walks them
  std::vector<Window*> owned;
  std::vector<std::intptr_t> words;
  void* user_data = nullptr;  // SetWindowUserData
  std::string title;  // the text of a custom window or dialog

  QPointer<QWidget> widget;  // the client area
  QPointer<QWidget> outer;   // what is moved and shown
  QPointer<QMdiSubWindow> sub;
  QPointer<QScrollBar> hbar;
  QPointer<QScrollBar> vbar;
  ScrollInfo hscroll;
  ScrollInfo vscroll;

  // The window's picture: the whole client area of a custom window, or a
  // clear layer drawn over a control or dialog by the program.
  QImage surface;
  // The client size the program last asked for (SetClientSize): the size
  // at which the window shows everything, kept by Cascade and Tile.
  QSize usable;
  QRegion update;
  bool erase = false;
  bool began_paint = false;
  Size last_size{-1, -1};

  std::unique_ptr<DialogState> dialog;
  std::unique_ptr<ControlState> control;
  std::unique_ptr<MdiClientState> mdi;
  MenuHandle menu = nullptr;
  Window* icon_title = nullptr;
  std::map<int, QTimer*> timers;

  bool close_box_disabled = false;
  int modal_disabled = 0;  // modal dialogs owned by it (the toolkit blocks its input)
  int calls = 0;
  bool destroying = false;
  bool destroyed = false;
};

// Keeps a window object alive while its procedure runs.
class CallScope {
 public:
  explicit CallScope(Window* w) : w_(w) { ++w_->calls; }
  ~CallScope() {
    if (--w_->calls == 0 && w_->destroyed) delete w_;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Window* w_;
};

// Creating the toolkit on first use (window_system.cpp).
void EnsureWindowSystem();

// The window of a widget (or of the nearest mapped ancestor with `walk`).
Window* WindowOfWidget(const QObject* widget, bool walk = false);
void BindWidget(Window* window, QWidget* widget);
void UnbindWidget(QWidget* widget);

// A fresh window object, registered as live.
Window* NewWindow(WindowKind kind, std::string_view class_name, unsigned style, int id,
                  Window* parent);
// Puts the window into its parent's child list and sends kWmCreate and
// kWmSize; destroys it and answers false when kWmCreate refuses.
bool FinishCreate(Window* window, LParam create_param);
bool IsLive(const Window* window);
// The top-level widget that holds the window.
QWidget* TopWidgetOf(Window* window);
Window* TopLevelOf(Window* window);
Window* FindClassWindowRecord(std::string_view name);
ClassRecord* FindClass(std::string_view name);

// Sends the notification of a control to its parent as kWmCommand.
void NotifyParent(Window* control, unsigned notification);
// Sends kWmPaint when the update region is not empty (and the window shows).
void PaintPending(Window* window);
// Marks the whole client area for painting.
void InvalidateAll(Window* window, bool erase);
// Keeps the picture the size of the client area.
void FitSurface(Window* window);
// Sends kWmSize when the client size changed since the last one sent.
void SendSizeIfChanged(Window* window, unsigned kind);
// The layer's own procedures of the predefined classes.
LResult ControlProc(WindowHandle window, unsigned message, WParam wparam, LParam lparam);
LResult MdiClientProc(WindowHandle window, unsigned message, WParam wparam, LParam lparam);
LResult DialogWindowProc(WindowHandle window, unsigned message, WParam wparam, LParam lparam);

// Widgets (window_widgets.cpp).
QWidget* MakeClientWidget(Window* window, QWidget* parent);
// A top-level window's frame; an owned one stays above its owner.
QWidget* MakeTopLevelFrame(Window* window, QWidget* client, QWidget* owner = nullptr);
QWidget* MakeDialogWidget(Window* window);
// A container holding the client widget and the window's own scroll bars.
QWidget* MakeScrolledContainer(Window* window, QWidget* parent);
void ConnectScrollBar(Window* window, QScrollBar* bar, int kind);
// Drawing the program's picture over a control's own painting.
void WatchControlPainting(Window* window);

// Controls (controls.cpp).
bool ControlKindFromClass(std::string_view class_name, unsigned style, ControlKind* kind);
std::string ControlText(Window* control);
void SetControlText(Window* control, std::string_view text);

// Activates the layouts between a window's client area and its outer
// widget, so that the client has its size at once (window.cpp).
void SettleLayout(Window* window);

// The message queue (message_queue.cpp).
bool QuitSeen();
void PushLoop(QEventLoop* loop);
void PopLoop(QEventLoop* loop);
bool PostLayerMessage(Window* window, unsigned message);
bool QueueIsEmpty();
// The toolkit is ending (its objects go with it).
void ForgetQueueWaker();
std::vector<Window*> LiveTopLevelWindows();

// MDI (mdi.cpp).
QWidget* MakeMdiArea(Window* client, QWidget* parent);
QMdiArea* MdiAreaOf(Window* client);
void MdiChildGone(Window* child);
void MdiChildStateChanged(Window* child);
void RefreshWindowMenu(Window* client);

// Dialogs (dialog.cpp).
void DialogDriverStep(Window* dialog);

// Menus (menu.cpp).
MenuHandle BuildMenuBar(Window* window, std::string_view menu_name);
void DestroyMenuOf(Window* window);
// Replaces the list of MDI children at the end of the Window popup.
void SetMenuWindowList(MenuHandle menu, const std::vector<MenuItemInfo>& items, Window* frame);
// Translates a key pressed in `target` with the current table; true when a
// command was sent (or the key belongs to a disabled command).
bool TranslateAcceleratorKey(Window* target, unsigned virtual_key, unsigned modifiers);

// Device contexts (device_context.cpp). `clip` nullptr: the whole surface.
int ScreenDpi();
DeviceContext* NewSurfaceDC(Window* window, const QRegion* clip);
void DeleteSurfaceDC(DeviceContext* dc);

// The installed common dialogs (common_dialogs.cpp).
class CommonDialogs;
CommonDialogs* CurrentCommonDialogs();

// Input (window_widgets.cpp).
unsigned VirtualKeyOf(int qt_key);
int QtKeyOf(unsigned virtual_key);
unsigned KeyModifiersNow();
void NoteInputModifiers(unsigned modifiers);  // kMkShift | kMkControl
// Dialogs and message boxes have a title and a close button, no minimise
// or maximise button.
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// With TAVLIN_TRACE=FILE, what is shown and focused is traced there
// (input_trace.cpp).
void StartInputTrace();
QImage IconImage(std::string_view name);

// Text: the program's text is one byte a character (Latin-1), so that the
// text limits and record field sizes hold; other characters become '?'.
QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

QRect ToQRect(const Rect& r);
Rect FromQRect(const QRect& r);
QColor ToQColor(ColorRef color);
ColorRef FromQColor(const QColor& color);

// Layer-internal message numbers (never seen by the program).
enum : unsigned { kLayerDriverStep = 0x8001, kLayerDeferredSize = 0x8002 };

}  // namespace tavlin::platform
