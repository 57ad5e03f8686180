/*
 * Checks the connector geometry and the link list. It covers elbow routes, arrowhead rows,
 * clipping against a grid spanning 100..300 by 50..200, and boxes of times before the view. The
 * fixture tests write events into a fresh plan, load it, and compare links by entry numbers looked
 * up by name. The same file also checks days off from the plan's default calendar and the view
 * options kept in the profile.
 */
#include "plan/plan_links.h"

#include <gtest/gtest.h>

#include <vector>

#include "plan/plan_test_support.h"
#include "plan/plan_view_options.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

using namespace plantest;
using platform::Point;
using platform::Rect;

TEST(PlanLinkRoute, ElbowsFromTheEndToTheStart) {
  struct Case {
    const char* what;
    Rect pred, succ;
    std::vector<Point> points;
    PlanArrow arrow;
  };
  // All cases use stub 8. On the row below, the turn is at 50 + 8 = 58. The narrow successor is 6
  // wide, so the turn stops at its middle, 60 + 3 = 63.
  const Case cases[] = {
      {"same row: straight", {10, 40, 50, 60}, {70, 40, 90, 60}, {{50, 50}, {70, 50}}, PlanArrow::kRight},
      {"a row below: right past the start, then down onto its top",
       {10, 40, 50, 60}, {50, 80, 150, 100}, {{50, 50}, {58, 50}, {58, 80}}, PlanArrow::kDown},
      {"a row above: up onto its bottom", {10, 80, 50, 100}, {120, 20, 200, 40}, {{50, 90}, {128, 90}, {128, 40}},
       PlanArrow::kUp},
      {"a narrow successor: the turn stays at its middle", {10, 40, 50, 60}, {60, 80, 66, 100},
       {{50, 50}, {63, 50}, {63, 80}}, PlanArrow::kDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanLinkRoute route = PlanRouteLink(c.pred, c.succ, 8);
    EXPECT_EQ(route.points, c.points);
    EXPECT_EQ(route.arrow, c.arrow);
  }
}

TEST(PlanLinkRoute, ArrowheadsWidenAwayFromTheTip) {
  using S = PlanSegment;
  // Pointing down at (20, 30): row 0 lies at y 29 and covers only x 20 (21 excluded). Each further
  // row is one pixel higher and one pixel wider on each side.
  EXPECT_EQ(PlanArrowHead({20, 30}, PlanArrow::kDown, 3),
            (std::vector<S>{{{20, 29}, {21, 29}}, {{19, 28}, {22, 28}}, {{18, 27}, {23, 27}}}));
  EXPECT_EQ(PlanArrowHead({20, 30}, PlanArrow::kUp, 2), (std::vector<S>{{{20, 31}, {21, 31}}, {{19, 32}, {22, 32}}}));
  EXPECT_EQ(PlanArrowHead({20, 30}, PlanArrow::kRight, 2),
            (std::vector<S>{{{19, 30}, {19, 31}}, {{18, 29}, {18, 32}}}));
}

TEST(PlanLinkRoute, SegmentsClipToTheGrid) {
  const Rect grid{100, 50, 300, 200};
  struct Case {
    const char* what;
    PlanSegment in;
    bool kept;
    PlanSegment out;
  };
  // Cut ends land on the grid's edges. Going right, `to` stops at 300, just past the last pixel
  // 299. Going left or up, `from` starts at 299 or 199, since right and bottom are excluded.
  const Case cases[] = {
      {"inside", {{120, 60}, {140, 60}}, true, {{120, 60}, {140, 60}}},
      {"from far left", {{kPlanFarLeft, 60}, {140, 60}}, true, {{100, 60}, {140, 60}}},
      {"past the right edge", {{250, 60}, {400, 60}}, true, {{250, 60}, {300, 60}}},
      {"leftward, both ends cut", {{400, 60}, {0, 60}}, true, {{299, 60}, {99, 60}}},
      {"above the grid", {{120, 10}, {140, 10}}, false, {}},
      {"left of the grid entirely", {{kPlanFarLeft, 60}, {kPlanFarLeft + 8, 60}}, false, {}},
      {"down through the top", {{120, 0}, {120, 80}}, true, {{120, 50}, {120, 80}}},
      {"up through the bottom", {{120, 250}, {120, 100}}, true, {{120, 199}, {120, 100}}},
      {"a vertical one left of the grid", {{90, 60}, {90, 80}}, false, {}},
      {"empty", {{120, 60}, {120, 60}}, false, {}},
      {"slanted", {{120, 60}, {140, 80}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanSegment s = c.in;
    EXPECT_EQ(PlanClipSegment(&s, grid), c.kept);
    if (c.kept) {
      EXPECT_EQ(s, c.out);
    }
  }
}

TEST(PlanLinkRoute, BoxesOfTimesBeforeTheViewLieFarLeft) {
  PlanAxis axis;
  axis.columnScale = 256;  // Day
  axis.viewOrigin = At(2026, 3, 2);
  axis.columnWidth = 96;
  axis.timeLeft = 40;
  // Day columns are 96 wide from x 40. Mar 3 is one column after the origin, at 40 + 96 = 136, and
  // one day ends at 232.
  EXPECT_EQ(PlanLinkBox(axis, At(2026, 3, 3), 86400, 70, 24), (Rect{136, 70, 232, 94}));
  // A start before the origin lies far left, while the end on Mar 3 keeps its real x, 136.
  EXPECT_EQ(PlanLinkBox(axis, At(2026, 3, 1), 2 * 86400, 70, 24), (Rect{kPlanFarLeft, 70, 136, 94}));
  // Both ends lie before the view, and the minimum width still gives a box at kPlanFarLeft.
  EXPECT_EQ(PlanLinkBox(axis, At(2026, 3, 1), 3600, 70, 24),
            (Rect{kPlanFarLeft, 70, kPlanFarLeft + kPlanMinimumBoxWidth, 94}));
  // A zero duration gets the minimum width from its start at 136.
  EXPECT_EQ(PlanLinkBox(axis, At(2026, 3, 3), 0, 70, 24), (Rect{136, 70, 138, 94})) << "a mark";
}

class PlanLinksTest : public PlanFixture {};

// Links join timed events that have records: a missing predecessor or an
// untimed one gives none.
TEST_F(PlanLinksTest, LinksOfTimedEventsOnly) {
  auto plan = NewPlan();
  const TimeValue monday = At(2026, 3, 2);
  // Only A is given a start. B, C and D have start 0 and list predecessors by name.
  Write(*plan, Event("A", kCalcDuration, monday, {{"Time Only", "Open"}}));
  Write(*plan, Event("B", kCalcDuration, 0, {{"Time Only", "Open"}}, {"A"}));
  Write(*plan, Event("C", kCalcDuration, 0, {{"Time Only", "Open"}}, {"B", "A"}));
  // D names a predecessor that was never written. The expected list holds no link into D at all,
  // not even from A.
  Write(*plan, Event("D", kCalcDuration, 0, {{"Time Only", "Open"}}, {"A", "Gone"}));
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  // Entry numbers are looked up by name key and narrowed to uint16_t, as in PlanLinkEnds.
  auto number = [&](const char* name) { return static_cast<std::uint16_t>(PlanFindEntry(*plan, NameKey(name))); };
  std::vector<std::pair<std::uint16_t, std::uint16_t>> links;
  for (const PlanLinkEnds& l : PlanLinks(*plan)) links.emplace_back(l.pred, l.succ);
  // Successors come in key order, and C's links follow its list order, B before A.
  EXPECT_EQ(links, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                       {number("A"), number("B")}, {number("B"), number("C")}, {number("A"), number("C")}}));
}

// Days off are the days the default calendar gives no minute; a plan
// whose default calendar is open every day has none.
TEST_F(PlanLinksTest, DaysOffOfTheDefaultCalendar) {
  // A weekday calendar with one span per day, given in minutes: 8:00 to 16:00.
  AddCalendar(WeekdayCalendar("Weekdays", {{8 * 60, 16 * 60}}));
  struct Case {
    const char* calendar;
    std::vector<bool> off;
  } const cases[] = {
      {"Weekdays", {false, false, false, false, false, true, true, false, false}},
      {"Open", std::vector<bool>(9, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calendar);
    auto plan = NewPlan();
    SetText(plan->header.defaultCalendar, c.calendar);
    ASSERT_GT(PlanWriteHeader(plan.get()), 0);
    ASSERT_EQ(PlanLoad(plan.get(), true), 1);
    // From noon of Monday 2 March: the days are counted from its midnight.
    EXPECT_EQ(PlanDaysOff(plan.get(), At(2026, 3, 2, 12), 9), c.off);
  }
  PlanState unloaded;
  // A state that was never loaded reports no day off for any requested day.
  EXPECT_EQ(PlanDaysOff(&unloaded, At(2026, 3, 2), 3), std::vector<bool>(3, false));
}

TEST(PlanViewOptions, OffUntilWrittenAndKeptPerKey) {
  // Blanks all three keys first, so values left from earlier runs don't change the result. They
  // are blanked again at the end.
  for (PlanViewOption o : {PlanViewOption::kLinks, PlanViewOption::kChain, PlanViewOption::kDaysOff}) {
    ProfileWrite(PlanViewOptionKey(o), "");
  }
  EXPECT_EQ(PlanReadViewOptions(), PlanViewOptions{});
  ASSERT_NE(PlanWriteViewOption(PlanViewOption::kChain, true), 0);
  ASSERT_NE(PlanWriteViewOption(PlanViewOption::kDaysOff, true), 0);
  EXPECT_EQ(ProfileRead("ShowDrivingChain"), "1");
  // Only chain and days off were written on, so links stays false.
  EXPECT_EQ(PlanReadViewOptions(), (PlanViewOptions{false, true, true}));
  ASSERT_NE(PlanWriteViewOption(PlanViewOption::kDaysOff, false), 0);
  EXPECT_EQ(ProfileRead("ShowDaysOff"), "0");
  ProfileWrite("ShowPredecessorLinks", "yes");  // anything but "1" is off
  EXPECT_EQ(PlanReadViewOptions(), (PlanViewOptions{false, true, false}));
  for (PlanViewOption o : {PlanViewOption::kLinks, PlanViewOption::kChain, PlanViewOption::kDaysOff}) {
    ProfileWrite(PlanViewOptionKey(o), "");
  }
}

}  // namespace
}  // namespace tavlin
