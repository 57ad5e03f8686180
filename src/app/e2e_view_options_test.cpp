// End-to-end: the plan window's view options (predecessor links, the
// driving chain, days off) turned on and off by keys in the Options menu,
// shown checked, drawn, and kept in the settings file across a restart.
// Before any Qt header: the plan's records have a field named "slots".
#include "plan_draw/plan_overlays.h"
#include "platform/device_context.h"

#include <QAction>

#include "app/e2e_test_support.h"

namespace tavlin {
namespace {

using namespace e2e;

class ViewOptionsEndToEnd : public EndToEnd {
 protected:
  // Ends the program as at a logout and starts it again on the same
  // settings and data.
  void Restart() {
    ShellEndWithoutUser(false);
    ASSERT_TRUE(WaitFor([] { return FrameWindow == nullptr; }, 2000));
    handler_.reset();
    if (!platform::PumpWaitingMessages()) {
      platform::PostQuitMessage(0);
      AppRun();
    }
    AppEnd();
    Start();
  }

  platform::WindowHandle OpenPlan() {
    platform::WindowHandle plan = OpenChild(kRadioPlan, "Links");
    EXPECT_NE(plan, nullptr);
    if (plan) platform::MdiMaximize(MdiClientWindow, plan);
    Settle();
    return plan;
  }

  // The offscreen platform has no window manager to hand the activation
  // back to the frame when a menu closes on a command that opens nothing:
  // the test does, as the window manager would.
  static void FocusPlan(platform::WindowHandle plan) { platform::SetFocus(plan); }

  std::string Settings() { return ReadAll(home_ + "/tavlin.INI"); }

  static bool Checked(const std::string& item) {
    QAction* action = MenuItem("&Options", item);
    EXPECT_NE(action, nullptr) << item;
    return action != nullptr && action->isCheckable() && action->isChecked();
  }

  // What a full repaint of `plan` draws.
  static std::vector<platform::DrawRecord> Repaint(platform::WindowHandle plan) {
    platform::DrawRecording recording;
    platform::InvalidateRect(plan, nullptr, true);
    platform::UpdateWindow(plan);
    return recording.records();
  }
};

// Frame from Monday 2 March for two days on a weekday calendar; Roof after
// it two lines down.
std::string LinkedPlanJson() {
  return "{\"planName\": \"Links\", \"columnScale\": \"Day\", \"columnWidth\": 60,"
         " \"defaultCalendar\": \"Weekdays\", \"events\": ["
         "{\"name\": \"Frame\", \"line\": 1, \"startTime\": \"2026-03-02 00:00\","
         " \"calcMethod\": \"Duration\", \"duration\": 172800,"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]},"
         "{\"name\": \"Roof\", \"line\": 3, \"calcMethod\": \"Duration\", \"duration\": 86400,"
         " \"predecessors\": [\"Frame\"],"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}]}";
}

std::string WeekdaysJson() {
  return "{\"calName\": \"Weekdays\", \"calDescription\": \"\", \"calClass\": \"\", \"dayStart\": \"07:00\","
         " \"dayResolution\": 60, \"schedules\": ["
         "{\"schedType\": \"Default\", \"schedName\": \"Default\", \"available\": [\"08:00-16:00\"]},"
         "{\"schedType\": \"Pattern\", \"schedName\": \"Weekend\", \"weekdays\": [\"Sun\", \"Sat\"],"
         " \"available\": []}]}";
}

TEST_F(ViewOptionsEndToEnd, OptionsTurnedOnByKeysAreDrawnAndKeptAcrossARestart) {
  fs::create_directories(data_);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  std::ofstream(base_ + "/weekdays.json") << WeekdaysJson();
  std::ofstream(base_ + "/links.json") << LinkedPlanJson();
  ASSERT_EQ(Tool("calendar import " + Quote(data_) + " " + Quote(base_ + "/weekdays.json")).code, 0);
  ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(base_ + "/links.json")).code, 0);
  Start();
  platform::WindowHandle plan = OpenPlan();
  ASSERT_NE(plan, nullptr);

  const struct {
    const char* item;
    const char* key;
  } options[] = {{"Predecessor &Links", "ShowPredecessorLinks"},
                 {"Driving C&hain", "ShowDrivingChain"},
                 {"Days &Off", "ShowDaysOff"}};
  for (const auto& o : options) {
    EXPECT_FALSE(Checked(o.item)) << "off at first: " << o.item;
    EXPECT_EQ(Settings().find(std::string(o.key) + "="), std::string::npos);
  }
  const std::size_t plainLines = [&] {
    std::size_t n = 0;
    for (const auto& r : Repaint(plan)) n += r.kind == platform::DrawRecord::Kind::kLine;
    return n;
  }();

  for (const auto& o : options) {
    FocusPlan(plan);
    ASSERT_TRUE(KeyMenu("&Options", o.item)) << o.item;
    EXPECT_TRUE(Checked(o.item)) << o.item;
    EXPECT_NE(Settings().find(std::string(o.key) + "=1"), std::string::npos) << Settings();
  }
  // Roof selected by a click: its chain (Frame, Roof) is framed.
  platform::Rect roof;
  ASSERT_TRUE(PlanWndEventBox(plan, "Roof", &roof));
  QTest::mouseClick(platform::WidgetOf(plan), Qt::LeftButton, {}, QPoint(roof.left + 4, roof.top + 4));
  Settle();
  std::size_t lines = 0, frames = 0, shades = 0;
  for (const auto& r : Repaint(plan)) {
    lines += r.kind == platform::DrawRecord::Kind::kLine;
    frames += r.kind == platform::DrawRecord::Kind::kRectangle && r.hollow && r.color == kPlanChainColor;
    // The standard grid: black lines on grey.
    shades += r.kind == platform::DrawRecord::Kind::kFillRect &&
              r.color == PlanDaysOffShade(platform::Rgb(192, 192, 192), 0);
  }
  EXPECT_GT(lines, plainLines) << "the connector";
  EXPECT_EQ(frames, 4u) << "two frames round each of Frame and Roof";
  EXPECT_GT(shades, 0u) << "the weekend";
  Shot(platform::OuterWidgetOf(plan), "plan with links chain and days off");

  Restart();
  plan = OpenPlan();
  ASSERT_NE(plan, nullptr);
  for (const auto& o : options) EXPECT_TRUE(Checked(o.item)) << "kept: " << o.item;
  for (const auto& o : options) {
    FocusPlan(plan);
    ASSERT_TRUE(KeyMenu("&Options", o.item)) << o.item;
    EXPECT_FALSE(Checked(o.item)) << o.item;
    EXPECT_NE(Settings().find(std::string(o.key) + "=0"), std::string::npos) << Settings();
  }
  std::size_t after = 0;
  for (const auto& r : Repaint(plan)) after += r.kind == platform::DrawRecord::Kind::kLine;
  EXPECT_EQ(after, plainLines) << "all off: the plan as before";
}

}  // namespace
}  // namespace tavlin
