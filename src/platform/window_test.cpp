/*
 * Tests the window layer through a recording window class. RecordingProc logs every message except
 * painting, cursor, focus and enable traffic into g_seen, lets the per-test g_extra hook answer
 * with a nonzero result, and otherwise falls through to DefWindowProc. Before each test the
 * fixture registers "testWindow". After each test it destroys the top-level windows Make produced
 * and drains the posted queue. Most tests clear g_seen after creating their windows, so they
 * compare only the messages caused by the step under test.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <string>
#include <vector>

#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/platform_test_support.h"
#include "platform/test_hooks.h"
#include "platform/window_system.h"

namespace tavlin::platform {
namespace {

// The toolkit ends with the test program, before the exit handlers run.
struct Seen {
  // One call of RecordingProc, kept in g_seen in the order of arrival.
  WindowHandle window;
  unsigned message;
  WParam wparam;
  LParam lparam;
};

std::vector<Seen> g_seen;
// What the recording procedure does besides recording (per test).
LResult (*g_extra)(WindowHandle, unsigned, WParam, LParam) = nullptr;

// Messages left out of the record, so the sequences compared below hold only the others.
bool Interesting(unsigned m) {
  return m != kWmPaint && m != kWmEraseBkgnd && m != kWmSetCursor && m != kWmSetFocus &&
         m != kWmKillFocus && m != kWmEnable;
}

// A nonzero answer from g_extra is returned as the result, and zero falls through to
// DefWindowProc. So a hook cannot answer zero for a message it handled.
LResult RecordingProc(WindowHandle w, unsigned m, WParam wp, LParam lp) {
  if (Interesting(m)) g_seen.push_back({w, m, wp, lp});
  if (g_extra) {
    const LResult r = g_extra(w, m, wp, lp);
    if (r != 0) return r;
  }
  return DefWindowProc(w, m, wp, lp);
}

std::vector<unsigned> MessagesOf(WindowHandle w) {
  std::vector<unsigned> out;
  for (const Seen& s : g_seen) {
    if (s.window == w) out.push_back(s.message);
  }
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  // Runs before every test. A registration already present is refused as a duplicate, and the
  // result is ignored. Ten extra bytes back the window-word test, and background kColorWindow + 1
  // makes windows erase in kColorWindow.
  void SetUp() override {
    g_seen.clear();
    g_extra = nullptr;
    WindowClass c;
    c.name = "testWindow";
    c.procedure = RecordingProc;
    c.extra_bytes = 10;
    c.background = kColorWindow + 1;
    c.style = kCsDblClks;
    RegisterWindowClass(c);
  }
  // Only windows still alive are destroyed, and the posted queue is drained so nothing queued
  // reaches the next test.
  void TearDown() override {
    for (WindowHandle w : made_) {
      if (IsWindow(w)) DestroyWindow(w);
    }
    g_extra = nullptr;
    RunPostedMessages();
  }
  WindowHandle Make(WindowHandle parent = nullptr, unsigned style = kWsVisible, LParam param = 0,
                    int width = 300, int height = 200) {
    WindowHandle w =
        CreateWindow("testWindow", "Test", style | (parent ? static_cast<unsigned>(kWsChild) : 0u),
                     10, 10, width, height, parent, 0, param);
    // Only top-level windows are kept, since destroying a parent also destroys its children.
    if (!parent) made_.push_back(w);
    return w;
  }
  std::vector<WindowHandle> made_;
};

// kWmCreate comes first with the creation parameter as lparam, then kWmSize with the client width
// and height packed into lparam.
TEST_F(WindowTest, CreateSendsCreateWithParameterThenSize) {
  WindowHandle w = Make(nullptr, 0, 4711, 320, 240);
  ASSERT_TRUE(IsWindow(w));
  ASSERT_GE(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].message, kWmCreate);
  EXPECT_EQ(g_seen[0].lparam, 4711);
  EXPECT_EQ(g_seen[1].message, kWmSize);
  const Rect client = GetClientRect(w);
  EXPECT_EQ(PointFromLParam(g_seen[1].lparam), (Point{client.width(), client.height()}));
  EXPECT_GT(client.width(), 0);
}

TEST_F(WindowTest, CreateRefusedGivesNoWindow) {
  // Answering -1 to kWmCreate refuses the window: no handle comes back, yet kWmDestroy is still
  // the last message seen.
  g_extra = [](WindowHandle, unsigned m, WParam, LParam) -> LResult {
    return m == kWmCreate ? -1 : 0;
  };
  WindowHandle w = Make();
  EXPECT_EQ(w, nullptr);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.back().message, kWmDestroy);
}

// The send is delivered at once while the three posts wait. RunPostedMessages returns 3 and
// delivers them in posting order across both windows.
TEST_F(WindowTest, SendIsImmediatePostIsQueuedInOrder) {
  WindowHandle a = Make();
  WindowHandle b = Make();
  g_seen.clear();
  PostMessage(a, 1001, 1, 0);
  PostMessage(b, 1002, 2, 0);
  PostMessage(a, 1003, 3, 0);
  SendMessage(b, 1004, 4, 0);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, 1004u);
  EXPECT_EQ(RunPostedMessages(), 3);
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[1].message, 1001u);
  EXPECT_EQ(g_seen[1].window, a);
  EXPECT_EQ(g_seen[2].message, 1002u);
  EXPECT_EQ(g_seen[3].message, 1003u);
}

TEST_F(WindowTest, MessagesPostedWhileHandlingComeAfterThoseAlreadyQueued) {
  WindowHandle w = Make();
  g_extra = [](WindowHandle win, unsigned m, WParam, LParam) -> LResult {
    // 1100 is posted while 1001 is handled, so it goes behind 1002, which was already queued.
    if (m == 1001) PostMessage(win, 1100, 0, 0);
    return 0;
  };
  g_seen.clear();
  PostMessage(w, 1001, 0, 0);
  PostMessage(w, 1002, 0, 0);
  RunPostedMessages();
  EXPECT_EQ(MessagesOf(w), (std::vector<unsigned>{1001, 1002, 1100}));
}

TEST_F(WindowTest, PostedMessageToDestroyedWindowIsDropped) {
  WindowHandle w = Make();
  WindowHandle other = Make();
  PostMessage(w, 1001, 0, 0);
  PostMessage(other, 1002, 0, 0);
  // Destroying w drops its queued 1001, and a post to the dead handle fails, so only other's 1002
  // is delivered.
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessage(w, 1003, 0, 0));
  g_seen.clear();
  RunPostedMessages();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].window, other);
}

TEST_F(WindowTest, RunPostedMessagesStopsASelfRepostingMessage) {
  WindowHandle w = Make();
  g_extra = [](WindowHandle win, unsigned m, WParam, LParam) -> LResult {
    if (m == 1001) PostMessage(win, 1001, 0, 0);
    return 0;
  };
  PostMessage(w, 1001, 0, 0);
  // A message that posts itself again keeps the queue from emptying; with 50 passed,
  // RunPostedMessages gives -1 rather than running on. The hook is then removed and the queue
  // drained.
  EXPECT_EQ(RunPostedMessages(50), -1);
  g_extra = nullptr;
  RunPostedMessages();
}

TEST_F(WindowTest, QuitEndsTheLoopAfterEarlierMessages) {
  WindowHandle w = Make();
  g_seen.clear();
  PostMessage(w, 1001, 0, 0);
  // The quit ends RunMessageLoop with code 7 after 1001, leaving 1002 queued for the next drain.
  PostQuitMessage(7);
  PostMessage(w, 1002, 0, 0);
  EXPECT_EQ(RunMessageLoop(nullptr), 7);
  EXPECT_EQ(MessagesOf(w), std::vector<unsigned>{1001});
  RunPostedMessages();
  EXPECT_EQ(MessagesOf(w), (std::vector<unsigned>{1001, 1002}));
}

TEST_F(WindowTest, PumpingDeliversWhatIsWaitingAndTimersTick) {
  WindowHandle w = Make();
  g_seen.clear();
  PostMessage(w, 1001, 0, 0);
  EXPECT_TRUE(PumpWaitingMessages());
  EXPECT_EQ(MessagesOf(w), std::vector<unsigned>{1001});
  static int ticks;
  ticks = 0;
  g_extra = [](WindowHandle win, unsigned m, WParam wp, LParam) -> LResult {
    // The third tick of timer 5 kills it and quits with 3. The later KillTimer fails because the
    // timer is already gone.
    if (m == kWmTimer && wp == 5 && ++ticks == 3) {
      KillTimer(win, 5);
      PostQuitMessage(3);
    }
    return 0;
  };
  ASSERT_TRUE(SetTimer(w, 5, 1));
  EXPECT_EQ(RunMessageLoop(nullptr), 3);
  EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(WindowTest, WindowWordsHoldPointersWithinTheExtraBytes) {
  WindowHandle w = Make();
  int state = 0;
  EXPECT_EQ(SetWindowWord(w, 0, 1001), 0);
  SetWindowWord(w, 6, reinterpret_cast<std::intptr_t>(&state));
  EXPECT_EQ(GetWindowWord(w, 0), 1001);
  EXPECT_EQ(GetWindowPointer<int>(w, 6), &state);
  // SetWindowWord returns the word it replaces: 0 at first, then 5 when offset 8 is set again.
  EXPECT_EQ(SetWindowWord(w, 8, 5), 0);
  EXPECT_EQ(SetWindowWord(w, 8, 6), 5);
  // Outside the ten extra bytes, or between words: nothing is kept.
  EXPECT_EQ(SetWindowWord(w, 10, 9), 0);
  EXPECT_EQ(GetWindowWord(w, 10), 0);
  EXPECT_EQ(GetWindowWord(w, 3), 0);
  EXPECT_EQ(GetWindowWord(w, -2), 0);
}

// kWmDestroy reaches the parent first, then the child, then the grandchild, and none of them stays
// a window.
TEST_F(WindowTest, DestroyTellsTheParentFirstThenTheChildren) {
  WindowHandle parent = Make();
  WindowHandle child = Make(parent);
  WindowHandle grandchild = Make(child);
  ASSERT_TRUE(grandchild);
  EXPECT_EQ(GetParent(grandchild), child);
  EXPECT_EQ(GetWindow(parent, kGwChild), child);
  g_seen.clear();
  DestroyWindow(parent);
  std::vector<WindowHandle> order;
  for (const Seen& s : g_seen) {
    if (s.message == kWmDestroy) order.push_back(s.window);
  }
  EXPECT_EQ(order, (std::vector<WindowHandle>{parent, child, grandchild}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(WindowTest, AWindowMayDestroyItselfInsideItsProcedure) {
  WindowHandle w = Make();
  g_extra = [](WindowHandle win, unsigned m, WParam, LParam) -> LResult {
    // The window destroys itself while handling kWmCommand. The send returns normally, and the
    // handle is dead afterwards.
    if (m == kWmCommand) {
      DestroyWindow(win);
      SetWindowWord(win, 0, 1);  // the handle is dead; this must be harmless
      return 1;
    }
    return 0;
  };
  SendMessage(w, kWmCommand, 9, 0);
  EXPECT_FALSE(IsWindow(w));
  RunPostedMessages();
}

TEST_F(WindowTest, DoubleClickArrivesAsASecondButtonDown) {
  WindowHandle w = Make();
  RunPostedMessages();
  g_seen.clear();
  // The double click comes in as a second kWmLButtonDown at its own point, with the left button in
  // the key state.
  SendMouse(w, MouseAction::kPress, {20, 30});
  SendMouse(w, MouseAction::kRelease, {20, 30});
  SendMouse(w, MouseAction::kDoubleClick, {21, 31});
  SendMouse(w, MouseAction::kRelease, {21, 31});
  std::vector<unsigned> buttons;
  for (const Seen& s : g_seen) {
    if (s.message == kWmLButtonDown || s.message == kWmLButtonUp) buttons.push_back(s.message);
  }
  EXPECT_EQ(buttons,
            (std::vector<unsigned>{kWmLButtonDown, kWmLButtonUp, kWmLButtonDown, kWmLButtonUp}));
  const auto last_down = std::find_if(g_seen.rbegin(), g_seen.rend(),
                                      [](const Seen& s) { return s.message == kWmLButtonDown; });
  EXPECT_EQ(PointFromLParam(last_down->lparam), (Point{21, 31}));
  EXPECT_TRUE(last_down->wparam & kMkLButton);
}

TEST_F(WindowTest, MouseMessagesCarryKeyStateAndSignedPoints) {
  WindowHandle w = Make();
  SetCapture(w);
  g_seen.clear();
  // With the capture held, a point left of the client area still reaches the window, and its
  // negative x survives the lparam packing. The key state carries both the left button and
  // Control.
  SendMouse(w, MouseAction::kMove, {-5, 40}, kMkControl, true);
  ReleaseCapture();
  ASSERT_FALSE(g_seen.empty());
  const Seen& move = g_seen.back();
  EXPECT_EQ(move.message, kWmMouseMove);
  EXPECT_EQ(PointFromLParam(move.lparam), (Point{-5, 40}));
  EXPECT_EQ(move.wparam & (kMkLButton | kMkControl), kMkLButton | kMkControl);
}

TEST_F(WindowTest, KeysReachACustomWindowAsKeyDownAndChar) {
  WindowHandle w = Make();
  g_seen.clear();
  // 'A' gives kWmKeyDown 'A' then kWmChar 'a'; the arrow key gives kWmKeyDown alone.
  PressKey(w, 'A');
  PressKey(w, kVkDown);
  std::vector<std::pair<unsigned, WParam>> keys;
  for (const Seen& s : g_seen) {
    if (s.message == kWmKeyDown || s.message == kWmChar) keys.push_back({s.message, s.wparam});
  }
  const std::vector<std::pair<unsigned, WParam>> want = {
      {kWmKeyDown, 'A'}, {kWmChar, 'a'}, {kWmKeyDown, kVkDown}};
  EXPECT_EQ(keys, want);
}

TEST_F(WindowTest, CaptureIsReleasedWhenTheWindowGoes) {
  WindowHandle w = Make();
  // SetCapture returns the previous capture, none here. Destroying the window releases it.
  EXPECT_EQ(SetCapture(w), nullptr);
  EXPECT_EQ(GetCapture(), w);
  DestroyWindow(w);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, CursorsAndTheHourglass) {
  ASSERT_NE(LoadCursor(2000), nullptr);
  ASSERT_NE(LoadCursor(2001), nullptr);
  EXPECT_EQ(LoadCursor(1234), nullptr);
  CursorHandle arrow = SetCursor(LoadCursor(kIdcArrow));
  {
    // The hourglass shows for the scope, and the arrow comes back at its end even though another
    // cursor was set inside.
    ScopedHourglass wait;
    EXPECT_EQ(CursorId(GetCursor()), kIdcWait);
    SetCursor(LoadCursor(2001));
  }
  EXPECT_EQ(CursorId(GetCursor()), kIdcArrow);
  SetCursor(arrow);
  // Hiding more often than showing never leaves the pointer hidden.
  EXPECT_EQ(ShowCursor(false), 0);
  EXPECT_EQ(ShowCursor(true), 1);
  EXPECT_EQ(ShowCursor(false), 0);
  EXPECT_EQ(ShowCursor(false), 0);
}

TEST_F(WindowTest, PaintingErasesWithTheClassBackgroundAndDrawsWhatTheProcedurePaints) {
  g_extra = [](WindowHandle win, unsigned m, WParam, LParam) -> LResult {
    if (m != kWmPaint) return 0;
    PaintInfo info;
    DeviceContext* dc = BeginPaint(win, &info);
    Brush* red = CreateSolidBrush(Rgb(255, 0, 0));
    dc->FillRect({10, 10, 20, 20}, red);
    DeleteObject(red);
    EndPaint(win, &info);
    return 1;
  };
  WindowHandle w = Make(nullptr, kWsVisible, 0, 200, 120);
  InvalidateRect(w, nullptr, true);
  UpdateWindow(w);
  const Image image = RenderWindow(w);
  ASSERT_FALSE(image.IsNull());
  EXPECT_EQ(image.Pixel(10, 10), Rgb(255, 0, 0));
  EXPECT_EQ(image.Pixel(19, 19), Rgb(255, 0, 0));
  // Rectangle {10, 10, 20, 20} covers 10 to 19, so (20, 20) shows the erase colour from the class
  // background kColorWindow + 1.
  EXPECT_EQ(image.Pixel(20, 20), GetSysColor(kColorWindow));
  EXPECT_EQ(image.Pixel(50, 50), GetSysColor(kColorWindow));
}

TEST_F(WindowTest, ScrollWindowMovesThePictureAndInvalidatesTheUncoveredBand) {
  WindowHandle w = Make(nullptr, kWsVisible, 0, 200, 120);
  RunPostedMessages();
  DeviceContext* dc = GetDC(w);
  Brush* blue = CreateSolidBrush(Rgb(0, 0, 255));
  dc->FillRect({40, 40, 50, 50}, blue);
  DeleteObject(blue);
  ReleaseDC(w, dc);
  ValidateRect(w, nullptr);
  const Rect area{30, 0, 200, 120};
  // Scrolling 10 to the left inside x 30 to 200 uncovers the band 190 to 200, which becomes the
  // update rectangle. The square at 40 to 49 moves to 30 to 39.
  ScrollWindow(w, -10, 0, &area, nullptr);
  Rect update;
  ASSERT_TRUE(GetUpdateRect(w, &update));
  EXPECT_EQ(update, (Rect{190, 0, 200, 120}));
  // Pixels left of the scrolled area stay; the square moved 10 to the left.
  ValidateRect(w, nullptr);
  const Image image = RenderWindow(w);
  EXPECT_EQ(image.Pixel(30, 40), Rgb(0, 0, 255));
  EXPECT_EQ(image.Pixel(39, 49), Rgb(0, 0, 255));
  EXPECT_NE(image.Pixel(40, 45), Rgb(0, 0, 255));
}

TEST_F(WindowTest, WindowScrollBarsDoNotMoveByThemselves) {
  WindowHandle w = Make(nullptr, kWsVisible | kWsVScroll | kWsHScroll);
  SetScrollRange(w, kSbVert, 1, 200, false);
  // SetScrollPos returns the previous position and clamps to the range, so 500 becomes 200.
  EXPECT_EQ(SetScrollPos(w, kSbVert, 5), 1);
  EXPECT_EQ(GetScrollPos(w, kSbVert), 5);
  EXPECT_EQ(SetScrollPos(w, kSbVert, 500), 5);
  EXPECT_EQ(GetScrollPos(w, kSbVert), 200);
  int lo = 0;
  int hi = 0;
  GetScrollRange(w, kSbVert, &lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 200);
}

TEST_F(WindowTest, AWindowsOwnScrollBarTellsTheWindowItself) {
  WindowHandle w = CreateWindow("testWindow", "Scrolled", kWsVisible | kWsVScroll | kWsHScroll, 0, 0,
                                300, 200, nullptr, 0);
  made_.push_back(w);
  SetScrollRange(w, kSbVert, 1, 100, false);
  SetScrollPos(w, kSbVert, 1);
  QScrollBar* vertical = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowTitle() != "Scrolled") continue;
    for (QScrollBar* bar : top->findChildren<QScrollBar*>()) {
      if (bar->orientation() == Qt::Vertical) vertical = bar;
    }
  }
  ASSERT_NE(vertical, nullptr);
  g_seen.clear();
  // A page step on the toolkit's bar becomes kWmVScroll with kSbPageDown and lparam 0, sent to the
  // window itself. Neither the layer's position nor the bar's value moves.
  vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0].window, w);
  EXPECT_EQ(g_seen[0].message, kWmVScroll);
  EXPECT_EQ(ScrollCode(g_seen[0].wparam), kSbPageDown);
  EXPECT_EQ(g_seen[0].lparam, 0);
  EXPECT_EQ(GetScrollPos(w, kSbVert), 1);  // the program moves it, nobody else
  EXPECT_EQ(vertical->value(), 1);
  // The client area leaves room for the scroll bars.
  EXPECT_LE(GetClientRect(w).width(), 300 - vertical->width());
}

TEST_F(WindowTest, ScrollBarControlTellsItsParentAndNamesItself) {
  WindowHandle parent = Make();
  WindowHandle bar =
      CreateWindow("SCROLLBAR", "", kWsChild | kWsVisible | kSbsVert, 0, 0, 16, 100, parent, 303);
  ASSERT_TRUE(bar);
  SetScrollRange(bar, kSbCtl, 0, 50, false);
  SetScrollPos(bar, kSbCtl, 10);
  g_seen.clear();
  // The Down key on a scroll-bar control sends kWmVScroll with kSbLineDown to the parent and names
  // the control in lparam. The position stays at 10.
  PressKey(bar, kVkDown);
  std::vector<Seen> scrolls;
  for (const Seen& s : g_seen) {
    if (s.message == kWmVScroll) scrolls.push_back(s);
  }
  ASSERT_GE(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].window, parent);
  EXPECT_EQ(ScrollCode(scrolls[0].wparam), kSbLineDown);
  EXPECT_EQ(ScrollControl(scrolls[0].lparam), bar);
  EXPECT_EQ(GetScrollPos(bar, kSbCtl), 10);
}

TEST_F(WindowTest, AChildWindowMovedDuringADragShowsItsClassBackground) {
  WindowClass feedback;
  feedback.name = "testFeedback";
  feedback.procedure = DefWindowProc;
  feedback.background = kColorActiveCaption + 1;
  feedback.cursor = 0;
  RegisterWindowClass(feedback);
  WindowHandle parent = Make(nullptr, kWsVisible, 0, 200, 100);
  WindowHandle box =
      CreateWindow("testFeedback", "", kWsChild | kWsVisible, 10, 10, 30, 9, parent, 0);
  ASSERT_TRUE(box);
  // After the move the box covers 60 to 89 by 40 to 48 in the parent and shows its class
  // background colour there, while its old place at 10, 10 does not.
  MoveWindow(box, 60, 40, 30, 9, true);
  RunPostedMessages();
  const Image image = RenderWindow(parent);
  EXPECT_EQ(image.Pixel(61, 41), GetSysColor(kColorActiveCaption));
  EXPECT_EQ(image.Pixel(89, 48), GetSysColor(kColorActiveCaption));
  EXPECT_NE(image.Pixel(11, 11), GetSysColor(kColorActiveCaption));
  DestroyWindow(box);
}

TEST_F(WindowTest, TextOfWindowsAndChildrenWalk) {
  WindowHandle w = Make();
  SetWindowText(w, "Plan: ALPHA");
  EXPECT_EQ(GetWindowText(w), "Plan: ALPHA");
  // A length of 4 cuts the text to "Plan".
  EXPECT_EQ(GetWindowText(w, 4), "Plan");
  WindowHandle a = Make(w);
  WindowHandle b = Make(w);
  std::vector<WindowHandle> walked;
  EnumChildWindows(w, [&](WindowHandle c) {
    walked.push_back(c);
    return true;
  });
  EXPECT_EQ(walked, (std::vector<WindowHandle>{a, b}));
  EXPECT_EQ(GetWindow(a, kGwHwndNext), b);
  EXPECT_EQ(GetWindow(b, kGwHwndNext), nullptr);
  // EnumChildWindows returns false when the callback stops the walk.
  EXPECT_FALSE(EnumChildWindows(w, [](WindowHandle) { return false; }));
}

TEST_F(WindowTest, ClassRegistrationRefusesDuplicatesAndPredefinedNames) {
  WindowClass c;
  c.name = "testWindow";
  c.procedure = RecordingProc;
  // A duplicate name, a predefined class name and a missing procedure are each refused, and
  // creating an unknown class gives no window.
  EXPECT_FALSE(RegisterWindowClass(c));
  c.name = "EDIT";
  EXPECT_FALSE(RegisterWindowClass(c));
  c.name = "noProc";
  c.procedure = nullptr;
  EXPECT_FALSE(RegisterWindowClass(c));
  EXPECT_EQ(CreateWindow("noSuchClass", "", 0, 0, 0, 10, 10, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace tavlin::platform
