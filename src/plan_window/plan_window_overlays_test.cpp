// The Options menu's view options in the plan window: predecessor links,
// the driving chain and days off, drawn as the recording device context
// keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plan/plan_links.h"
#include "plan/plan_view_options.h"
#include "plan_draw/plan_overlays.h"
#include "plan_window/plan_window_state.h"
#include "plan_window/plan_window_test_support.h"
#include "platform/test_hooks.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

using namespace platform;  // NOLINT: the test speaks the layer's vocabulary
using plantest::At;
using planwintest::Fixed;

constexpr int kWeek = 512, kDay = 256, kMonth = 768;
constexpr ColorRef kGrid = Rgb(0, 128, 64);
constexpr ColorRef kBackground = Rgb(240, 240, 224);

class PlanOverlayTest : public planwintest::PlanWindowFixture {
 protected:
  void SetUp() override {
    PlanWindowFixture::SetUp();
    AllOff();
  }
  void TearDown() override {
    AllOff();
    PlanWindowFixture::TearDown();
  }
  static void AllOff() {
    for (PlanViewOption o : {PlanViewOption::kLinks, PlanViewOption::kChain, PlanViewOption::kDaysOff}) {
      PlanWriteViewOption(o, false);
    }
    PlanWndReloadViewOptions();
  }

  // A plan in user-defined grid colors, default calendar `calendar`.
  void MakePlan(std::uint16_t scale, const std::vector<EventRecordParts>& events,
                const char* calendar = "Open", const std::string& name = "P1") {
    SavePlan(events, [&](PlanHeader* h) {
      h->columnScale = scale;
      h->colorFlags = 1;
      const std::uint8_t grid[3] = {64, 128, 0}, background[3] = {224, 240, 240};  // blue, green, red
      std::memcpy(h->gridColor, grid, 3);
      std::memcpy(h->backgroundColor, background, 3);
      SetText(h->defaultCalendar, calendar);
    }, name);
  }

  static int X(WindowHandle w, TimeValue t) { return PlanTimeToX(PlanWndAxis(St(w)), t); }

  static void Command(WindowHandle w, int id) {
    SendMessage(w, kWmCommand, MakeWParam(static_cast<std::uint16_t>(id), 0), 0);
    RunPostedMessages();
  }

  // Everything drawn by one full repaint.
  static std::vector<DrawRecord> Repaint(WindowHandle w) {
    DrawRecording recording;
    InvalidateRect(w, nullptr, true);
    UpdateWindow(w);
    return recording.records();
  }

  static Rect BoxOf(WindowHandle w, const std::string& name) {
    PlanEventRectsResult r;
    EXPECT_TRUE(PlanEventRects(St(w), EntryOf(St(w).plan, name), &r)) << name;
    return r.box;
  }

  // The connector from `pred` to `succ` as the window places it.
  static PlanLinkRoute Route(WindowHandle w, const std::string& pred, const std::string& succ) {
    const PlanWindowState& s = St(w);
    auto box = [&](const std::string& name) {
      const EventEntry e = EntryOf(s.plan, name);
      return PlanLinkBox(PlanWndAxis(s), e.start, e.duration,
                         PlanLineTop(e.line, s.linesTop, s.lineHeight, s.firstLine), s.lineHeight);
    };
    return PlanRouteLink(box(pred), box(succ), PlanLinkStub(s.lineHeight));
  }

  // Index of the line record from `a` to `b`, -1 when none was drawn.
  static int LineAt(const std::vector<DrawRecord>& records, Point a, Point b, ColorRef color) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const DrawRecord& r = records[i];
      if (r.kind == DrawRecord::Kind::kLine && r.from == a && r.to == b && r.color == color) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  static int RectangleAt(const std::vector<DrawRecord>& records, const Rect& box) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].kind == DrawRecord::Kind::kRectangle && records[i].rect == box) return static_cast<int>(i);
    }
    return -1;
  }
  static std::vector<Rect> Fills(const std::vector<DrawRecord>& records, ColorRef color) {
    std::vector<Rect> fills;
    for (const DrawRecord& r : records) {
      if (r.kind == DrawRecord::Kind::kFillRect && r.color == color) fills.push_back(r.rect);
    }
    return fills;
  }
};

// Off, nothing joins the boxes; on, each link runs from the predecessor's
// end to the successor's start in the grid color, with its arrowhead,
// before (under) the boxes; the menu item is checked and the settings file
// keeps it.
TEST_F(PlanOverlayTest, LinksJoinEndsToStartsUnderTheBoxesInTheGridColor) {
  // C follows A on its own row and D, which ends later, from below.
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 2 * 86400, 1), Fixed("B", 0, 86400, 3, {"A"}),
                   Fixed("D", At(2026, 3, 2), 4 * 86400, 5), Fixed("C", 0, 86400, 1, {"A", "D"})});
  WindowHandle w = OpenWindow();
  const PlanLinkRoute down = Route(w, "A", "B");
  const PlanLinkRoute same = Route(w, "A", "C");
  const PlanLinkRoute up = Route(w, "D", "C");
  ASSERT_EQ(down.points.size(), 3u);
  ASSERT_EQ(down.arrow, PlanArrow::kDown);
  ASSERT_EQ(same.points.size(), 2u);
  ASSERT_EQ(up.arrow, PlanArrow::kUp);

  std::vector<DrawRecord> off = Repaint(w);
  EXPECT_EQ(LineAt(off, down.points[0], down.points[1], kGrid), -1);
  EXPECT_EQ(LineAt(off, down.points[1], down.points[2], kGrid), -1);

  Command(w, kCmdShowLinks);
  MenuItemInfo item;
  ASSERT_TRUE(FindMenuItem(GetMenu(frame_), kCmdShowLinks, &item));
  EXPECT_TRUE(item.checked);
  EXPECT_EQ(ProfileRead("ShowPredecessorLinks"), "1");
  const std::vector<DrawRecord> on = Repaint(w);
  const int leg = LineAt(on, down.points[0], down.points[1], kGrid);
  const int drop = LineAt(on, down.points[1], down.points[2], kGrid);
  EXPECT_GE(leg, 0);
  EXPECT_GE(drop, 0);
  EXPECT_GE(LineAt(on, same.points[0], same.points[1], kGrid), 0);
  EXPECT_GE(LineAt(on, up.points[1], up.points[2], kGrid), 0);
  for (const PlanSegment& s : PlanArrowHead(down.points[2], down.arrow, PlanArrowSize(St(w).lineHeight))) {
    EXPECT_GE(LineAt(on, s.from, s.to, kGrid), 0) << s.from.x << "," << s.from.y;
  }
  const int boxB = RectangleAt(on, BoxOf(w, "B"));
  ASSERT_GE(boxB, 0);
  EXPECT_LT(drop, boxB) << "drawn under the boxes";

  Command(w, kCmdShowLinks);
  ASSERT_TRUE(FindMenuItem(GetMenu(frame_), kCmdShowLinks, &item));
  EXPECT_FALSE(item.checked);
  EXPECT_EQ(ProfileRead("ShowPredecessorLinks"), "0");
  off = Repaint(w);
  EXPECT_EQ(LineAt(off, down.points[1], down.points[2], kGrid), -1);
}

// A connector whose ends lie outside the window is cut at the grid: no
// line reaches into the line numbers or the label band.
TEST_F(PlanOverlayTest, LinksStayInsideTheGrid) {
  // After one column to the right, Far ends left of the view and Late's
  // row lies far below it.
  MakePlan(kDay, {Fixed("Early", At(2026, 3, 2), 86400, 2), Fixed("Late", 0, 86400, 200, {"Early"}),
                  Fixed("Far", At(2026, 3, 2), 12 * 3600, 4), Fixed("Long", At(2026, 3, 2), 3 * 86400, 8),
                  Fixed("After", 0, 86400, 6, {"Far", "Long"})});
  WindowHandle w = OpenWindow();
  Command(w, kCmdShowLinks);
  PressKey(w, kVkRight);
  RunPostedMessages();
  ASSERT_EQ(St(w).viewOrigin, At(2026, 3, 3));
  const PlanWindowState& s = St(w);
  int links = 0;
  bool cutLeft = false, cutBottom = false;
  for (const DrawRecord& r : Repaint(w)) {
    if (r.kind != DrawRecord::Kind::kLine || r.color != kGrid) continue;
    const bool gridLine = (r.from.y == r.to.y && r.from.x == 0) || (r.from.x == r.to.x && r.from.y == s.linesTop);
    if (gridLine) continue;
    ++links;
    for (const Point p : {r.from, r.to}) {
      EXPECT_GE(p.x, s.timeLeft - 1);
      EXPECT_GE(p.y, s.linesTop - 1);
      EXPECT_LE(p.y, s.client.bottom);
    }
    cutLeft = cutLeft || (r.from.x == s.timeLeft && r.from.y == Route(w, "Far", "After").points[0].y);
    cutBottom = cutBottom || r.to.y == s.client.bottom;
  }
  EXPECT_GT(links, 0);
  EXPECT_TRUE(cutLeft) << "Far's connector starts at the grid's left edge";
  EXPECT_TRUE(cutBottom) << "Late's connector runs to the grid's bottom";
}

// With an event selected, its driving chain is framed and joined in the
// chain's color, whether or not all links are shown; the other events are
// not framed. Another selection moves the chain.
TEST_F(PlanOverlayTest, TheSelectedEventsDrivingChainIsHighlighted) {
  MakePlan(kWeek, {Fixed("S", At(2026, 3, 2), 86400, 1), Fixed("A", At(2026, 3, 2), 86400, 2),
                   Fixed("B", 0, 3 * 86400, 3, {"S"}), Fixed("C", 0, 86400, 4, {"A", "B"})});
  WindowHandle w = OpenWindow();
  Command(w, kCmdShowChain);
  const Rect c = BoxOf(w, "C");
  SendMouse(w, MouseAction::kPress, {c.left + 3, (c.top + c.bottom) / 2});
  SendMouse(w, MouseAction::kRelease, {c.left + 3, (c.top + c.bottom) / 2});
  RunPostedMessages();
  ASSERT_EQ(St(w).selection.entry, PlanFindEntry(St(w).plan, NameKey("C")));
  auto framed = [&](const std::vector<DrawRecord>& records) {
    std::vector<std::string> names;
    for (const char* name : {"S", "A", "B", "C"}) {
      const Rect box = BoxOf(w, name);
      for (const DrawRecord& r : records) {
        if (r.kind == DrawRecord::Kind::kRectangle && r.hollow && r.color == kPlanChainColor && r.rect == box) {
          names.push_back(name);
          break;
        }
      }
    }
    return names;
  };
  std::vector<DrawRecord> drawn = Repaint(w);
  EXPECT_EQ(framed(drawn), (std::vector<std::string>{"S", "B", "C"}));
  const PlanLinkRoute bc = Route(w, "B", "C");
  EXPECT_GE(LineAt(drawn, bc.points[1], bc.points[2], kPlanChainColor), 0);
  const PlanLinkRoute ac = Route(w, "A", "C");
  EXPECT_EQ(LineAt(drawn, ac.points[1], ac.points[2], kPlanChainColor), -1);
  EXPECT_EQ(LineAt(drawn, ac.points[1], ac.points[2], kGrid), -1) << "links are off";

  // A new selection erases the old chain before the new one is drawn.
  const Rect a = BoxOf(w, "A");
  {
    DrawRecording recording;
    SendMouse(w, MouseAction::kPress, {a.left + 3, (a.top + a.bottom) / 2});
    SendMouse(w, MouseAction::kRelease, {a.left + 3, (a.top + a.bottom) / 2});
    RunPostedMessages();
    UpdateWindow(w);
    EXPECT_EQ(Fills(recording.records(), kBackground), std::vector<Rect>{GetClientRect(w)});
    EXPECT_EQ(framed(recording.records()), (std::vector<std::string>{"A"}));
  }
  EXPECT_EQ(framed(Repaint(w)), (std::vector<std::string>{"A"}));

  Command(w, kCmdShowChain);
  EXPECT_TRUE(framed(Repaint(w)).empty());
}

// Days off of the default calendar are shaded whole in the Day and Week
// scales only, and only when the option is on.
TEST_F(PlanOverlayTest, DaysOffAreShadedInDayAndWeekScalesOnly) {
  AddCalendar(plantest::WeekdayCalendar("Weekdays", {{8 * 60, 16 * 60}}));
  const ColorRef shade = PlanDaysOffShade(kBackground, kGrid);
  struct Case {
    std::uint16_t scale;
    bool shaded;
  } const cases[] = {{kWeek, true}, {kDay, true}, {kMonth, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string name = "P" + std::to_string(c.scale);
    MakePlan(c.scale, {Fixed("A", At(2026, 3, 2), 86400, 1)}, "Weekdays", name);
    WindowHandle w = OpenWindow(name);
    EXPECT_TRUE(Fills(Repaint(w), shade).empty()) << "off";
    Command(w, kCmdShowDaysOff);
    const std::vector<Rect> fills = Fills(Repaint(w), shade);
    Command(w, kCmdShowDaysOff);
    const PlanWindowState& s = St(w);
    if (!c.shaded) {
      EXPECT_TRUE(fills.empty());
    } else {
      ASSERT_FALSE(fills.empty());
      // Each run is a weekend: from a Saturday's 00:00 to a Monday's, or
      // cut at the grid's edges.
      for (const Rect& r : fills) {
        EXPECT_EQ(r.top, s.linesTop);
        EXPECT_EQ(r.bottom, s.client.bottom);
        bool weekend = false;
        for (TimeValue saturday = At(2026, 2, 28); saturday < At(2026, 9, 1); saturday += 7 * 86400) {
          const int from = std::max(X(w, saturday), s.timeLeft);
          const int to = std::min(X(w, saturday + 2 * 86400), s.client.right);
          weekend = weekend || (r.left == from && r.right == to);
        }
        EXPECT_TRUE(weekend) << r.left << "-" << r.right;
      }
      EXPECT_TRUE(std::any_of(fills.begin(), fills.end(),
                              [&](const Rect& r) { return r.left == X(w, At(2026, 3, 7)); }))
          << "the first Saturday";
    }
    DestroyWindow(w);
    RunPostedMessages();
  }
}

}  // namespace
}  // namespace tavlin
