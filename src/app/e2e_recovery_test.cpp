// The end-to-end case of a recovered plan edit: a run killed with an
// unsaved edit leaves the plan's working copy; the next start asks to
// recover it, and Yes gives an ordinary modified plan window, active, its
// commands on, saved by Ctrl+S and asked about on close.
#include "app/e2e_test_support.h"

namespace tavlin {
namespace {

using namespace e2e;
using RecoveryEndToEnd = EndToEnd;

bool Enabled(const std::string& popup, const std::string& item) {
  QAction* action = MenuItem(popup, item);
  return action != nullptr && action->isEnabled();
}

// The one plan file of a data directory.
std::string PlanFileOf(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ZT", 0) == 0 && name.find(".dat") == std::string::npos) return entry.path().string();
  }
  return {};
}

TEST_F(RecoveryEndToEnd, ARecoveredEditOpensAsAModifiedPlanThatCtrlSSaves) {
  // The plan as saved, and the same plan with an edit (Weld a day longer)
  // as a killed run's working copy holds it.
  fs::create_directories(data_);
  const std::string edited_dir = base_ + "/edited";
  fs::create_directories(edited_dir);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  ASSERT_EQ(Tool("init " + Quote(edited_dir)).code, 0);
  std::string saved = PlanJson("PRecover", "Week");
  std::string edited = saved;
  const std::string two_days = "\"duration\": 172800";
  edited.replace(edited.find(two_days), two_days.size(), "\"duration\": 259200");
  std::ofstream(base_ + "/saved.json") << saved;
  std::ofstream(base_ + "/edited.json") << edited;
  ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(base_ + "/saved.json")).code, 0);
  ASSERT_EQ(Tool("plan import " + Quote(edited_dir) + " " + Quote(base_ + "/edited.json")).code, 0);
  const std::string as_saved = Tool("plan compute " + Quote(data_) + " PRecover").out;
  const std::string as_edited = Tool("plan compute " + Quote(edited_dir) + " PRecover").out;
  ASSERT_NE(as_saved, as_edited);
  fs::copy_file(PlanFileOf(edited_dir), data_ + "/~ZT1A2B.TMP");

  static char arg0[] = "tavlin";
  static char* argv[] = {arg0, nullptr};
  static int argc = 1;
  ASSERT_EQ(AppStart(argc, argv), 1);
  handler_ = std::make_unique<ModalHandler>();
  // Only the question: no Open dialog stacked over the recovered plan (an
  // unexpected dialog fails the test).
  Modal().Expect("Plan", [](QWidget* box) { ClickButtonText(box, "Yes"); });
  ASSERT_NE(Frame(), nullptr);
  Frame()->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle() && platform::MdiGetActive(MdiClientWindow) != nullptr; }));
  Settle();
  EXPECT_EQ(Modal().opened(), std::vector<std::string>{"Plan"});
  platform::WindowHandle plan = platform::MdiGetActive(MdiClientWindow);
  // Its unsaved changes show in its caption and the frame's.
  EXPECT_EQ(platform::GetWindowText(plan), "Plan: PRecover *");
  EXPECT_EQ(platform::GetWindowText(FrameWindow).substr(platform::GetWindowText(FrameWindow).size() - 2), " *");
  PlanWndView view;
  ASSERT_TRUE(PlanWndViewOf(plan, &view));
  EXPECT_TRUE(view.modified);

  // Its commands are on, as for any plan window.
  for (const char* item : {"&Close\tCtrl+W", "&Save...\tCtrl+S", "Save &As...", "&Print...\tCtrl+P"}) {
    EXPECT_TRUE(Enabled("&File", item)) << item;
  }

  // Closing asks; Cancel keeps the window and its edit.
  Modal().Expect("Plan", [](QWidget* box) { ClickButtonText(box, "Cancel"); });
  Key(Qt::Key_F4, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  ASSERT_TRUE(platform::IsWindow(plan));
  EXPECT_EQ(Tool("plan compute " + Quote(data_) + " PRecover").out, as_saved);

  // Ctrl+S saves the recovered edit; then it closes without a question.
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Tool("plan compute " + Quote(data_) + " PRecover").out, as_edited);
  Settle();
  EXPECT_EQ(platform::GetWindowText(plan), "Plan: PRecover");
  EXPECT_EQ(platform::GetWindowText(FrameWindow), "TAVLIN 2.2 - " + fs::canonical(data_).string());
  Key(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(plan); }));
  EXPECT_FALSE(fs::exists(data_ + "/~ZT1A2B.TMP")) << "taken by the window, dropped with it";
}

}  // namespace
}  // namespace tavlin
