// The end-to-end layer under a real X server: the real `tavlin` program on
// its own Xvfb display with a window manager (openbox), driven only through
// the X server's own input (XTEST key presses, pointer moves and clicks), as
// a person at the screen drives it. It watches what the program shows
// through the input trace (TAVLIN_TRACE: windows shown and hidden, menu
// items and where they are, the focus) and reads the data back with
// tavlin-tool. Every wait is for a line of the trace, an X property or a
// process's end; the time limit is only there so that a hang fails.
//
// With TAVLIN_SHOTS=DIR set, a picture of the screen is saved in DIR for
// each menu and dialog the suite opens.
#include <gtest/gtest.h>

#include "app/e2e_trace_test_support.h"

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using namespace tavlin::e2e;

// --- the X server and the person at it --------------------------------------------------

class Screen {
 public:
  ~Screen() {
    if (display_) XCloseDisplay(display_);
  }

  // Starts Xvfb on a free display and openbox on it; true once the window
  // manager has announced itself on the root window.
  bool Start() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    if (!xvfb_.Start({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0",
                      "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                     {}, pipe_fds[1])) {
      return false;
    }
    ::close(pipe_fds[1]);
    // Xvfb writes the display number it took once it accepts clients.
    std::string number;
    char c;
    while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe_fds[0]);
    if (number.empty()) return false;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return false;
    // A window that went between two requests is no error of the suite.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) return false;
    const Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, PropertyChangeMask);
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    if (!wm_.Start({"openbox", "--sm-disable"}, {"DISPLAY=" + name_})) return false;
    const Deadline deadline = Later();
    while (!HasProperty(root, check)) {
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      if (XPending(display_) == 0 && ::poll(&p, 1, MillisecondsUntil(deadline)) <= 0) {
        return false;
      }
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
      }
    }
    return true;
  }

  const std::string& name() const { return name_; }

  // Waits until the window manager has given the keyboard to the window
  // whose title begins with `title`: keys sent before that go to the
  // window that had it. Qt takes a modal dialog as active at once; X
  // input reaches it only once openbox has focused it.
  bool WaitActive(const std::string& title) {
    const Window root = DefaultRootWindow(display_);
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    const Deadline deadline = Later();
    for (;;) {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(display_, &focus, &revert);
      const std::string now = TitleOf(ActiveWindow(root, active));
      if (StartsWith(now, title) && focus == ActiveWindow(root, active)) return true;
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      if (MillisecondsUntil(deadline) == 0 ||
          (XPending(display_) == 0 && ::poll(&p, 1, MillisecondsUntil(deadline)) <= 0)) {
        ADD_FAILURE() << "The window manager never focused \"" << title << "\" (active: \"" << now
                      << "\")";
        return false;
      }
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
      }
    }
  }

  // Presses a key with modifiers, as xdotool names them: "ctrl+shift+z",
  // "alt+f", "Return", "Escape", "Tab", "Down", "n".
  void Key(const std::string& combo) {
    std::vector<KeyCode> held;
    const std::vector<std::string> parts = Split(combo, '+');
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const std::string& m = parts[i];
      const KeySym sym = m == "ctrl" ? XK_Control_L : m == "alt" ? XK_Alt_L : XK_Shift_L;
      held.push_back(XKeysymToKeycode(display_, sym));
    }
    std::string name = parts.back();
    if (name.size() == 1) name[0] = static_cast<char>(std::tolower(name[0]));
    const KeyCode key = XKeysymToKeycode(display_, XStringToKeysym(name.c_str()));
    EXPECT_NE(key, 0) << combo;
    for (KeyCode k : held) XTestFakeKeyEvent(display_, k, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    for (auto k = held.rbegin(); k != held.rend(); ++k) {
      XTestFakeKeyEvent(display_, *k, False, CurrentTime);
    }
    XSync(display_, False);
  }

  void Click(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

  // Presses the left button at one point, moves in steps, releases at another.
  void Drag(int x1, int y1, int x2, int y2) {
    XTestFakeMotionEvent(display_, -1, x1, y1, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    for (int step = 1; step <= 8; ++step) {
      XTestFakeMotionEvent(display_, -1, x1 + (x2 - x1) * step / 8, y1 + (y2 - y1) * step / 8,
                           CurrentTime);
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

  // What the screen shows now.
  QImage Grab() {
    XSync(display_, False);
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes a;
    XGetWindowAttributes(display_, root, &a);
    XImage* image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return {};
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < a.width; ++x) row[x] = static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u;
    }
    XDestroyImage(image);
    return out;
  }

  // A picture of the whole screen in TAVLIN_SHOTS, when that is set.
  void Shot(const std::string& name) {
    const char* dir = std::getenv("TAVLIN_SHOTS");
    if (dir == nullptr || *dir == '\0') return;
    std::string file = "x " + name;
    for (char& c : file) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    if (!taken_.insert(file).second) return;
    const QImage out = Grab();
    if (out.isNull()) return;
    fs::create_directories(dir);
    out.save(QString::fromStdString(std::string(dir) + "/" + file + ".png"));
  }

 private:
  Window ActiveWindow(Window root, Atom active) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window w = 0;
    if (XGetWindowProperty(display_, root, active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && count == 1) {
      std::memcpy(&w, data, sizeof w);
    }
    if (data) XFree(data);
    return w;
  }

  std::string TitleOf(Window w) {
    if (w == 0) return "";
    const Atom net_name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, w, net_name, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    return title;
  }

  bool HasProperty(Window w, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const int ok = XGetWindowProperty(display_, w, property, 0, 1, False, AnyPropertyType, &type,
                                      &format, &count, &after, &data);
    if (data) XFree(data);
    return ok == Success && type != 0;
  }

  Process xvfb_;
  Process wm_;
  Display* display_ = nullptr;
  std::string name_;
  std::set<std::string> taken_;
};

// --- what the plan window shows ------------------------------------------------------

// A box drawn white inside a black border, as the standard colors draw an
// event and a status field. Its edges are the border's pixels.
struct Drawn {
  int left = 0, top = 0, right = 0, bottom = 0;
};

std::vector<Drawn> BorderedBoxes(const QImage& image, const Box& area) {
  auto white = [&](int x, int y) { return image.pixel(x, y) == 0xffffffffu; };
  auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xffffffu) == 0; };
  const int right = std::min(image.width(), area.x + area.w);
  const int bottom = std::min(image.height(), area.y + area.h);
  std::vector<Drawn> boxes;
  for (int y = std::max(1, area.y + 1); y < bottom; ++y) {
    for (int x = std::max(1, area.x + 1); x < right; ++x) {
      if (!white(x, y) || !black(x - 1, y) || !black(x, y - 1) || !black(x - 1, y - 1)) continue;
      int r = x, b = y;
      while (r < right && white(r, y)) ++r;
      while (b < bottom && white(x, b)) ++b;
      if (r - x < 8 || b - y < 8) continue;  // the hole of a letter
      bool framed = true;
      for (int i = x - 1; i < r && framed; ++i) framed = black(i, y - 1);
      for (int j = y - 1; j < b && framed; ++j) framed = black(x - 1, j);
      if (framed) boxes.push_back({x - 1, y - 1, r, b});
    }
  }
  return boxes;
}

// A plan of nine events for one scale of the plan window, one a column.
struct ScaleCase {
  const char* scale;
  std::function<std::string(int)> start;  // of the event in column K, "YYYY-MM-DD"
  int seconds;                            // each event's length: a part of its column
  bool to_the_window_end;                 // Year: scroll on to 2034
};

// --- the fixture -----------------------------------------------------------------------

class XServer : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeTestDirectories("x_", &base_, &home_, &data_);
    ASSERT_TRUE(screen_.Start()) << "Xvfb and openbox could not be started";
  }

  void TearDown() override {
    program_.End();
    trace_.reset();
    if (!HasFailure()) fs::remove_all(base_);
  }

  // Starts the real program on the display; the first attach opens the
  // dialog `first` (Open, or Welcome when there is nothing to open), which
  // has the keys when this returns.
  void StartProgram(const std::string& first = "Open") {
    trace_ = std::make_unique<Trace>(base_ + "/trace");
    const std::size_t mark = trace_->Mark();
    ASSERT_TRUE(program_.Start({TAVLIN_PROGRAM_PATH},
                               {"DISPLAY=" + screen_.name(), "QT_QPA_PLATFORM", "TAVLIN_NOW",
                                "TAVLIN_HOME=" + home_, "TAVLIN_DATA=" + data_,
                                "TAVLIN_TRACE=" + base_ + "/trace", "WAYLAND_DISPLAY",
                                std::string("LSAN_OPTIONS=suppressions=") + TAVLIN_LSAN_SUPPRESSIONS}));
    ASSERT_NE(trace_->Wait(mark, Focused(first), "the " + first + " dialog with the focus"), nullptr);
    ASSERT_TRUE(Ready(first));
    // The menu bar's items are known.
    WaitMenuBar(mark);
  }

  // Waits until the window whose title begins with `title` takes the keys:
  // the window manager has focused it, and the program has seen it become
  // active (a press before that may be taken for the activation).
  bool Ready(const std::string& title) {
    if (!screen_.WaitActive(title)) return false;
    // Active, and a widget in it has the focus: a key sent before that
    // may miss a dialog's mnemonics.
    return trace_->Wait(0, [this, title](const Trace::Line&) {
      std::string active;
      bool focused = false;
      for (const Trace::Line& l : trace_->lines()) {
        if (l.size() >= 2 && l[0] == "activated") {
          active = l[1];
          focused = false;
        }
        if (l.size() >= 2 && l[0] == "deactivated" && l[1] == active) active.clear();
        if (l.size() >= 2 && l[0] == "focus" && StartsWith(l[1], active)) focused = true;
      }
      // The frame may have no widget with the focus when no child is open.
      return !active.empty() && StartsWith(active, title) &&
             (focused || StartsWith(title, "TAVLIN"));
    }, "\"" + title + "\" active with the focus") != nullptr;
  }

  void WaitMenuBar(std::size_t from) {
    for (const char* popup : {"&File", "&Edit", "&Info", "&Reports", "&Options", "&Window", "&Help"}) {
      const Trace::Line* l = trace_->Wait(
          from, [popup](const Trace::Line& x) { return x.size() >= 6 && x[0] == "menubar" && x[1] == popup; },
          std::string("the menu bar item ") + popup);
      EXPECT_NE(l, nullptr);
    }
  }

  // The files of the data directory, for "nothing changed" (the settings
  // file keeps the frame's place whenever it moves).
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const std::string& dir : {data_}) {
      if (!fs::exists(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "tavlin.LOG" || name == "tavlin.LCK" || name.rfind("~ZT", 0) == 0) continue;
        files[entry.path().string()] = ReadAll(entry.path().string());
      }
    }
    return files;
  }

  // The items of the popup whose "shown QMenu" line is at `at` (they come
  // just before it).
  struct Item {
    std::string text;
    bool enabled;
    Box box;
  };
  std::vector<Item> ItemsOf(std::size_t at, const std::string& popup) {
    std::vector<Item> items;
    const auto& lines = trace_->lines();
    for (std::size_t i = at; i-- > 0;) {
      const Trace::Line& l = lines[i];
      if (l.empty() || l[0] != "item" || l.size() < 8 || l[1] != popup) break;
      items.insert(items.begin(), {l[2], l[3] == "1", BoxOf(l, 4)});
    }
    return items;
  }

  // Opens a popup of the menu bar with Alt and its letter; its items.
  std::vector<Item> OpenMenuByKey(const std::string& popup) {
    const std::size_t mark = trace_->Mark();
    screen_.Key("alt+" + std::string(1, Mnemonic(popup)));
    if (!trace_->Wait(mark, MenuShown(popup), "the menu " + popup)) return {};
    const std::size_t shown = trace_->last();
    ShotOnceDrawn(shown, popup, "menu " + popup);
    return ItemsOf(shown, popup);
  }

  // Where the menu bar's item is now: the last place the trace gave.
  Box BarItem(const std::string& popup) {
    Box box;
    for (const Trace::Line& l : trace_->lines()) {
      if (l.size() >= 6 && l[0] == "menubar" && l[1] == popup) box = BoxOf(l, 2);
    }
    return box;
  }

  std::vector<Item> OpenMenuByMouse(const std::string& popup) {
    const std::size_t mark = trace_->Mark();
    const Box item = BarItem(popup);
    screen_.Click(item.cx(), item.cy());
    if (!trace_->Wait(mark, MenuShown(popup), "the menu " + popup + " under the mouse")) return {};
    return ItemsOf(trace_->last(), popup);
  }

  void CloseMenuByKey(const std::string& popup) {
    const std::size_t mark = trace_->Mark();
    screen_.Key("Escape");
    trace_->Wait(mark, MenuHidden(popup), "the menu " + popup + " closed by Escape");
    // The bar keeps the keys after its menu closed; a second Escape
    // gives them back to the window.
    screen_.Key("Escape");
  }

  // A picture, once the program has drawn the window titled `title`
  // (only when pictures are asked for).
  void ShotOnceDrawn(std::size_t from, const std::string& title, const std::string& name) {
    const char* dir = std::getenv("TAVLIN_SHOTS");
    if (dir == nullptr || *dir == '\0') return;
    trace_->Wait(from, [&](const Trace::Line& l) {
      return l.size() >= 3 && l[0] == "painted" && l[2] == title;
    }, "\"" + title + "\" drawn");
    screen_.Shot(name);
  }

  static char Mnemonic(const std::string& text) {
    const auto amp = text.find('&');
    return amp == std::string::npos ? '\0' : static_cast<char>(std::tolower(text[amp + 1]));
  }

  // The dialog a command opened: walks its Tab ring once round and leaves
  // it with Escape; nothing on disk changes. Returns its title.
  std::string WalkAndCancel(std::size_t mark, const std::string& what,
                            const std::string& back_to = "TAVLIN", int depth = 0) {
    const Trace::Line* shown = trace_->Wait(mark, AnyDialogShown(), "a dialog from " + what);
    if (!shown) return "";
    const std::string title = (*shown)[2];
    const bool box = (*shown)[1] == "QMessageBox";
    const Trace::Line* first = trace_->Wait(mark, Focused(title), "the focus in \"" + title + "\"");
    if (!first || !Ready(title)) return title;
    const Trace::Line start = *first;
    ShotOnceDrawn(mark, title, "dialog " + title);
    // The help and the ledger are texts to read: Tab is theirs. About and
    // a message box with one button: Tab has nowhere to go.
    if (!box && title != "Orvanta Help" && title != "Explain Event" && !StartsWith(title, "About")) {
      WalkRing(title, start, depth, title);
    }
    const std::size_t before = trace_->Mark();
    screen_.Key("Escape");
    trace_->Wait(before, Hidden(title), "\"" + title + "\" closed by Escape");
    Ready(back_to);
    return title;
  }

  // Walks the Tab ring of the window `title` (a dialog, or the frame's
  // active child) once round from the focus line `start`: every stop stays
  // in the window and the ring comes back (`back_to` is the title of the
  // window that has the keys again after a dialog). At depth 0, each button whose
  // label ends in "..." is pressed with Space on the way, and the dialog or
  // question it opens is walked and left by Escape in turn.
  void WalkRing(const std::string& title, const Trace::Line& start, int depth,
                const std::string& back_to) {
    // The same widget: the same window, kind, id, text and place.
    auto same = [](const Trace::Line& a, const Trace::Line& b) { return a == b; };
    std::set<std::string> pressed;
    int stops = 1;
    for (; stops < 60; ++stops) {
      const std::size_t before = trace_->Mark();
      screen_.Key("Tab");
      const Trace::Line* next = trace_->Wait(before, [](const Trace::Line& l) { return l[0] == "focus"; },
                                             "Tab moving in \"" + title + "\"");
      if (!next) return;
      const Trace::Line here = *next;
      EXPECT_TRUE(StartsWith(here[1], title)) << "Tab left \"" << title << "\" for " << here[1];
      if (same(here, start)) break;
      const std::string& label = here[4];
      if (depth == 0 && here[2] == "QPushButton" && label.size() > 3 &&
          label.compare(label.size() - 3, 3, "...") == 0 && pressed.insert(label).second) {
        const std::size_t mark = trace_->Mark();
        screen_.Key("space");
        titles_.insert(WalkAndCancel(mark, title + " " + label, back_to, depth + 1));
      }
    }
    EXPECT_LT(stops, 60) << "The Tab ring of \"" << title << "\" never came round";
    EXPECT_GE(stops, 2) << title;
  }

  // A data directory holding the one plan of `json`, the program started
  // on it and the plan opened; where its client area is (empty on failure).
  Box StartWithPlan(const std::string& json, const std::string& caption) {
    if (Tool("init " + Quote(data_)).code != 0) return {};
    std::ofstream(base_ + "/plan.json") << json;
    const ToolResult imported = Tool("plan import " + Quote(data_) + " " + Quote(base_ + "/plan.json"));
    EXPECT_EQ(imported.code, 0) << imported.out;
    StartProgram();
    if (imported.code != 0 || HasFatalFailure()) return {};
    return OpenOnlyPlan(caption);
  }

  // Opens the only plan of the data directory from the Open dialog that has
  // the keys (Down picks it, Return is OK); where its client area is once
  // it has been drawn.
  Box OpenOnlyPlan(const std::string& caption) {
    const std::size_t mark = trace_->Mark();
    screen_.Key("Down");
    screen_.Key("Return");
    const Trace::Line* child = trace_->Wait(mark, ChildShown(caption), "the plan window");
    if (!child) return {};
    trace_->Wait(mark, Focused("TAVLIN 2.2 - "), "the plan window with the keys");
    Ready("TAVLIN");
    trace_->Wait(mark, ChildPainted(caption), "the plan window drawn");
    Box area = BoxOf(*child, 2);
    for (const Trace::Line& l : trace_->lines()) {
      if (l.size() >= 6 && l[0] == "child" && l[1] == caption) area = BoxOf(l, 2);
    }
    return area;
  }

  static Trace::Match ChildPainted(const std::string& caption) {
    return [caption](const Trace::Line& l) { return l.size() >= 2 && l[0] == "childpainted" && l[1] == caption; };
  }

  // The screen once the child window has been drawn after the program
  // took the input `what` (the trace line "key", "press" or "release"
  // after `mark`): a paint said before the input was taken is an older one.
  QImage PaintedAfter(std::size_t mark, const std::string& input, const std::string& caption,
                      const std::string& what) {
    if (!trace_->Wait(mark, [&](const Trace::Line& l) { return l[0] == input; }, what)) return {};
    if (!trace_->Wait(trace_->last() + 1, ChildPainted(caption), caption + " drawn after " + what)) return {};
    return screen_.Grab();
  }

  // The child window's horizontal scroll bar and its thumb, as last drawn.
  std::pair<Box, Box> HorizontalBar(const std::string& caption) {
    std::pair<Box, Box> bar;
    for (const Trace::Line& l : trace_->lines()) {
      if (l.size() >= 11 && l[0] == "scrollbar" && l[1] == caption && l[2] == "H") {
        bar = {BoxOf(l, 3), BoxOf(l, 7)};
      }
    }
    return bar;
  }

  void ScrollAndCompare(const ScaleCase& c);

  std::set<std::string> titles_;  // of every dialog and question walked
  Screen screen_;
  Process program_;
  std::unique_ptr<Trace> trace_;
  std::string base_, home_, data_;
};

// The menu commands that open no dialog to cancel: they close, end, or
// arrange windows, and are used on their own below or in the offscreen
// suite.
bool OpensNoDialog(const std::string& item) {
  static const std::set<std::string> items = {
      "&Close Ctrl+W", "E&xit Ctrl+Q", "&Tile", "&Cascade", "Arrange &Icons", "Close &All",
      "&Undo Ctrl+Z", "&Redo Ctrl+Shift+Z", "Predecessor &Links", "Driving C&hain", "Days &Off"};
  // The Window menu's list of windows ("&1 Plan: Shed") activates one.
  const bool window_list = item.size() > 1 && item[0] == '&' && std::isdigit(static_cast<unsigned char>(item[1]));
  return window_list || items.count(item) != 0;
}

// Every popup of the menu bar opened by Alt and its letter and closed with
// Escape; every enabled command of each kind of window chosen by its letter
// and, in a second round, by the mouse; each dialog's Tab ring walked and
// the dialog left with Escape with nothing changed on disk.
TEST_F(XServer, EveryMenuCommandByKeyboardAndByMouseOpensItsDialogAndEscapeCancelsIt) {
  StartProgram("Welcome");
  {
    const std::size_t mark = trace_->Mark();
    screen_.Key("Escape");
    ASSERT_NE(trace_->Wait(mark, Hidden("Welcome"), "the Welcome dialog closed by Escape"), nullptr);
    ASSERT_TRUE(Ready("TAVLIN"));
  }
  const std::vector<std::string> popups = {"&File",    "&Edit",   "&Info", "&Reports",
                                           "&Options", "&Window", "&Help"};
  struct Kind {
    const char* radio;  // the New dialog's radio button's letter, "" for the frame alone
    const char* radio_id;
    const char* caption;
  };
  const std::vector<Kind> kinds = {{"", "", ""},
                                   {"a", "313", "Calendar: UNTITLED"},
                                   {"r", "312", "Resource: UNTITLED"},
                                   {"p", "311", "Plan: UNTITLED"}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.caption);
    if (*kind.radio) {
      // File > New by Ctrl+N; the type by its letter; Return is OK.
      std::size_t mark = trace_->Mark();
      screen_.Key("ctrl+n");
      ASSERT_NE(trace_->Wait(mark, Focused("New"), "the New dialog"), nullptr);
      ASSERT_TRUE(Ready("New"));
      screen_.Key(std::string("alt+") + kind.radio);
      // The radio button of the type has the focus (Plan has it already).
      ASSERT_NE(trace_->Wait(0, [this, id = kind.radio_id](const Trace::Line&) {
        std::string last;
        for (const Trace::Line& l : trace_->lines()) {
          if (l.size() >= 4 && l[0] == "focus") last = l[3];
        }
        return last == id;
      }, "the type chosen"), nullptr);
      mark = trace_->Mark();
      screen_.Key("Return");
      ASSERT_NE(trace_->Wait(mark, Focused(std::string("TAVLIN 2.2 - ")), "the new window"), nullptr);
      ASSERT_NE(trace_->Wait(mark, ChildShown(kind.caption), kind.caption), nullptr);
      ASSERT_TRUE(Ready("TAVLIN"));
      screen_.Shot(kind.caption);
    }
    for (const bool by_mouse : {false, true}) {
      for (const std::string& popup : popups) {
        SCOPED_TRACE(popup + (by_mouse ? " by mouse" : " by keys"));
        std::vector<Item> items = by_mouse ? OpenMenuByMouse(popup) : OpenMenuByKey(popup);
        ASSERT_FALSE(items.empty());
        CloseMenuByKey(popup);
        for (const Item& item : items) {
          if (!item.enabled || OpensNoDialog(item.text)) continue;
          SCOPED_TRACE(item.text);
          const auto before = Files();
          const std::size_t mark = trace_->Mark();
          if (by_mouse) {
            const std::vector<Item> now = OpenMenuByMouse(popup);
            const auto it = std::find_if(now.begin(), now.end(),
                                         [&](const Item& i) { return i.text == item.text; });
            ASSERT_NE(it, now.end());
            screen_.Click(it->box.cx(), it->box.cy());
          } else {
            // By its letter; a letter two items of the popup share (Undo and
            // Duplicate) only moves between them, so those go by mouse alone.
            const auto shares = std::count_if(items.begin(), items.end(), [&](const Item& other) {
              return Mnemonic(other.text) == Mnemonic(item.text);
            });
            if (shares > 1) continue;
            OpenMenuByKey(popup);
            screen_.Key(std::string(1, Mnemonic(item.text)));
          }
          titles_.insert(WalkAndCancel(mark, popup + " " + item.text));
          EXPECT_TRUE(Files() == before) << "Escape changed the data";
        }
      }
    }
  }
  // Dialogs of the frame, of each kind and of the toolkit were all met.
  for (const char* title : {"New", "Open", "Open Options", "Delete", "About", "Resource List", "Print Setup",
                            "Calendar", "Scale for Plan", "Event Information", "Orvanta Help",
                            "Import Days Off", "Export to Calendar"}) {
    EXPECT_TRUE(std::any_of(titles_.begin(), titles_.end(),
                            [&](const std::string& t) { return StartsWith(t, title); }))
        << title;
  }
  // Ctrl+Q ends a program with nothing unsaved without a question.
  screen_.Key("ctrl+q");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
}

// A menu walked with the arrow keys: Down moves through the items, Return
// chooses, Escape leaves the menu and then the bar.
TEST_F(XServer, ArrowKeysWalkAMenuAndReturnChoosesTheItem) {
  StartProgram("Welcome");
  std::size_t mark = trace_->Mark();
  screen_.Key("Escape");
  ASSERT_NE(trace_->Wait(mark, Hidden("Welcome"), "the Welcome dialog closed"), nullptr);
  ASSERT_TRUE(Ready("TAVLIN"));
  const std::vector<Item> items = OpenMenuByKey("&Help");
  ASSERT_EQ(items.size(), 2u);
  mark = trace_->Mark();
  screen_.Key("Down");
  ASSERT_NE(trace_->Wait(mark, [](const Trace::Line& l) {
              return l.size() >= 3 && l[0] == "hover" && l[2] == "&About...";
            }, "About under the keys"), nullptr);
  mark = trace_->Mark();
  screen_.Key("Return");
  const Trace::Line* about = trace_->Wait(mark, Shown("About"), "the About dialog");
  ASSERT_NE(about, nullptr);
  const std::string title = (*about)[2];
  ASSERT_TRUE(Ready(title));
  mark = trace_->Mark();
  screen_.Key("Return");
  ASSERT_NE(trace_->Wait(mark, Hidden(title), "About closed by Return"), nullptr);
  ASSERT_TRUE(Ready("TAVLIN"));
  // Right moves from one menu to the next; Escape leaves both.
  OpenMenuByKey("&File");
  mark = trace_->Mark();
  screen_.Key("Right");
  ASSERT_NE(trace_->Wait(mark, MenuShown("&Edit"), "Right to the Edit menu"), nullptr);
  CloseMenuByKey("&Edit");
  screen_.Key("ctrl+q");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
}

// The close question of a changed plan answered by keys: Escape (Cancel)
// keeps the window, N closes it unsaved, Return (Yes) saves; Ctrl+Q asks
// too and ends the program after Y. Plans edited by mouse drags.
TEST_F(XServer, TheCloseQuestionAnsweredByKeysAndAPlanEditedByDrags) {
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  {
    std::ofstream(base_ + "/plan.json") << PlanJson("Shed", "Day");
    const ToolResult imported = Tool("plan import " + Quote(data_) + " " + Quote(base_ + "/plan.json"));
    ASSERT_EQ(imported.code, 0) << imported.out;
  }
  const std::string compute = "plan compute " + Quote(data_) + " Shed";
  const std::string original = Tool(compute).out;
  StartProgram();
  const std::string caption = "Plan: Shed";

  // Opens Shed from the Open dialog that has the keys: Down picks the
  // first plan, Return is OK. Then drags a new event on the grid.
  auto open_and_drag = [&](bool dialog_is_up, int rows_up) {
    std::size_t mark = trace_->Mark();
    if (!dialog_is_up) {
      screen_.Key("ctrl+o");
      ASSERT_NE(trace_->Wait(mark, Focused("Open"), "the Open dialog"), nullptr);
      ASSERT_TRUE(Ready("Open"));
    }
    mark = trace_->Mark();
    screen_.Key("Down");
    screen_.Key("Return");
    const Trace::Line* child = trace_->Wait(mark, ChildShown(caption), "the plan window");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(trace_->Wait(mark, Focused("TAVLIN 2.2 - "), "the plan window with the keys"), nullptr);
    ASSERT_TRUE(Ready("TAVLIN"));
    // The last place the window was reported is where it is now.
    Box area = BoxOf(*child, 2);
    for (const Trace::Line& l : trace_->lines()) {
      if (l.size() >= 6 && l[0] == "child" && l[1] == caption) area = BoxOf(l, 2);
    }
    // Low in the grid, below the two events, three columns long.
    const int y = area.y + area.h * 3 / 4 - rows_up * 25;
    // A window manager's grab may hold the pointer's events back while
    // keys go on: the next key waits until the program has the release.
    const std::size_t before = trace_->Mark();
    screen_.Drag(area.x + area.w / 3, y, area.x + area.w / 3 + 180, y);
    ASSERT_NE(trace_->Wait(before, [](const Trace::Line& l) { return l[0] == "release"; },
                           "the end of the drag"),
              nullptr);
    static int round = 0;
    screen_.Shot("plan dragged " + std::to_string(++round));
  };

  // Ctrl+W on the changed plan asks; Escape is Cancel and keeps it.
  auto ask = [&](const std::string& key) -> bool {
    const std::size_t mark = trace_->Mark();
    screen_.Key("ctrl+w");
    const Trace::Line* box = trace_->Wait(mark, [](const Trace::Line& l) {
      return l.size() >= 8 && l[0] == "shown" && l[1] == "QMessageBox";
    }, "the close question");
    if (!box) return false;
    EXPECT_NE((*box)[7].find("has been modified"), std::string::npos) << (*box)[7];
    const std::string title = (*box)[2];
    if (!Ready(title)) return false;
    screen_.Shot("close question");
    const std::size_t before = trace_->Mark();
    screen_.Key(key);
    return trace_->Wait(before, Hidden(title), "the question answered by " + key) != nullptr &&
           Ready("TAVLIN");
  };

  open_and_drag(true, 0);
  ASSERT_TRUE(ask("Escape"));
  // Still open and still changed: the question comes again; N drops the change.
  std::size_t mark = trace_->Mark();
  ASSERT_TRUE(ask("n"));
  ASSERT_NE(trace_->Wait(mark, ChildHidden(caption), "the plan window closed unsaved"), nullptr);
  EXPECT_EQ(Tool(compute).out, original);

  open_and_drag(false, 0);
  mark = trace_->Mark();
  ASSERT_TRUE(ask("Return"));
  ASSERT_NE(trace_->Wait(mark, ChildHidden(caption), "the plan window saved and closed"), nullptr);
  const ToolResult saved = Tool(compute);
  EXPECT_EQ(saved.code, 0) << saved.out;
  EXPECT_NE(saved.out, original);
  EXPECT_EQ(std::count(saved.out.begin(), saved.out.end(), '\n'),
            std::count(original.begin(), original.end(), '\n') + 1)
      << "one event more after the drag:\n" << saved.out;

  // Ctrl+Q asks about the changed plan; Escape keeps the program, Y saves
  // and ends it.
  open_and_drag(false, 2);
  mark = trace_->Mark();
  screen_.Key("ctrl+q");
  const Trace::Line* box = trace_->Wait(mark, [](const Trace::Line& l) {
    return l.size() >= 8 && l[0] == "shown" && l[1] == "QMessageBox";
  }, "the question of Ctrl+Q");
  ASSERT_NE(box, nullptr);
  std::string title = (*box)[2];
  ASSERT_TRUE(Ready(title));
  mark = trace_->Mark();
  screen_.Key("Escape");
  ASSERT_NE(trace_->Wait(mark, Hidden(title), "Cancel by Escape"), nullptr);
  ASSERT_TRUE(Ready("TAVLIN"));
  EXPECT_TRUE(program_.running());
  mark = trace_->Mark();
  screen_.Key("ctrl+q");
  box = trace_->Wait(mark, [](const Trace::Line& l) {
    return l.size() >= 8 && l[0] == "shown" && l[1] == "QMessageBox";
  }, "the question of Ctrl+Q again");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Ready((*box)[2]));
  screen_.Key("y");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
  const ToolResult last = Tool(compute);
  EXPECT_EQ(std::count(last.out.begin(), last.out.end(), '\n'),
            std::count(original.begin(), original.end(), '\n') + 2)
      << last.out;
}

// The first start on an empty data directory: Welcome has the keys, and
// Return loads the sample data and opens the sample plan.
TEST_F(XServer, TheFirstStartWelcomesAndReturnLoadsTheSamples) {
  StartProgram("Welcome");
  screen_.Shot("welcome");
  const std::size_t mark = trace_->Mark();
  screen_.Key("Return");
  ASSERT_NE(trace_->Wait(mark, ChildShown("Plan: Shed"), "the sample plan"), nullptr);
  ASSERT_NE(trace_->Wait(mark, ChildPainted("Plan: Shed"), "the sample plan drawn"), nullptr);
  screen_.Shot("the sample plan");
  EXPECT_EQ(Tool("list " + Quote(data_) + " resources").out, "Crane\nFitter\nTime Only\nWelder\n");
  screen_.Key("ctrl+q");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
}

// A plan of nine events, one a column from the view's first column, each
// on its own line and starting where its column starts, scrolled by the
// trough, the arrow keys and the thumb: every view shows each event whose
// column is in view where its column is, and no other. What the program
// shows is compared with the geometry its first view gives (the first two
// events' boxes). In the Year scale the view goes on to 2034, the end of
// the valid time window, and a move that would take its right edge past
// it is refused.
void XServer::ScrollAndCompare(const ScaleCase& c) {
  std::string planned;
  for (int k = 0; k < 9; ++k) {
    planned += std::string(planned.empty() ? "" : ",") + "{\"name\": \"C" + std::to_string(k) +
               "\", \"line\": " + std::to_string(k + 1) + ", \"startTime\": \"" + c.start(k) +
               " 00:00\", \"calcMethod\": \"Duration\", \"duration\": " + std::to_string(c.seconds) +
               ", \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}";
  }
  const std::string caption = "Plan: Columns";
  const Box area = StartWithPlan(std::string("{\"planName\": \"Columns\", \"columnScale\": \"") + c.scale +
                                     "\", \"columnWidth\": 200, \"lineHeight\": 25, \"resolutionCount\": 1,"
                                     " \"resolutionUnit\": \"Hours\", \"events\": [" + planned + "]}",
                                 caption);
  ASSERT_GT(area.w, 0);
  screen_.Shot(std::string(c.scale) + " view opened");

  // The first view starts at column 0: the events are the white boxes (the
  // status fields are sunken, not boxes), one line and one column apart.
  std::vector<Drawn> events = BorderedBoxes(screen_.Grab(), area);
  std::sort(events.begin(), events.end(), [](const Drawn& a, const Drawn& b) { return a.top < b.top; });
  ASSERT_GE(events.size(), 2u) << "the events of columns 0 and 1 in the first view";
  const int line1 = events[0].top, pitch = events[1].top - events[0].top;
  const int origin_x = events[0].left, column = events[1].left - events[0].left;
  ASSERT_GT(pitch, 0);
  ASSERT_GT(column, 0);
  const auto [hbar, first_thumb] = HorizontalBar(caption);
  ASSERT_GT(hbar.w, 0) << "the horizontal bar in the trace";
  const int right = hbar.x + hbar.w;  // the client area's right edge
  const double in_view = double(right - origin_x) / column;
  // Year: the view's right edge must stay before 2035, so a view from
  // column O is allowed while 2026 + O + the columns in view is before it.
  // The other scales stay far from the window's ends: they go as far as
  // the last event's column.
  auto allowed = [&](int origin) {
    return c.to_the_window_end ? 2026 + origin + in_view < 2035.0 : origin <= 8;
  };
  ASSERT_GT(std::abs(in_view - std::round(in_view)), 0.02)
      << "a right edge this close to a column's start leaves the limit to rounding";

  auto check_view = [&](int origin, const std::string& how) {
    SCOPED_TRACE(std::string(c.scale) + " " + how + ": the view from column " + std::to_string(origin));
    std::map<int, int> left_on_line;
    for (const Drawn& b : BorderedBoxes(screen_.Grab(), area)) {
      const int line = (b.top - line1 + pitch / 2) / pitch + 1;
      EXPECT_EQ(b.top, line1 + (line - 1) * pitch) << "a box between two lines";
      left_on_line[line] = b.left;
    }
    for (int k = 0; k < 9; ++k) {
      const int x = origin_x + (k - origin) * column;
      const auto it = left_on_line.find(k + 1);
      if (k >= origin && x + 12 < right) {
        if (it == left_on_line.end()) {
          ADD_FAILURE() << "the event of column " << k << " is not drawn at x " << x;
        } else {
          EXPECT_NEAR(it->second, x, 1) << "the event of column " << k;
        }
      } else if (k < origin || x >= right) {
        EXPECT_TRUE(it == left_on_line.end()) << "the event of column " << k << " drawn out of view";
      }
    }
  };
  // A refused move paints nothing: Left after it shows that the view
  // stayed where it was.
  auto refused_then_left = [&](int* origin, const std::string& how) {
    const std::size_t mark = trace_->Mark();
    screen_.Key("Left");
    PaintedAfter(mark, "key", caption, "Left");
    --*origin;
    check_view(*origin, how + " refused, then Left");
  };
  // The window manager may hold a click back while keys go on: the next
  // key waits until the program has had the release.
  auto released = [&](std::size_t mark) {
    EXPECT_NE(trace_->Wait(mark, [](const Trace::Line& l) { return l[0] == "release"; }, "the release"),
              nullptr);
  };
  auto trough_right = [&]() {
    const auto [bar, thumb] = HorizontalBar(caption);
    const int arrow = bar.h;  // the arrow button at the bar's end is square
    const int x = (thumb.x + thumb.w + bar.x + bar.w - arrow) / 2;
    EXPECT_GT(x, thumb.x + thumb.w) << "no trough right of the thumb";
    const std::size_t mark = trace_->Mark();
    screen_.Click(x, bar.cy());
    released(mark);
  };

  int origin = 0;
  check_view(origin, "opened");

  // The trough right of the thumb pages by the whole columns in view.
  const int page = std::max(1, static_cast<int>(in_view));
  ASSERT_TRUE(allowed(origin + page));
  std::size_t mark = trace_->Mark();
  trough_right();
  PaintedAfter(mark, "press", caption, "a click in the trough");
  origin += page;
  check_view(origin, "the trough");

  // Right moves a column a press, as far as allowed.
  while (allowed(origin + 1)) {
    mark = trace_->Mark();
    screen_.Key("Right");
    PaintedAfter(mark, "key", caption, "Right");
    ++origin;
    check_view(origin, "Right");
  }
  if (c.to_the_window_end) {
    EXPECT_LT(origin_x + (8 - origin) * column + 12, right) << "2034 never came into view";
    screen_.Shot("year view at the end of the valid window");
    screen_.Key("Right");
    refused_then_left(&origin, "Right past the window");
    // The trough pages again only when the whole page stays in the window.
    if (allowed(origin + page)) {
      mark = trace_->Mark();
      trough_right();
      PaintedAfter(mark, "press", caption, "a second click in the trough");
      origin += page;
      check_view(origin, "the trough again");
    } else {
      trough_right();
      refused_then_left(&origin, "the trough past the window");
    }
  }

  // The thumb dragged to the bar's left end goes back to the first column.
  {
    const auto [bar, thumb] = HorizontalBar(caption);
    mark = trace_->Mark();
    screen_.Drag(thumb.cx(), thumb.cy(), bar.x + 1, thumb.cy());
    PaintedAfter(mark, "release", caption, "the thumb dragged left");
    origin = 0;
    check_view(origin, "the thumb at the left end");
  }
  if (c.to_the_window_end) {
    // Dragged to the right end it would show 2035: refused, and the thumb
    // goes back to where the view is.
    const auto [bar, thumb] = HorizontalBar(caption);
    mark = trace_->Mark();
    screen_.Drag(thumb.cx(), thumb.cy(), bar.x + bar.w - 1, thumb.cy());
    released(mark);
    mark = trace_->Mark();
    screen_.Key("Right");
    PaintedAfter(mark, "key", caption, "Right after the thumb");
    ++origin;
    check_view(origin, "the thumb at the right end refused, then Right");
    screen_.Shot("year view after the thumb");
  }
  screen_.Key("ctrl+q");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
}

std::string DatePlusDays(int days) {
  // Days from Monday 2026-03-02, as the Day and Week columns count them.
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 3, day = 2 + days;
  while (day > kMonthDays[month - 1]) day -= kMonthDays[month++ - 1];
  char text[32];
  std::snprintf(text, sizeof text, "2026-%02d-%02d", month, day);
  return text;
}

TEST_F(XServer, AYearPlanScrollsTo2034AndDrawsEveryEventInView) {
  ScrollAndCompare({"Year", [](int k) { return std::to_string(2026 + k) + "-01-01"; }, 150 * 86400, true});
}

TEST_F(XServer, AMonthPlanDrawsEveryEventInViewWhereverItScrolls) {
  ScrollAndCompare({"Month",
                    [](int k) {
                      char text[32];
                      std::snprintf(text, sizeof text, "%04d-%02d-01", 2026 + (k + 2) / 12, (k + 2) % 12 + 1);
                      return std::string(text);
                    },
                    10 * 86400, false});
}

TEST_F(XServer, AWeekPlanDrawsEveryEventInViewWhereverItScrolls) {
  ScrollAndCompare({"Week", [](int k) { return DatePlusDays(7 * k); }, 2 * 86400, false});
}

TEST_F(XServer, ADayPlanDrawsEveryEventInViewWhereverItScrolls) {
  ScrollAndCompare({"Day", [](int k) { return DatePlusDays(k); }, 6 * 3600, false});
}

// Day plan: an event that follows a predecessor dragged sideways stays as
// it is; dragged to another line it stores the new line and the new start
// and still starts when its predecessor ends. A drag in the row under line
// 255 makes nothing.
TEST_F(XServer, AMoveOfAFollowerAndADragUnderLine255) {
  const std::string caption = "Plan: Chain";
  const Box area = StartWithPlan(
      "{\"planName\": \"Chain\", \"columnScale\": \"Day\", \"columnWidth\": 100, \"lineHeight\": 25,"
      " \"resolutionCount\": 1, \"resolutionUnit\": \"Days\", \"events\": ["
      "{\"name\": \"First\", \"line\": 1, \"startTime\": \"2026-03-02 00:00\", \"calcMethod\": \"Duration\","
      " \"duration\": 172800, \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]},"
      "{\"name\": \"Then\", \"line\": 2, \"startTime\": \"2026-03-04 00:00\", \"calcMethod\": \"Duration\","
      " \"duration\": 86400, \"predecessors\": [\"First\"],"
      " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}]}",
      caption);
  ASSERT_GT(area.w, 0);
  std::vector<Drawn> boxes = BorderedBoxes(screen_.Grab(), area);
  std::sort(boxes.begin(), boxes.end(), [](const Drawn& a, const Drawn& b) { return a.top < b.top; });
  ASSERT_GE(boxes.size(), 2u);
  const Drawn then = boxes.back();   // line 2
  const Drawn first = boxes[boxes.size() - 2];
  const int day = (first.right - first.left) / 2;  // First lasts two days
  ASSERT_GT(day, 20);
  const std::string imported = Tool("plan export " + Quote(data_) + " Chain").out;
  // Three days to the right by the box's middle: its time follows First.
  std::size_t mark = trace_->Mark();
  const int y = (then.top + then.bottom) / 2;
  const int x = (then.left + then.right) / 2;
  const int pitch = then.top - first.top;
  screen_.Drag(x, y, x + 3 * day, y);
  ASSERT_NE(trace_->Wait(mark, [](const Trace::Line& l) { return l[0] == "release"; }, "the end of the drag"),
            nullptr);
  // And three days to the right and a line down: a move.
  mark = trace_->Mark();
  screen_.Drag(x, y, x + 3 * day, y + pitch);
  ASSERT_NE(trace_->Wait(mark, [](const Trace::Line& l) { return l[0] == "release"; }, "the end of the move"),
            nullptr);
  PaintedAfter(mark, "release", caption, "the move");
  screen_.Shot("a follower moved");
  mark = trace_->Mark();
  screen_.Key("ctrl+s");
  ASSERT_NE(trace_->Wait(mark, [&](const Trace::Line& l) {
              return l.size() >= 2 && l[0] == "child" && l[1] == caption;
            }, "the caption without its mark of changes"),
            nullptr);
  const std::string exported = Tool("plan export " + Quote(data_) + " Chain").out;
  EXPECT_NE(exported, imported);
  EXPECT_NE(exported.find("\"startTime\": \"2026-03-07 00:00\""), std::string::npos)
      << "the new start stored:\n" << exported;
  const std::string computed = Tool("plan compute " + Quote(data_) + " Chain").out;
  EXPECT_NE(computed.find("Then,3,2026-03-04 00:00:00,2026-03-05 00:00:00"), std::string::npos)
      << "on line 3, still timed after First:\n" << computed;

  // End shows line 255 at the bottom; under it is the row that is no line.
  mark = trace_->Mark();
  screen_.Key("End");
  const QImage bottom = PaintedAfter(mark, "key", caption, "End");
  const auto [hbar, thumb] = HorizontalBar(caption);
  // Line 255's lower grid line is the last black pixel above the bar in
  // an empty column of the grid.
  const int column_x = x + day / 2;
  int last_line = -1;
  for (int yy = hbar.y - 1; yy > area.y && last_line < 0; --yy) {
    if ((bottom.pixel(column_x, yy) & 0xffffffu) == 0) last_line = yy;
  }
  ASSERT_GT(last_line, 0);
  ASSERT_GE(hbar.y - last_line, 4) << "no row under line 255 in this window";
  screen_.Shot("the row under line 255");
  mark = trace_->Mark();
  screen_.Drag(column_x, last_line + 2, column_x + 2 * day, last_line + 2);
  ASSERT_NE(trace_->Wait(mark, [](const Trace::Line& l) { return l[0] == "release"; }, "the end of the drag"),
            nullptr);
  // Nothing changed: Ctrl+W closes without asking.
  mark = trace_->Mark();
  screen_.Key("ctrl+w");
  const Trace::Line* after = trace_->Wait(mark, [&](const Trace::Line& l) {
    return (l.size() >= 2 && l[0] == "childhidden" && l[1] == caption) ||
           (l.size() >= 2 && l[0] == "shown" && l[1] == "QMessageBox");
  }, "the plan window closed or a question");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ((*after)[0], "childhidden") << "the drag under line 255 changed the plan";
  EXPECT_EQ(Tool("plan export " + Quote(data_) + " Chain").out, exported);
  screen_.Key("ctrl+q");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
}

// Return in the Modify picker, at a real screen, with its list open: the
// list takes the key to choose an event, and OK follows; the event dialog
// opens.
TEST_F(XServer, ReturnInThePickersListOpensTheChosenEvent) {
  ASSERT_GT(StartWithPlan(PlanJson("Shed", "Day"), "Plan: Shed").w, 0);
  OpenMenuByKey("&Edit");
  std::size_t mark = trace_->Mark();
  screen_.Key("m");
  ASSERT_NE(trace_->Wait(mark, Shown("Modify"), "the Modify picker"), nullptr);
  ASSERT_TRUE(Ready("Modify"));
  mark = trace_->Mark();
  screen_.Key("alt+Down");
  ASSERT_NE(trace_->Wait(mark, [](const Trace::Line& l) { return l.size() >= 2 && l[0] == "shown"; }, "the list"),
            nullptr);
  screen_.Key("Down");
  mark = trace_->Mark();
  screen_.Key("Return");
  ASSERT_NE(trace_->Wait(mark, Hidden("Modify"), "the picker closed by Return"), nullptr);
  const Trace::Line* event = trace_->Wait(mark, Shown("Event Information"), "the event dialog");
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(Ready((*event)[2]));
  screen_.Shot("event dialog from the picker");
  mark = trace_->Mark();
  screen_.Key("Escape");
  ASSERT_NE(trace_->Wait(mark, Hidden((*event)[2]), "the event dialog cancelled"), nullptr);
  ASSERT_TRUE(Ready("TAVLIN"));
  screen_.Key("ctrl+q");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
}

// The plan window's view options chosen by their letters in the Options
// menu: each is written to the settings file; none changes the plan, so
// Ctrl+Q ends without a question.
TEST_F(XServer, ViewOptionsByKeysAreKeptInTheSettingsFile) {
  std::string json = PlanJson("Shed", "Week");
  const std::string work = "{\"name\": \"Work\", \"line\": 2, \"startTime\": \"2026-03-04 00:00\",";
  ASSERT_NE(json.find(work), std::string::npos);
  json.replace(json.find(work), work.size(), "{\"name\": \"Work\", \"line\": 4, \"predecessors\": [\"Weld\"],");
  ASSERT_GT(StartWithPlan(json, "Plan: Shed").w, 0);
  const std::string compute = Tool("plan compute " + Quote(data_) + " Shed").out;
  for (const char* item : {"Predecessor &Links", "Driving C&hain", "Days &Off"}) {
    SCOPED_TRACE(item);
    const std::vector<Item> items = OpenMenuByKey("&Options");
    ASSERT_TRUE(std::any_of(items.begin(), items.end(),
                            [&](const Item& i) { return i.text == item && i.enabled; }));
    const std::size_t chosen = trace_->Mark();
    screen_.Key(std::string(1, Mnemonic(item)));
    // The menu closes and the plan window has the keys again.
    ASSERT_NE(trace_->Wait(chosen, MenuHidden("&Options"), "the menu closed"), nullptr);
    ASSERT_NE(trace_->Wait(chosen, [](const Trace::Line& l) {
                return l.size() >= 5 && l[0] == "focus" && l[1].find("/ Plan: Shed") != std::string::npos;
              }, "the keys back in the plan window"), nullptr);
  }
  OpenMenuByKey("&Options");
  CloseMenuByKey("&Options");
  screen_.Shot("plan with links chain and days off");
  // The commands chosen are handled before the end that Ctrl+Q asks for.
  screen_.Key("ctrl+q");
  EXPECT_EQ(program_.WaitExit(Later()), 0);
  const std::string settings = ReadAll(home_ + "/tavlin.INI");
  for (const char* key : {"ShowPredecessorLinks=1", "ShowDrivingChain=1", "ShowDaysOff=1"}) {
    EXPECT_NE(settings.find(key), std::string::npos) << key << "\n" << settings;
  }
  EXPECT_EQ(Tool("plan compute " + Quote(data_) + " Shed").out, compute);
}

}  // namespace
