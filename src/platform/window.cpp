// Window objects: classes, creation and destruction, procedures and their
// default processing, window words, texts and relations.
#include "platform/window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/qt_window.h"
#include "platform/test_hooks.h"

namespace tavlin::platform {
namespace {

// Process-wide state of the window layer: registered classes by name, the set of handles that
// count as live, the owning window of each bound widget, and the counter that numbers windows in
// creation order. The transparent comparator lets `FindClass` look names up from a string_view
// without building a string.
struct Layer {
  std::map<std::string, std::unique_ptr<ClassRecord>, std::less<>> classes;
  // A handle is valid only while it is in this set; every public call checks membership before
  // touching the object, so a handle already removed by DestroyWindow is never dereferenced.
  std::unordered_set<const Window*> live;
  std::unordered_map<const QObject*, Window*> by_widget;
  // Starts at 1 and only grows, so a larger serial always means a later creation;
  // LiveTopLevelWindows sorts by it.
  std::uint64_t next_serial = 1;
};

// Built on first use, so calls made during static initialisation still find it constructed.
Layer& L() {
  static Layer layer;
  return layer;
}

// The cast to unsigned char keeps bytes above 127 from reaching std::toupper as negative values;
// "Edit" becomes "EDIT".
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Case-insensitive: "listbox" and "ListBox" both match, while registered class names are looked up
// with their exact case.
bool IsPredefinedControlClass(std::string_view name) {
  const std::string u = Upper(name);
  return u == "BUTTON" || u == "EDIT" || u == "STATIC" || u == "LISTBOX" || u == "COMBOBOX" ||
         u == "SCROLLBAR";
}

WindowHandle CreateMdiClientWindow(unsigned style, int x, int y, int width, int height,
                                   Window* parent, int id, LParam param);

}  // namespace

// --- bookkeeping -----------------------------------------------------------

Window::~Window() = default;

// Activates the layouts from the client widget up to the outer widget, so sizes read right after
// creation are the laid-out ones; if outer is not an ancestor the walk goes to the top.
void SettleLayout(Window* w) {
  for (QWidget* x = w->widget; x; x = x->parentWidget()) {
    if (QLayout* layout = x->layout()) layout->activate();
    if (x == w->outer) break;
  }
}

bool IsLive(const Window* window) { return window && L().live.count(window) != 0; }

// With `walk` the search climbs the parents until it finds a bound object, so a click on an inner
// widget resolves to its window; without it only `widget` itself is checked.
Window* WindowOfWidget(const QObject* widget, bool walk) {
  const auto& map = L().by_widget;
  for (const QObject* o = widget; o; o = o->parent()) {
    auto it = map.find(o);
    if (it != map.end()) return it->second;
    if (!walk) break;
  }
  return nullptr;
}

// Binding the same widget again replaces the earlier window.
void BindWidget(Window* window, QWidget* widget) { L().by_widget[widget] = window; }
void UnbindWidget(QWidget* widget) { L().by_widget.erase(widget); }

// The new window is live at once but not yet linked into its parent's or owner's lists;
// FinishCreate does that.
Window* NewWindow(WindowKind kind, std::string_view class_name, unsigned style, int id,
                  Window* parent) {
  EnsureWindowSystem();
  auto* w = new Window;
  w->serial = L().next_serial++;
  w->kind = kind;
  w->class_name = std::string(class_name);
  w->style = style;
  w->id = id;
  w->parent = parent;
  L().live.insert(w);
  return w;
}

ClassRecord* FindClass(std::string_view name) {
  auto it = L().classes.find(name);
  return it == L().classes.end() ? nullptr : it->second.get();
}

// The order matters: link into the parent and owner lists, settle the layout and fit the surface,
// so kWmCreate sees the final size. The procedure may destroy the window during kWmCreate, so
// liveness is checked before and after the first kWmSize, and false means the caller must not use
// `w`.
bool FinishCreate(Window* w, LParam create_param) {
  if (w->parent) w->parent->children.push_back(w);
  if (w->owner) w->owner->owned.push_back(w);
  SettleLayout(w);
  FitSurface(w);
  if (SendMessage(w, kWmCreate, 0, create_param) == -1) {
    DestroyWindow(w);
    return false;
  }
  if (!IsLive(w)) return false;
  SendSizeIfChanged(w, kSizeRestored);
  return IsLive(w);
}

// The toolkit top-level widget behind the top-level window of `w`, used as the toolkit parent of
// an owned frame; nullptr when that window has no outer widget.
QWidget* TopWidgetOf(Window* w) {
  Window* top = TopLevelOf(w);
  if (!top || !top->outer) return nullptr;
  return top->outer->window();
}

// Follows parent links only, so an owned top-level window is its own top.
Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// The parent gets kWmCommand with the control id and notification packed into wparam and the
// control handle in lparam; a control without a parent notifies no one.
void NotifyParent(Window* control, unsigned notification) {
  if (!IsLive(control) || !control->parent) return;
  SendMessage(control->parent, kWmCommand,
              MakeWParam(static_cast<unsigned>(control->id), notification), WindowParam(control));
}

// Sends only on change. Last size 300x200, widget now 300x200: nothing. Widget now 320x200: it
// records 320x200, refits the surface and sends kWmSize with MakeLParam(320, 200).
void SendSizeIfChanged(Window* w, unsigned kind) {
  if (!IsLive(w) || !w->widget) return;
  const QSize s = w->widget->size();
  if (s.width() == w->last_size.width && s.height() == w->last_size.height) return;
  w->last_size = {s.width(), s.height()};
  FitSurface(w);
  SendMessage(w, kWmSize, kind, MakeLParam(s.width(), s.height()));
}

// --- classes -----------------------------------------------------------------

bool RegisterWindowClass(const WindowClass& window_class) {
  // Empty names and null procedures are refused.
  if (window_class.name.empty() || !window_class.procedure) return false;
  if (IsPredefinedControlClass(window_class.name) || Upper(window_class.name) == "MDICLIENT") {
    return false;
  }
  auto& classes = L().classes;
  // The key is case-sensitive, so "Frame" and "frame" can both be registered.
  if (classes.count(window_class.name)) return false;
  auto record = std::make_unique<ClassRecord>();
  record->def = window_class;
  classes.emplace(window_class.name, std::move(record));
  return true;
}

bool IsWindowClassRegistered(std::string_view name) { return FindClass(name) != nullptr; }

// Refused while any window of the class exists; CreateWindow counts windows up and DestroyWindow
// counts them down.
bool UnregisterWindowClass(std::string_view name) {
  auto it = L().classes.find(name);
  if (it == L().classes.end() || it->second->windows > 0) return false;
  L().classes.erase(it);
  return true;
}

// --- creation and destruction ----------------------------------------------

WindowHandle CreateWindow(std::string_view class_name, std::string_view title, unsigned style,
                          int x, int y, int width, int height, WindowHandle parent, int id,
                          LParam create_param) {
  EnsureWindowSystem();
  if (parent && !IsLive(parent)) return nullptr;
  // Predefined controls come first and need a parent; ControlKindFromClass may also refuse the
  // style.
  if (IsPredefinedControlClass(class_name)) {
    ControlKind kind = ControlKind::kStatic;
    if (!parent || !ControlKindFromClass(class_name, style, &kind)) return nullptr;
    return CreateControl(parent, kind, id, title, style, x, y, width, height);
  }
  if (Upper(class_name) == "MDICLIENT") {
    if (!parent) return nullptr;
    return CreateMdiClientWindow(style, x, y, width, height, parent, id, create_param);
  }
  ClassRecord* cls = FindClass(class_name);
  if (!cls) return nullptr;

  // kWsChild without a parent gives a top-level window, and a parent without kWsChild becomes the
  // owner instead (see below).
  const bool child = parent && (style & kWsChild);
  Window* w = NewWindow(WindowKind::kCustom, cls->def.name, style, id, child ? parent : nullptr);
  w->cls = cls;
  ++cls->windows;
  w->proc = cls->def.procedure;
  // Two bytes per word, rounded up: extra_bytes 5 gives (5+1)/2 = 3 words, 4 gives 2, and 0 or a
  // negative value gives none.
  w->words.assign(static_cast<std::size_t>(std::max(0, cls->def.extra_bytes) + 1) / 2, 0);
  w->title = std::string(title);
  if (parent && !child) w->owner = parent;

  const bool scrolled = (style & (kWsHScroll | kWsVScroll)) != 0;
  if (child) {
    QWidget* host = parent->widget;
    // With scroll styles the client sits in a scrolled container whose layout holds it; the
    // container becomes `outer`, so the geometry set below covers the bars too.
    QWidget* holder = scrolled ? MakeScrolledContainer(w, host) : nullptr;
    QWidget* client = MakeClientWidget(w, holder ? holder : host);
    w->widget = client;
    w->outer = holder ? holder : client;
    if (holder) {
      if (auto* grid = holder->layout()) grid->addWidget(client);
    }
    // kCwUseDefault gives a child 100x100 at (0, 0); negative sizes become 0.
    const int cw = width == kCwUseDefault ? 100 : width;
    const int ch = height == kCwUseDefault ? 100 : height;
    w->outer->setGeometry(x == kCwUseDefault ? 0 : x, y == kCwUseDefault ? 0 : y, std::max(0, cw),
                          std::max(0, ch));
    if (style & kWsBorder) w->widget->setProperty("tavlin_border", true);
  } else {
    QWidget* holder = scrolled ? MakeScrolledContainer(w, nullptr) : nullptr;
    QWidget* client = MakeClientWidget(w, holder);
    if (holder) {
      if (auto* grid = holder->layout()) grid->addWidget(client);
    }
    w->widget = client;
    // The owner's frame is used as the toolkit parent only while the owner is live.
    QWidget* owner = w->owner != nullptr && IsLive(w->owner) ? TopWidgetOf(w->owner) : nullptr;
    w->outer = MakeTopLevelFrame(w, holder ? holder : client, owner);
    w->outer->setWindowTitle(ToQt(title));
    if (!cls->def.menu.empty()) w->menu = BuildMenuBar(w, cls->def.menu);
    // Top-level defaults are 800x600 with a floor of 100x80; the frame moves only when both x and
    // y are given.
    const int cw = width == kCwUseDefault ? 800 : width;
    const int ch = height == kCwUseDefault ? 600 : height;
    w->outer->resize(std::max(100, cw), std::max(80, ch));
    if (x != kCwUseDefault && y != kCwUseDefault) w->outer->move(x, y);
  }
  // The whole client area starts invalid with erase, so the first kWmPaint draws the class
  // background.
  InvalidateAll(w, true);
  if (!FinishCreate(w, create_param)) return nullptr;
  // Showing and enabling come after creation, so kWmCreate always runs on a hidden window.
  if (style & kWsVisible) ShowWindow(w, kSwShow);
  if (style & kWsDisabled) EnableWindow(w, false);
  return w;
}

// False for a dead handle and for a window already being destroyed, so a nested call from a
// kWmDestroy handler does nothing.
bool DestroyWindow(WindowHandle w) {
  if (!IsLive(w) || w->destroyed) return false;
  if (w->destroying) return false;
  w->destroying = true;
  CallScope keep(w);

  if (GetCapture() == w) ReleaseCapture();
  // The toolkit's own choice of the next active child is not heard: the
  // layer has made its choice already.
  Window* client = w->sub && IsLive(w->parent) && w->parent->mdi ? w->parent : nullptr;
  if (client) {
    MdiChildGone(w);
    client->mdi->syncing = true;
  }
  if (w->outer) w->outer->hide();
  if (client) client->mdi->syncing = false;

  // Children are still live when kWmDestroy arrives, so the procedure can still reach them.
  SendMessage(w, kWmDestroy, 0, 0);
  // A modal dialog destroyed by its own procedure ends its loop.
  if (w->dialog && w->dialog->loop) w->dialog->loop->exit(0);

  // Copies, because each nested DestroyWindow erases its window from these vectors.
  const std::vector<Window*> kids = w->children;
  for (Window* c : kids) DestroyWindow(c);
  const std::vector<Window*> owned = w->owned;
  for (Window* o : owned) DestroyWindow(o);
  if (w->icon_title) DestroyWindow(w->icon_title);

  for (auto& [id, timer] : w->timers) delete timer;
  w->timers.clear();
  // Unlinks from parent and owner and clears their icon-title pointer, so neither keeps a pointer
  // to this window.
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    if (w->parent->icon_title == w) w->parent->icon_title = nullptr;
  }
  if (w->owner) {
    auto& own = w->owner->owned;
    own.erase(std::remove(own.begin(), own.end(), w), own.end());
    if (w->owner->icon_title == w) w->owner->icon_title = nullptr;
  }
  DestroyMenuOf(w);
  if (w->cls) --w->cls->windows;

  // The widgets go when the toolkit is back in its loop: a window may be
  // destroyed from inside one of its own widget's event handlers.
  std::vector<QWidget*> bound;
  // Collected first and unbound afterwards, since erasing from the map while iterating it would
  // invalidate the loop's iterator.
  for (auto& [obj, win] : L().by_widget) {
    if (win == w) bound.push_back(const_cast<QWidget*>(static_cast<const QWidget*>(obj)));
  }
  for (QWidget* b : bound) UnbindWidget(b);
  if (w->sub) {
    QMdiSubWindow* sub = w->sub;
    if (client && IsLive(client)) client->mdi->syncing = true;
    if (QMdiArea* area = sub->mdiArea()) area->removeSubWindow(sub);
    if (client && IsLive(client)) client->mdi->syncing = false;
    sub->deleteLater();
  } else if (w->outer) {
    w->outer->deleteLater();
  }
  // Removed from the live set last: until here IsLive(w) holds, so the calls made during teardown
  // still act on the window.
  L().live.erase(w);
  w->destroyed = true;
  return true;
}

bool IsWindow(WindowHandle window) { return IsLive(window) && !window->destroyed; }

// The live set has no order; sorting by serial gives creation order. Owned windows count as
// top-level here, having no parent.
std::vector<Window*> LiveTopLevelWindows() {
  std::vector<Window*> out;
  for (const Window* w : L().live) {
    if (!w->parent && !w->destroyed) out.push_back(const_cast<Window*>(w));
  }
  std::sort(out.begin(), out.end(),
            [](const Window* a, const Window* b) { return a->serial < b->serial; });
  return out;
}

// A null procedure is refused and the old one stays installed; the caller gets nullptr.
WindowProc SetWindowProc(WindowHandle w, WindowProc procedure) {
  if (!IsLive(w) || !procedure) return nullptr;
  WindowProc old = w->proc;
  w->proc = procedure;
  return old;
}

WindowProc GetWindowProc(WindowHandle w) { return IsLive(w) ? w->proc : nullptr; }

LResult DefWindowProc(WindowHandle w, unsigned message, WParam wparam, LParam lparam) {
  if (!IsLive(w)) return 0;
  switch (message) {
    case kWmClose:
      DestroyWindow(w);
      return 0;
    case kWmPaint: {
      PaintInfo info;
      BeginPaint(w, &info);
      EndPaint(w, &info);
      return 0;
    }
    // The background field is colour index + 1 and wparam carries the device context: background
    // kColorWindow + 1 = 6 fills with GetSysColor(5) and answers 1; 0 or no context answers 0.
    case kWmEraseBkgnd: {
      if (!w->cls || w->cls->def.background <= 0) return 0;
      auto* dc = reinterpret_cast<DeviceContext*>(wparam);
      if (!dc) return 0;
      Brush* brush = CreateSolidBrush(GetSysColor(w->cls->def.background - 1));
      dc->FillRect(GetClientRect(w), brush);
      DeleteObject(brush);
      return 1;
    }
    // During capture nothing is set. A child asks its parent first, and a nonzero answer wins; the
    // class cursor is set only when wparam names this window itself, so a message passed up from a
    // child does not set the parent's cursor.
    case kWmSetCursor: {
      if (GetCapture()) return 0;
      if (w->parent && (w->style & kWsChild) &&
          SendMessage(w->parent, kWmSetCursor, wparam, lparam) != 0) {
        return 1;
      }
      if (WindowFromWParam(wparam) == w && w->cls && w->cls->def.cursor != 0) {
        SetCursor(LoadCursor(w->cls->def.cursor));
        return 1;
      }
      return 0;
    }
    case kWmQueryEndSession:
      return 1;
    default:
      return 0;
  }
}

// --- words, names, text ------------------------------------------------------

std::intptr_t GetWindowWord(WindowHandle w, int offset) {
  // Offset 4 reads word 2; negative, odd or out-of-range offsets read 0.
  if (!IsLive(w) || offset < 0 || offset % 2 != 0) return 0;
  const auto i = static_cast<std::size_t>(offset / 2);
  return i < w->words.size() ? w->words[i] : 0;
}

// Returns the previous value; an offset that stores nothing also returns 0, which looks the same
// as a previous 0.
std::intptr_t SetWindowWord(WindowHandle w, int offset, std::intptr_t value) {
  if (!IsLive(w) || offset < 0 || offset % 2 != 0) return 0;
  const auto i = static_cast<std::size_t>(offset / 2);
  if (i >= w->words.size()) return 0;
  return std::exchange(w->words[i], value);
}

void* SetWindowUserData(WindowHandle w, void* data) {
  if (!IsLive(w)) return nullptr;
  return std::exchange(w->user_data, data);
}

void* GetWindowUserData(WindowHandle w) { return IsLive(w) ? w->user_data : nullptr; }

std::string GetClassName(WindowHandle w) { return IsLive(w) ? w->class_name : std::string(); }

CursorHandle GetClassCursor(WindowHandle w) {
  if (!IsLive(w) || !w->cls || w->cls->def.cursor == 0) return nullptr;
  return LoadCursor(w->cls->def.cursor);
}

int GetDlgCtrlID(WindowHandle w) { return IsLive(w) ? w->id : 0; }

// Position of the outer widget and its size, as left, top, right, bottom.
Rect GetPlacement(WindowHandle w) {
  if (!IsLive(w) || !w->outer) return {};
  const QPoint p = w->outer->pos();
  const QSize size = w->outer->size();
  return {p.x(), p.y(), p.x() + size.width(), p.y() + size.height()};
}

Rect GetScreenWorkArea(WindowHandle w) {
  EnsureWindowSystem();
  QScreen* screen = nullptr;
  if (IsLive(w) && w->outer) screen = w->outer->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Without any screen a fixed 1024x768 area is returned.
  if (!screen) return {0, 0, 1024, 768};
  return FromQRect(screen->availableGeometry());
}

bool SetToolTip(WindowHandle w, std::string_view text) {
  if (!IsLive(w) || !w->widget) return false;
  w->widget->setToolTip(ToQt(text));
  return true;
}

// Controls keep their text in the control; an MDI child also retitles its sub-window and rebuilds
// the window menu of its parent, the MDI client.
bool SetWindowText(WindowHandle w, std::string_view text) {
  if (!IsLive(w)) return false;
  if (w->control) {
    SetControlText(w, text);
    return true;
  }
  w->title = std::string(text);
  if (w->sub) {
    w->sub->setWindowTitle(ToQt(text));
    if (w->parent) RefreshWindowMenu(w->parent);
  } else if (w->kind == WindowKind::kIconTitle) {
    // follows its child's caption
  } else if (w->outer && w->outer->isWindow()) {
    w->outer->setWindowTitle(ToQt(text));
  }
  return true;
}

std::string GetWindowText(WindowHandle w, std::size_t max_chars) {
  if (!IsLive(w)) return {};
  std::string text = w->control ? ControlText(w) : w->title;
  // An icon title always reports its owner's caption. The limit counts bytes of the string:
  // max_chars 0 gives an empty string.
  if (w->kind == WindowKind::kIconTitle && w->owner) text = w->owner->title;
  if (text.size() > max_chars) text.resize(max_chars);
  return text;
}

// --- relations -----------------------------------------------------------------

WindowHandle GetParent(WindowHandle w) {
  if (!IsLive(w)) return nullptr;
  // A top-level owned window reports its owner.
  return w->parent ? w->parent : w->owner;
}

WindowHandle GetWindow(WindowHandle w, int relation) {
  if (!IsLive(w)) return nullptr;
  switch (relation) {
    case kGwChild:
      return w->children.empty() ? nullptr : w->children.front();
    case kGwOwner:
      return w->owner;
    // Children are kept in creation order, so the next sibling is the one created after `w`; the
    // last child and a top-level window give nullptr.
    case kGwHwndNext: {
      if (!w->parent) return nullptr;
      const auto& sib = w->parent->children;
      auto it = std::find(sib.begin(), sib.end(), w);
      if (it == sib.end() || ++it == sib.end()) return nullptr;
      return *it;
    }
    default:
      return nullptr;
  }
}

bool EnumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit) {
  if (!IsLive(parent)) return true;
  // Copies the list so `visit` may destroy children; dead ones are skipped, and a dead parent
  // counts as a completed walk.
  const std::vector<Window*> kids = parent->children;
  for (Window* c : kids) {
    if (!IsLive(c)) continue;
    if (!visit(c)) return false;
  }
  return true;
}

WindowHandle GetTopLevelWindow(WindowHandle w) { return IsLive(w) ? TopLevelOf(w) : nullptr; }

// --- the MDI client as a window ------------------------------------------------

namespace {

WindowHandle CreateMdiClientWindow(unsigned style, int x, int y, int width, int height,
                                   Window* parent, int id, LParam param) {
  // kWsChild is forced on; the optional ClientCreateStruct in `param` supplies the window menu and
  // the first child id.
  Window* w = NewWindow(WindowKind::kMdiClient, "MDICLIENT", style | kWsChild, id, parent);
  w->proc = MdiClientProc;
  w->mdi = std::make_unique<MdiClientState>();
  if (const auto* create = PointerFromParam<const ClientCreateStruct>(param)) {
    w->mdi->window_menu = create->window_menu;
    w->mdi->first_child_id = create->first_child_id;
  }
  QWidget* area = MakeMdiArea(w, parent->widget);
  w->widget = area;
  w->outer = area;
  // kCwUseDefault sizes fill the parent's client widget; the area is shown directly rather than
  // through ShowWindow.
  area->setGeometry(x == kCwUseDefault ? 0 : x, y == kCwUseDefault ? 0 : y,
                    width == kCwUseDefault ? parent->widget->width() : width,
                    height == kCwUseDefault ? parent->widget->height() : height);
  if (!FinishCreate(w, param)) return nullptr;
  if (style & kWsVisible) area->show();
  return w;
}

}  // namespace

}  // namespace tavlin::platform
