#include "childwin/child_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "childwin/childwin_test_support.h"
#include "os/message_box.h"
#include "platform/platform_test_support.h"
#include "platform/window_system.h"

namespace tavlin::childwin {
namespace {

// The command table: what each kind enables with and without the parts of
// the program a command needs.
TEST(KindCommandsTest, FromOneTableAndTheFeatures) {
  // Each case lists ids that must be set and ids that must be clear; ids in neither list are not
  // checked.
  struct Case {
    Features features;
    int kind;
    std::vector<int> enabled;
    std::vector<int> greyed;
  };
  const Features none{};
  const Features all{true, true, true};
  // Kind 0 matches no column, so even commands that every kind uses stay clear.
  const std::vector<Case> cases = {
      // This build: no printing, no reports, plans in the placeholder.
      // Options > Directories is on in every window: it closes them first.
      {none, kKindPlan, {1, 2, 3, 6, 8, 9, 33, 38, 39}, {4, 5, 7, 10, 12, 16, 20, 21, 23, 32, 34, 35}},
      {none, kKindCalendar, {1, 2, 3, 4, 5, 6, 8, 9, 20, 32, 33}, {7, 10, 21, 23, 24, 25, 35}},
      {none, kKindResource, {1, 2, 3, 4, 5, 6, 8, 9, 33}, {7, 10, 20, 21, 23, 32, 35}},
      {all, kKindPlan, {4, 5, 7, 10, 11, 12, 13, 14, 15, 16, 21, 23, 32, 33, 34, 35}, {20}},
      {all, kKindCalendar, {4, 7, 20, 23, 32, 33}, {10, 12, 21, 34, 35}},
      {all, kKindResource, {4, 7, 23, 24, 25, 33}, {10, 20, 21, 32, 35}},
      {all, 0, {}, {1, 2, 4, 9}},
  };
  for (const Case& c : cases) {
    SetFeatures(c.features);
    const platform::CommandBitmap bits = KindCommands(c.kind);
    for (int id : c.enabled) EXPECT_TRUE(bits.Test(id)) << c.kind << " " << id;
    for (int id : c.greyed) EXPECT_FALSE(bits.Test(id)) << c.kind << " " << id;
  }
  // Features are global, so they are reset for the tests that follow.
  SetFeatures({});
}

TEST(KindCommandsTest, NoChildActive) {
  for (bool reports : {false, true}) {
    SetFeatures({false, reports, false});
    const platform::CommandBitmap with = NoChildCommands(true);
    const platform::CommandBitmap without = NoChildCommands(false);
    for (int id : {8, 9, 33, 38, 39}) EXPECT_TRUE(with.Test(id) && without.Test(id)) << id;
    for (int id : {1, 2, 6}) EXPECT_TRUE(with.Test(id) && !without.Test(id)) << id;
    // With a data directory, the reports follow the reports feature alone.
    for (int id : {23, 24, 25}) EXPECT_EQ(with.Test(id), reports) << id;
    for (int id : {3, 4, 5, 7, 10, 20, 32}) EXPECT_FALSE(with.Test(id)) << id;
  }
  SetFeatures({});
}

}  // namespace
}  // namespace tavlin::childwin

namespace tavlin::childwin {
namespace {

// A record window in small: a name and a modified flag in its state; it
// asks the one close question, writing through the counters below.
struct TestState : ChildState {
  // Word 8 points at this buffer through DataBlock; the snprintf in TestProc cuts a longer name to
  // 15 characters.
  char name[16] = {};
  void* DataBlock() override { return name; }
};
// What save and save_as return; both are reset to success before each test.
int g_save_result = 1;
int g_save_as_result = 1;
std::vector<std::string> g_written;

// The lambdas hold the state pointer, so the question is valid only while the window's state
// lives. save_as records a write only for exactly 1, so 2 (name taken) and failures record
// nothing.
CloseQuestion Question(platform::WindowHandle w) {
  TestState* st = Get<TestState>(w, kKindCalendar);
  CloseQuestion q;
  q.slot = CalendarSlot;
  q.name = st->name;
  q.caption_id = 14;
  q.text_id = 15;
  q.failed_caption_id = 20;
  q.failed_text_id = 21;
  q.save = [st] {
    if (g_save_result > 0) g_written.push_back(st->name);
    return g_save_result;
  };
  q.save_as = [](std::string_view name) {
    if (g_save_as_result == 1) g_written.emplace_back(name);
    return g_save_as_result;
  };
  return q;
}

platform::LResult TestProc(platform::WindowHandle w, unsigned m, platform::WParam wp,
                           platform::LParam) {
  switch (m) {
    case platform::kWmCreate: {
      auto st = std::make_unique<TestState>();
      std::snprintf(st->name, sizeof st->name, "%s", CurrentName.c_str());
      st->modified = true;
      // The fixture sets word 0 before this runs, so the bitmap is that of the window's own kind.
      st->commands = KindCommands(KindOf(w));
      Attach(w, std::move(st));
      return 0;
    }
    case platform::kWmClose:
      // Returning 0 stops the fixture from passing the close on to the MDI default, so the window
      // stays; 1 lets the default proceed, and the tests then expect the window gone.
      return AskClose(w, Question(w)) ? 1 : 0;
    case platform::kWmMdiActivate:
      Activate(w, *StateOf(w, KindOf(w)), wp != 0);
      return 1;
    case platform::kWmDestroy:
      // Dropping the returned pointer deletes the state.
      TakeState(w);
      return 1;
    default:
      return 1;
  }
}

class CloseQuestionTest : public ChildWindowFixture {
 protected:
  void SetUp() override {
    ChildWindowFixture::SetUp();
    procedure = TestProc;
    g_save_result = 1;
    g_save_as_result = 1;
    g_written.clear();
  }
};

TEST_F(CloseQuestionTest, ANamedRecordAsksYesNoCancel) {
  struct Case {
    int answer;
    int save_result;
    bool closes;
    bool written;
    std::size_t boxes;  // the question, and a failed write's report
  } cases[] = {
      {platform::kIdCancel, 1, false, false, 1}, {platform::kIdNo, 1, true, false, 1},
      {platform::kIdYes, 1, true, true, 1},      {platform::kIdYes, -7, false, false, 2},
  };
  for (const Case& c : cases) {
    platform::WindowHandle w = OpenChild(kKindCalendar, "Office");
    g_written.clear();
    g_save_result = c.save_result;
    platform::ScriptedMessageBoxes boxes;
    boxes.Answer(c.answer);
    platform::SendMessage(w, platform::kWmClose, 0, 0);
    EXPECT_EQ(!platform::IsWindow(w), c.closes) << c.answer << " " << c.save_result;
    EXPECT_EQ(!g_written.empty(), c.written);
    ASSERT_EQ(boxes.shown().size(), c.boxes);
    EXPECT_EQ(boxes.shown()[0].text, "Calendar \"Office\" has been modified.  Save changes ?");
    if (c.boxes == 2) {
      EXPECT_EQ(boxes.shown()[1].text, "Error (-7) while trying to save calendar data.");
    }
    EXPECT_EQ(save_new_calls, 0);
    if (platform::IsWindow(w)) platform::DestroyWindow(w);
  }
}

TEST_F(CloseQuestionTest, AnUnnamedRecordAsksForANameInItsCatalog) {
  struct Case {
    int answer;
    int save_as_result;
    bool closes;
    const char* message;  // "" for none
  } cases[] = {
      {2, 1, false, ""},
      {23, 1, true, ""},
      {1, 1, true, ""},
      {1, 2, false, "The name \"Office\" is already used.  Please use another."},
      {1, -3, false, "Error (-3) while trying to save calendar data."},
  };
  for (const Case& c : cases) {
    platform::WindowHandle w = OpenChild(kKindCalendar, "UNTITLED");
    g_written.clear();
    save_new_answer = c.answer;
    save_new_name = "Office";
    g_save_as_result = c.save_as_result;
    // No answers are scripted: the only boxes are the name-used or failure reports.
    platform::ScriptedMessageBoxes boxes;
    platform::SendMessage(w, platform::kWmClose, 0, 0);
    EXPECT_EQ(!platform::IsWindow(w), c.closes) << c.answer << " " << c.save_as_result;
    EXPECT_EQ(save_new_slot, CalendarSlot);
    EXPECT_EQ(g_written.size(), c.answer == 1 && c.save_as_result == 1 ? 1u : 0u);
    if (*c.message == '\0') {
      EXPECT_TRUE(boxes.shown().empty());
    } else {
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, c.message);
    }
    if (platform::IsWindow(w)) platform::DestroyWindow(w);
  }
}

// Opening the child activates it, so the frame menu shows the calendar bitmap with no features
// set: Print needs printing, and Event New is for plans only.
TEST_F(CloseQuestionTest, ActivationAppliesTheKindsCommands) {
  OpenChild(kKindCalendar, "Office");
  EXPECT_TRUE(MenuEnabled(kCmdInfoCalendar));
  EXPECT_FALSE(MenuEnabled(kCmdPrint));
  EXPECT_FALSE(MenuEnabled(kCmdEventNew));

}

}  // namespace
}  // namespace tavlin::childwin
