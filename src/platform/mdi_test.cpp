/*
 * Tests the MDI frame, client and children together with menus, the command bitmap and
 * accelerators, using a frame class whose procedure creates the MDI client in kWmCreate and a
 * child class that records its messages and posts an activation note to the frame. Both procedures
 * append to g_events, and each entry also records which child MdiGetActive reported at that
 * moment, so the tests can check message order against activation state. SetUp makes a fresh
 * frame, runs the posted messages and clears the events. TearDown destroys whatever frame is left
 * and runs the posted messages, so leftover notes do not reach the next test.
 */
#include "platform/mdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/test_hooks.h"
#include "platform/window.h"

namespace tavlin::platform {
namespace {

// The message number each child posts to the frame for every kWmMdiActivate it gets; FrameProc
// records it.
constexpr unsigned kActivationNote = 1027;

// One recorded message. active_then lets a test tell whether activation had already moved when the
// message was handled.
struct Event {
  WindowHandle window;
  unsigned message;
  WParam wparam;
  LParam lparam;
  WindowHandle active_then;  // MdiGetActive when the message arrived
};

// Filled in arrival order by FrameProc and ChildProc; cleared by SetUp and by tests just before
// the step they check.
std::vector<Event> g_events;
// Set by FrameProc during kWmCreate and nulled on kWmDestroy; MdiGetActive, MdiCreate and
// DefFrameProc all take it.
WindowHandle g_client = nullptr;

LResult FrameProc(WindowHandle w, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case kWmCreate: {
      ClientCreateStruct ccs;
      // The Window popup is the frame menu's second popup (position 1), so the client appends its
      // list of children there, after Tile and Cascade.
      ccs.window_menu = GetSubMenu(GetMenu(w), 1);
      // 205 lies above the Window popup's own ids 201 and 202, and the frame procedure relies on
      // that split at kWmCommand.
      ccs.first_child_id = 205;
      const Rect r = GetClientRect(w);
      g_client = CreateWindow("mdiclient", "", kWsChild | kWsVisible | kWsClipChildren, 0, 0,
                              r.width(), r.height(), w, 3244, PointerParam(&ccs));
      return 0;
    }
    case kWmCommand:
      g_events.push_back({w, m, wp, lp, MdiGetActive(g_client)});
      // Commands below 205 stop here; 205 and above reach DefFrameProc, which activates the child
      // with that command.
      if (CommandId(wp) < 205) return 0;
      break;
    case kActivationNote:
      g_events.push_back({w, m, wp, lp, MdiGetActive(g_client)});
      // A posted note is handled only when the test runs the posted messages, so active_then shows
      // the state after the whole activation change.
      return 1;
    case kWmDestroy:
      g_client = nullptr;
      return 0;
    default:
      break;
  }
  return DefFrameProc(w, g_client, m, wp, lp);
}

// Where ChildProc posts its notes; SetUp sets it.
WindowHandle g_frame = nullptr;

// A child that tells the frame of every activation, as the program's
// children do, by a posted message.
LResult ChildProc(WindowHandle w, unsigned m, WParam wp, LParam lp) {
  // Only these four messages are recorded, so the event lists stay short enough to index directly.
  if (m == kWmMdiActivate || m == kWmDestroy || m == kWmCreate || m == kWmClose) {
    g_events.push_back({w, m, wp, lp, MdiGetActive(g_client)});
  }
  // For kWmCreate the lparam is MdiCreateStruct::param, so NewChild's kind is stored in the
  // child's first extra word (extra_bytes is 10); the first test reads back 1002.
  if (m == kWmCreate) SetWindowWord(w, 0, lp);
  // Posted rather than sent, so the frame sees the note only after the activation change is
  // complete; wparam is the 0/1 flag and lparam the child.
  if (m == kWmMdiActivate) PostMessage(g_frame, kActivationNote, wp, WindowParam(w));
  return DefMdiChildProc(w, m, wp, lp);
}

class MdiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MenuTemplate menu;
    menu.name = "TESTMENU";
    // File holds commands 1, 12 and 9 plus a separator; Window holds 201 and 202.
    menu.popups = {
        {"&File",
         0,
         kMfEnabled,
         {{"&New...\tCtrl+N", 1, kMfEnabled, {}},
          {"", 0, kMfEnabled, {}},
          {"&Delete...\tDel", 12, kMfEnabled, {}},
          {"E&xit", 9, kMfEnabled, {}}}},
        {"&Window",
         0,
         kMfEnabled,
         {{"&Tile", 201, kMfEnabled, {}}, {"&Cascade", 202, kMfEnabled, {}}}},
    };
    RegisterMenu(menu);
    AcceleratorTable table;
    table.name = "TESTKEYS";
    // Ctrl+N gives 1, Delete gives 12, and F1 gives 38, which no menu item carries, so the
    // disabled-item check can never hold it back.
    table.keys = {{'N', kAccelControl, 1}, {kVkDelete, 0, 12}, {kVkF1, 0, 38}};
    RegisterAccelerators(table);
    WindowClass frame;
    frame.name = "testFrame";
    frame.procedure = FrameProc;
    frame.menu = "TESTMENU";
    frame.background = kColorAppWorkspace + 1;
    RegisterWindowClass(frame);
    WindowClass child;
    child.name = "testChild";
    child.procedure = ChildProc;
    child.extra_bytes = 10;
    child.style = kCsDblClks | kCsHRedraw | kCsVRedraw;
    child.background = kColorAppWorkspace + 1;
    RegisterWindowClass(child);
  }

  void SetUp() override {
    g_events.clear();
    // FrameProc's kWmCreate runs inside this call, so g_client is already set when the assertion
    // below checks it.
    g_frame = CreateWindow("testFrame", "Frame", kWsOverlappedWindow | kWsVisible, kCwUseDefault,
                           kCwUseDefault, 800, 600, nullptr, 0);
    ASSERT_TRUE(g_frame);
    ASSERT_TRUE(g_client);
    // Drains notes posted while the frame was created; clearing afterwards gives each test an
    // empty log.
    RunPostedMessages();
    g_events.clear();
  }

  void TearDown() override {
    // One test has already destroyed the frame through its close box.
    if (IsWindow(g_frame)) DestroyWindow(g_frame);
    RunPostedMessages();
    // Only one test installs a table; resetting it here stops the table from reaching later tests.
    SetCurrentAccelerators(nullptr);
  }

  // kind becomes the creation parameter; only 1001 asks for both scroll bars.
  WindowHandle NewChild(int kind, const std::string& title) {
    MdiCreateStruct cs;
    cs.class_name = "testChild";
    cs.title = title;
    cs.param = kind;
    cs.style = kind == 1001 ? (kWsHScroll | kWsVScroll) : 0;
    return MdiCreate(g_client, cs);
  }

  // The activation messages seen, as (window, flag, other).
  std::vector<std::tuple<WindowHandle, WParam, WindowHandle>> Activations() const {
    // lparam is turned back into a handle, so nullptr stands for "no other child".
    std::vector<std::tuple<WindowHandle, WParam, WindowHandle>> out;
    for (const Event& e : g_events) {
      if (e.message == kWmMdiActivate)
        out.emplace_back(e.window, e.wparam, WindowFromParam(e.lparam));
    }
    return out;
  }
};

TEST_F(MdiTest, ChildGetsItsCreationParameterAndBecomesActive) {
  WindowHandle a = NewChild(1002, "Calendar: A");
  ASSERT_TRUE(a);
  EXPECT_EQ(GetWindowWord(a, 0), 1002);
  EXPECT_EQ(MdiGetActive(g_client), a);
  EXPECT_EQ(Activations(),
            (std::vector<std::tuple<WindowHandle, WParam, WindowHandle>>{{a, 1, nullptr}}));
  EXPECT_EQ(GetParent(a), g_client);
  EXPECT_EQ(GetWindowText(a), "Calendar: A");
}

TEST_F(MdiTest, TheChildLosingActivationHearsFirst) {
  WindowHandle a = NewChild(1001, "Plan: A");
  WindowHandle b = NewChild(1003, "Resource: B");
  g_events.clear();
  ASSERT_TRUE(MdiActivate(g_client, a));
  // b, made last, was active: b hears flag 0 naming a first, then a hears flag 1 naming b.
  const std::vector<std::tuple<WindowHandle, WParam, WindowHandle>> want = {{b, 0, a}, {a, 1, b}};
  EXPECT_EQ(Activations(), want);
  // Activating the active child again says nothing.
  g_events.clear();
  MdiActivate(g_client, a);
  EXPECT_TRUE(Activations().empty());
}

TEST_F(MdiTest, DestroyingTheActiveChildActivatesTheNextBeforeItsDestroy) {
  WindowHandle a = NewChild(1001, "Plan: A");
  WindowHandle b = NewChild(1002, "Calendar: B");
  g_events.clear();
  ASSERT_TRUE(MdiDestroy(g_client, b));
  // At least b's deactivation, a's activation and b's kWmDestroy come first; later events are not
  // checked.
  ASSERT_GE(g_events.size(), 3u);
  EXPECT_EQ(g_events[0].window, b);
  EXPECT_EQ(g_events[0].message, kWmMdiActivate);
  EXPECT_EQ(g_events[0].wparam, 0u);
  EXPECT_EQ(WindowFromParam(g_events[0].lparam), a);
  EXPECT_EQ(g_events[1].window, a);
  EXPECT_EQ(g_events[1].wparam, 1u);
  EXPECT_EQ(g_events[2].window, b);
  EXPECT_EQ(g_events[2].message, kWmDestroy);
  EXPECT_EQ(MdiGetActive(g_client), a);
}

TEST_F(MdiTest, WhenTheLastChildGoesTheFrameSeesNoActiveChildByThePostedNote) {
  WindowHandle a = NewChild(1001, "Plan: A");
  // Drains the note from a's creation so that only the note from closing it is counted.
  RunPostedMessages();
  g_events.clear();
  SendMessage(a, kWmClose, 0, 0);  // DefMdiChildProc destroys it through the client
  EXPECT_FALSE(IsWindow(a));
  RunPostedMessages();
  std::vector<Event> notes;
  for (const Event& e : g_events) {
    if (e.message == kActivationNote) notes.push_back(e);
  }
  // The single note is a's deactivation (wparam 0); by the time it is handled a is gone, so no
  // child is active.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].wparam, 0u);
  EXPECT_EQ(notes[0].active_then, nullptr);
}

TEST_F(MdiTest, WindowMenuListsChildrenAndItsCommandActivatesOne) {
  WindowHandle a = NewChild(1001, "Plan: A");
  WindowHandle b = NewChild(1002, "Calendar: B");
  MenuHandle window_menu = GetSubMenu(GetMenu(g_frame), 1);
  std::vector<std::string> texts;
  std::vector<int> ids;
  for (const MenuItemInfo& item : GetMenuItems(window_menu)) {
    if (item.id >= 205) {
      texts.push_back(item.text);
      ids.push_back(item.id);
      // Only the active child, b (206, the last made), is checked.
      EXPECT_EQ(item.checked, item.id == 206);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"&1 Plan: A", "&2 Calendar: B"}));
  EXPECT_EQ(ids, (std::vector<int>{205, 206}));
  // The choice is posted to the frame; once the posted messages run, FrameProc passes 205 on to
  // DefFrameProc, which activates a.
  ASSERT_TRUE(ChooseMenuItem(window_menu, 205));
  RunPostedMessages();
  EXPECT_EQ(MdiGetActive(g_client), a);
  // After a goes the list is renumbered: b moves to 205 as "&1" and 206 no longer exists.
  DestroyWindow(a);
  MenuItemInfo info;
  ASSERT_TRUE(FindMenuItem(window_menu, 205, &info));
  EXPECT_EQ(info.text, "&1 Calendar: B");
  EXPECT_FALSE(FindMenuItem(window_menu, 206, &info));
  (void)b;
}

TEST_F(MdiTest, AnIconicChildHasAnOwnedIconTitleRightAfterIt) {
  WindowHandle a = NewChild(1001, "Plan: A");
  WindowHandle b = NewChild(1002, "Calendar: B");
  ShowWindow(a, kSwMinimize);
  ASSERT_TRUE(IsIconic(a));
  std::vector<WindowHandle> walk;
  std::vector<WindowHandle> owners;
  // Walks the client's children in list order, so the icon title is included.
  for (WindowHandle c = GetWindow(g_client, kGwChild); c; c = GetWindow(c, kGwHwndNext)) {
    walk.push_back(c);
    owners.push_back(GetWindow(c, kGwOwner));
  }
  // Three windows: a, its icon title and b.
  ASSERT_EQ(walk.size(), 3u);
  const auto at = std::find(walk.begin(), walk.end(), a) - walk.begin();
  ASSERT_LT(at + 1, 3);
  EXPECT_EQ(owners[static_cast<std::size_t>(at + 1)], a);
  EXPECT_EQ(GetWindowText(walk[static_cast<std::size_t>(at + 1)]), "Plan: A");
  // An enumeration that stops at an owned window leaves the rest alone.
  int visited = 0;
  EnumChildWindows(g_client, [&](WindowHandle c) {
    ++visited;
    // Returning false at the first owned window ends the walk at the icon title; with a at index 0
    // it visits a and the title, which is 2, that is at + 2.
    return GetWindow(c, kGwOwner) == nullptr;
  });
  EXPECT_EQ(visited, static_cast<int>(at) + 2);
  MdiRestore(g_client, a);
  EXPECT_FALSE(IsIconic(a));
  int count = 0;
  // Once a is restored its icon title is gone, leaving only the two children.
  EnumChildWindows(g_client, [&](WindowHandle) { return ++count, true; });
  EXPECT_EQ(count, 2);
  (void)b;
}

TEST_F(MdiTest, TileAndCascadeResizeTheChildren) {
  WindowHandle a = NewChild(1001, "Plan: A");
  WindowHandle b = NewChild(1002, "Calendar: B");
  g_events.clear();
  MdiTile(g_client);
  RunPostedMessages();
  const Rect ra = GetWindowRect(a);
  const Rect rb = GetWindowRect(b);
  EXPECT_TRUE(ra.Intersect(rb).IsEmpty());
  MdiCascade(g_client);
  RunPostedMessages();
  EXPECT_NE(GetWindowRect(a), GetWindowRect(b));
}

TEST_F(MdiTest, TileAndCascadeKeepTheUsableClientSize) {
  std::vector<WindowHandle> kids;
  for (int i = 0; i < 4; ++i) {
    WindowHandle w = NewChild(1002, "Calendar: " + std::to_string(i));
    ASSERT_TRUE(SetClientSize(w, 420 + 10 * i, 230));
    kids.push_back(w);
  }
  // Cascade first, then Tile; after each, every child's client area must still be at least the
  // 420+10i by 230 set above.
  for (void (*arrange)(WindowHandle) : {MdiCascade, MdiTile}) {
    arrange(g_client);
    RunPostedMessages();
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const Rect r = GetClientRect(kids[i]);
      EXPECT_GE(r.width(), 420 + 10 * static_cast<int>(i)) << i;
      EXPECT_GE(r.height(), 230) << i;
    }
  }
}

TEST_F(MdiTest, CloseBoxOfTheFrameAsksTheFrame) {
  CloseBox(g_frame);
  // DefFrameProc lets DefWindowProc destroy the frame on kWmClose.
  EXPECT_FALSE(IsWindow(g_frame));
}

TEST_F(MdiTest, MenuChoicesPostCommandsToTheFrame) {
  MenuHandle menu = GetMenu(g_frame);
  ASSERT_TRUE(ChooseMenuItem(menu, 9));
  // A menu choice is posted, so nothing is recorded until the posted messages run.
  EXPECT_TRUE(g_events.empty());  // posted, not sent
  RunPostedMessages();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(CommandId(g_events[0].wparam), 9);
  // Notification 0 and lparam 0 mark a menu choice, unlike kCommandFromAccelerator.
  EXPECT_EQ(CommandNotification(g_events[0].wparam), 0u);
  EXPECT_EQ(g_events[0].lparam, 0);
}

TEST_F(MdiTest, CommandBitmapEnablesAndGreys) {
  MenuHandle menu = GetMenu(g_frame);
  CommandBitmap bits;
  // Enables 1 to 40 and then clears 12; ids with no menu item are passed over when applied.
  for (int i = 1; i <= 40; ++i) bits.Set(i, true);
  bits.Set(12, false);
  ApplyCommandBitmap(g_frame, bits);
  MenuItemInfo info;
  ASSERT_TRUE(FindMenuItem(menu, 12, &info));
  EXPECT_FALSE(info.enabled);
  ASSERT_TRUE(FindMenuItem(menu, 1, &info));
  EXPECT_TRUE(info.enabled);
  EXPECT_FALSE(ChooseMenuItem(menu, 12));
  // Re-enabling returns the earlier greyed-and-disabled state; id 99 is in no menu, so the result
  // is -1.
  EXPECT_EQ(EnableMenuItem(menu, 12, kMfEnabled), static_cast<int>(kMfGrayed | kMfDisabled));
  EXPECT_EQ(EnableMenuItem(menu, 99, kMfEnabled), -1);
  // Bit i lives in bit i mod 16 of word i div 16.
  CommandBitmap one;
  one.Set(33, true);
  // 33 = 2 * 16 + 1, so word 2, bit 1.
  EXPECT_EQ(one.words[2], 1u << 1);
}

TEST_F(MdiTest, AcceleratorsReachTheFrameUnlessTheirItemIsDisabled) {
  WindowHandle a = NewChild(1001, "Plan: A");
  SetCurrentAccelerators(LoadAccelerators("TESTKEYS"));
  // Keys pressed in child a count because a shares the accelerator window's top-level window.
  SetAcceleratorWindow(g_frame);
  g_events.clear();
  PressKey(a, 'N', kMkControl);
  PressKey(a, kVkF1);
  std::vector<std::pair<int, unsigned>> commands;
  for (const Event& e : g_events) {
    if (e.message == kWmCommand)
      commands.emplace_back(CommandId(e.wparam), CommandNotification(e.wparam));
  }
  // TranslateAcceleratorKey sends these commands, so they are logged without running posted
  // messages.
  EXPECT_EQ(commands, (std::vector<std::pair<int, unsigned>>{{1, kCommandFromAccelerator},
                                                             {38, kCommandFromAccelerator}}));
  // The key of a disabled command goes to the window instead.
  EnableMenuItem(GetMenu(g_frame), 12, kMfGrayed | kMfDisabled);
  g_events.clear();
  PressKey(a, kVkDelete);
  for (const Event& e : g_events) EXPECT_NE(e.message, kWmCommand);
  EnableMenuItem(GetMenu(g_frame), 12, kMfEnabled);
  PressKey(a, kVkDelete);
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(CommandId(g_events.back().wparam), 12);
}

}  // namespace
}  // namespace tavlin::platform
