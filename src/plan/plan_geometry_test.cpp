#include "plan/plan_geometry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plan/plan_file_ops.h"
#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

using plantest::At;

constexpr std::uint16_t kDayScale = 256, kWeekScale = 512, kMonthScale = 768, kYearScale = 1024;

PlanAxis Axis(std::uint16_t scale, TimeValue origin, int width, int left = 0) {
  PlanAxis a;
  a.columnScale = scale;
  a.viewOrigin = origin;
  a.columnWidth = width;
  a.timeLeft = left;
  return a;
}

TEST(PlanGeometry, ScaleOriginAlignsToTheUnit) {
  struct Case {
    std::uint16_t scale;
    TimeValue start, origin;
  } cases[] = {
      {kDayScale, At(2026, 3, 4, 13, 5), At(2026, 3, 4)},
      {kWeekScale, At(2026, 3, 4, 13, 5), At(2026, 3, 1)},   // Wednesday -> the Sunday before
      {kWeekScale, At(2026, 3, 1, 0, 0), At(2026, 3, 1)},    // a Sunday stays
      {kWeekScale + 1, At(2026, 3, 1, 9), At(2026, 2, 23)},  // weeks from Monday
      {kMonthScale, At(2026, 3, 15, 12), At(2026, 3, 1)},
      {kYearScale, At(2026, 7, 4), At(2026, 1, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanScaleOrigin(c.start, c.scale), c.origin) << c.scale;
}

TEST(PlanGeometry, TimeToXInEachScale) {
  struct Case {
    std::uint16_t scale;
    TimeValue origin, time;
    int width, x;
  } cases[] = {
      {kDayScale, At(2026, 3, 1), At(2026, 3, 2, 12), 100, 150},
      {kWeekScale, At(2026, 3, 1), At(2026, 3, 8, 12), 140, 150},
      // 15 March 12:00 lies 14.5/31 of a column into March.
      {kMonthScale, At(1993, 3, 1), At(1993, 3, 15, 12), 310, 145},
      {kMonthScale, At(1993, 1, 1), At(1993, 3, 15, 12), 310, 620 + 145},
      {kYearScale, At(2025, 1, 1), At(2026, 1, 1), 200, 200},
      {kYearScale, At(2024, 1, 1), At(2024, 7, 1, 12), 366, 182},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanTimeToX(Axis(c.scale, c.origin, c.width, 10), c.time), c.x + 10) << c.scale;
  }
  EXPECT_EQ(PlanTimeToX(Axis(kDayScale, At(2026, 3, 1), 100), At(2026, 2, 28)), -1);
}

// Issue: 2,678,399 s x 802 px passes 2^31; computed in 64 bits the last
// second of March lies just left of the April column.
TEST(PlanGeometry, WideColumnsDoNotOverflowAndClipInsteadOfWrapping) {
  const PlanAxis month = Axis(kMonthScale, At(2026, 3, 1), 802);
  EXPECT_EQ(PlanTimeToX(month, At(2026, 3, 31, 23, 59, 59)), 801);
  const PlanAxis week = Axis(kWeekScale, At(2026, 3, 1), 3600);
  EXPECT_EQ(PlanTimeToX(week, At(2026, 3, 7, 23, 59, 59)), 3599);
  // Far right: clipped to the largest coordinate, never negative.
  EXPECT_EQ(PlanTimeToX(Axis(kDayScale, At(2026, 1, 1), 3000), At(2026, 12, 1)), kPlanCoordMax);
}

TEST(PlanGeometry, XToTimeIsTheFirstSecondDrawnAtThePixel) {
  // A press at x maps to a time that maps back to x, in every scale, for
  // widths that do not divide the column's seconds.
  for (std::uint16_t scale : {kDayScale, kWeekScale, kMonthScale, kYearScale}) {
    for (int width : {7, 96, 97, 301, 802}) {
      const PlanAxis axis = Axis(scale, PlanScaleOrigin(At(2026, 2, 11), scale), width, 40);
      for (int x = 40; x < 40 + 5 * width; x += 13) {
        const TimeValue t = PlanXToTime(axis, x);
        EXPECT_EQ(PlanTimeToX(axis, t), x) << scale << " w" << width << " x" << x;
        EXPECT_LT(PlanTimeToX(axis, t - 1), x) << scale << " w" << width << " x" << x;
      }
    }
  }
  // Year: 1 January lies exactly on a column edge and the edge maps back.
  const PlanAxis year = Axis(kYearScale, At(2020, 1, 1), 333);
  EXPECT_EQ(PlanXToTime(year, 3 * 333), At(2023, 1, 1));
}

TEST(PlanGeometry, SnappingIn64Bits) {
  const std::int32_t days9999 = 9999 * 86400;
  const TimeValue late = At(2034, 6, 1);
  const TimeValue snapped = PlanSnapTime(late, days9999);
  EXPECT_EQ((static_cast<std::int64_t>(snapped)) % days9999, 0);
  EXPECT_GE(snapped, 0);
  EXPECT_EQ(PlanSnapTime(At(2026, 3, 2, 11, 59), 3600), At(2026, 3, 2, 12));
  EXPECT_EQ(PlanSnapTime(At(2026, 3, 2, 11, 29), 3600), At(2026, 3, 2, 11));
  EXPECT_EQ(PlanSnapTime(At(2026, 3, 2, 11, 29), 3600, At(2026, 3, 2, 10, 45)), At(2026, 3, 2, 11, 45));
  EXPECT_EQ(PlanSnapTime(12345, 0), 12345);
}

TEST(PlanGeometry, LinesAreAlwaysOneTo255) {
  struct Case {
    int y, first, line;
  } cases[] = {
      {100, 1, 1}, {124, 1, 1}, {125, 1, 2},
      {99, 1, 1},     // just above the area: the first line, not 0
      {-500, 1, 1},
      {100 + 25 * 300, 1, 255},
      {100, 254, 254}, {150, 254, 255}, {200, 254, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanLineAtY(c.y, 100, 25, c.first), c.line) << c.y;
  EXPECT_EQ(PlanLineTop(3, 100, 25, 1), 150);
}

TEST(PlanGeometry, ScrollLimits) {
  // An empty plan (plan end 0) keeps the "at least 1" guard in every scale.
  for (std::uint16_t scale : {kDayScale, kWeekScale, kMonthScale, kYearScale}) {
    EXPECT_EQ(PlanHorizontalMaximum(scale, At(1993, 1, 1), 0, 5), 1) << scale;
  }
  EXPECT_EQ(PlanHorizontalMaximum(kMonthScale, At(2026, 1, 1), At(2027, 5, 1), 5), 15);
  EXPECT_EQ(PlanHorizontalMaximum(kDayScale, At(2026, 1, 1), At(2026, 1, 3), 10), 1);
  // Top line limits: whole lines visible -> 256 - full; none -> 255.
  EXPECT_EQ(PlanTopLineLimit(100 + 25 * 10, 100, 25), 246);
  EXPECT_EQ(PlanTopLineLimit(110, 100, 25), 255);
  EXPECT_EQ(PlanTopLineLimit(100 + 25 * 400, 100, 25), 1);
}

TEST(PlanGeometry, ScrollMovesTowardTheValidWindowAreAllowed) {
  const TimeValue origin = At(2030, 1, 1), right = At(2036, 1, 1) - 1;  // right edge past 2035
  ASSERT_FALSE(TimeInWindow(right));
  EXPECT_TRUE(PlanScrollAllowed(origin, right, At(2029, 1, 1), At(2035, 1, 1) - 1, true, true));
  EXPECT_FALSE(PlanScrollAllowed(origin, right, At(2031, 1, 1), At(2037, 1, 1) - 1, true, true));
  EXPECT_FALSE(PlanScrollAllowed(At(1985, 1, 1), At(1990, 1, 1), At(1984, 1, 1), At(1989, 1, 1), true, false));
}

TEST(PlanGeometry, FileValuesAreClampedToTheDialogLimits) {
  struct Case {
    int width, height, count, mask;
  } cases[] = {
      {100, 25, 1, 0},
      {1, 25, 1, kPlanClampedColumnWidth},
      {100, 0, 1, kPlanClampedLineHeight},
      {100, 25, 0, kPlanClampedResolution},
      {9000, 9000, 20000, kPlanClampedColumnWidth | kPlanClampedLineHeight | kPlanClampedResolution},
  };
  for (const Case& c : cases) {
    PlanHeader h;
    std::memset(&h, 0, sizeof h);
    h.columnWidth = static_cast<std::uint16_t>(c.width);
    h.lineHeight = static_cast<std::uint16_t>(c.height);
    h.resolutionCount = c.count;
    h.resolutionUnit = 1;
    h.resolutionSeconds = c.count * 86400;
    EXPECT_EQ(PlanClampScale(&h), c.mask) << c.width << " " << c.height << " " << c.count;
    // Packed fields are copied before they are compared.
    const int width = h.columnWidth, height = h.lineHeight;
    const std::int32_t count = h.resolutionCount, seconds = h.resolutionSeconds;
    EXPECT_GE(width, kPlanColumnWidthMin);
    EXPECT_GE(height, kPlanLineHeightMin);
    EXPECT_GE(count, 1);
    EXPECT_EQ(seconds, count * 86400);
  }
  EXPECT_EQ(PlanPixels(96, 1), 1);  // never 0 pixels
  EXPECT_EQ(PlanPixels(300, 250), 750);
}

TEST(PlanGeometry, EventSpanClipsToTheView) {
  const PlanAxis axis = Axis(kDayScale, At(2026, 3, 1), 100, 50);
  const TimeValue right = At(2026, 3, 6);
  PlanEventBox b = PlanEventSpan(axis, At(2026, 2, 28), 2 * 86400, right, 549);
  EXPECT_TRUE(b.visible);
  EXPECT_EQ(b.left, 50);
  EXPECT_EQ(b.right, 150);
  EXPECT_EQ(b.clippedSeconds, 86400);
  b = PlanEventSpan(axis, At(2026, 3, 5), 3 * 86400, right, 549);
  EXPECT_EQ(b.right, 550);
  EXPECT_FALSE(PlanEventSpan(axis, At(2026, 2, 27), 2 * 86400, right, 549).visible);
  EXPECT_FALSE(PlanEventSpan(axis, right, 3600, right, 549).visible);
  // A zero-length event is a mark of the minimum width at its start, also
  // at the view's origin; before the origin it is not shown.
  b = PlanEventSpan(axis, At(2026, 3, 5), 0, right, 549);
  EXPECT_TRUE(b.visible);
  EXPECT_EQ(b.right - b.left, kPlanMinimumBoxWidth);
  EXPECT_TRUE(PlanEventSpan(axis, axis.viewOrigin, 0, right, 549).visible);
  EXPECT_FALSE(PlanEventSpan(axis, axis.viewOrigin - 1, 0, right, 549).visible);
}

class PlanScaleLoadTest : public plantest::PlanFixture {};

// A file whose scale would divide by zero is brought into range on open.
TEST_F(PlanScaleLoadTest, OutOfRangeScaleIsClampedOnOpen) {
  auto plan = NewPlan();
  plan->header.columnWidth = 1;
  plan->header.lineHeight = 0;
  plan->header.resolutionCount = 0;
  ASSERT_GT(PlanWriteHeader(plan.get()), 0);
  PlanView view;
  ASSERT_EQ(PlanSaveAs(view, plan.get(), "Odd"), 1);
  plan.reset();
  PlanState again;
  ASSERT_EQ(PlanOpen(&again, dir_, "Odd", kRecOpenReadOnly), 1);
  const int width = again.header.columnWidth, height = again.header.lineHeight;
  const std::int32_t count = again.header.resolutionCount, seconds = again.header.resolutionSeconds;
  EXPECT_EQ(width, kPlanColumnWidthMin);
  EXPECT_EQ(height, kPlanLineHeightMin);
  EXPECT_EQ(count, 1);
  EXPECT_GT(seconds, 0);
}


TEST(PlanGeometry, ShiftOriginByColumns) {
  struct Case {
    std::uint16_t scale;
    TimeValue origin;
    int columns;
    TimeValue want;
  } cases[] = {
      {kDayScale, At(2026, 3, 1), -1, At(2026, 2, 28)},
      {kWeekScale, At(2026, 3, 1), 2, At(2026, 3, 15)},
      {kMonthScale, At(2026, 1, 1), -1, At(2025, 12, 1)},
      {kMonthScale, At(2026, 11, 1), 3, At(2027, 2, 1)},
      {kMonthScale, At(2026, 1, 31), 1, At(2026, 2, 28)},  // the day kept where the month has it
      {kYearScale, At(2026, 1, 1), -2, At(2024, 1, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanShiftOrigin(c.scale, c.origin, c.columns), c.want) << c.scale << " " << c.columns;
  }
}

// A view's edges past 2038 keep their times in 64 bits.
TEST(PlanGeometry, ViewEdgesPastTwoThousandThirtyEight) {
  auto wide = [](int year, int month) {
    DateParts p{};
    p.year = static_cast<std::int16_t>(year - 1900);
    p.mon = static_cast<std::int16_t>(month - 1);
    p.mday = 1;
    return TimeJoinParts64(p);
  };
  EXPECT_EQ(PlanShiftOrigin(kYearScale, At(2030, 1, 1), 10), wide(2040, 1));
  EXPECT_EQ(PlanShiftOrigin(kMonthScale, At(2037, 12, 1), 14), wide(2039, 2));
  PlanAxis year;
  year.columnScale = kYearScale;
  year.viewOrigin = At(2030, 1, 1);
  year.columnWidth = 24;
  EXPECT_EQ(PlanXToTime64(year, 24 * 20), wide(2050, 1));
  EXPECT_EQ(PlanXToTime(year, 24 * 20), INT32_MAX);
  // An event in 2034 lies inside a view that ends in 2050.
  const PlanEventBox z = PlanEventSpan(year, At(2034, 6, 1), 86400, wide(2050, 1), 24 * 20);
  EXPECT_TRUE(z.visible);
  EXPECT_EQ(z.left, PlanTimeToX(year, At(2034, 6, 1)));
  // Moving the right edge from 2050 toward the window is allowed; further away is not.
  EXPECT_TRUE(PlanScrollAllowed(At(2030, 1, 1), wide(2050, 1), At(2029, 1, 1), wide(2049, 1), true, true));
  EXPECT_FALSE(PlanScrollAllowed(At(2030, 1, 1), wide(2050, 1), At(2031, 1, 1), wide(2051, 1), true, true));
  EXPECT_FALSE(PlanScrollAllowed(At(2010, 1, 1), wide(2034, 12), At(2011, 1, 1), wide(2035, 12), false, true));
}

TEST(PlanGeometry, MouseStepByUnitAndZoom) {
  struct Case {
    std::uint16_t unit;
    std::int32_t seconds;
    std::uint16_t scale;
    int width;
    std::int32_t want;
  } cases[] = {
      {kResolutionDays, 7 * 86400, kWeekScale, 96, 86400},
      {kResolutionHours, 86400, kDayScale, 96, 3600},  // Hours x 24: starts snap to whole hours
      {kResolutionMinutes, 60, kWeekScale, 96, 3600},  // 105 minutes a pixel
      {kResolutionMinutes, 60, kDayScale, 96, 1800},    // 15 minutes a pixel
      {kResolutionMinutes, 60, kDayScale, 1440, 300},   // one minute a pixel
      {kResolutionMinutes, 60, kDayScale, 2000, 60},
      {0, 1234, kDayScale, 96, 1234},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanMouseStep(c.unit, c.seconds, c.scale, c.width), c.want) << c.unit << " " << c.width;
  }
}

TEST(PlanGeometry, EndZonesStayInsideTheBox) {
  const PlanZones wide = PlanEventZones(100, 200, 3, false, false);
  EXPECT_EQ(wide.startRight, 103);
  EXPECT_EQ(wide.endLeft, 197);
  const PlanZones narrow = PlanEventZones(100, 102, 3, false, false);  // 2 pixels wide
  EXPECT_EQ(narrow.startRight, 102);
  EXPECT_EQ(narrow.endLeft, 100);
  const PlanZones clipped = PlanEventZones(40, 500, 3, true, true);
  EXPECT_EQ(clipped.startLeft, clipped.startRight);
  EXPECT_EQ(clipped.endLeft, clipped.endRight);
}
}  // namespace
}  // namespace tavlin
