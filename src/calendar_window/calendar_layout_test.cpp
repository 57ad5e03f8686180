#include "calendar_window/calendar_layout.h"

#include <gtest/gtest.h>

namespace tavlin {
namespace {

using platform::Point;
using platform::Rect;

// cw 8, ch 16, scroll-bar arrows 16 wide and 16 high, vertical bar 16 wide.
CalLayout Sample() { return CalComputeLayout(8, 16, 16, 16, 16); }

TEST(CalendarLayout, ElementsLieWhereTheFontUnitsPutThem) {
  const CalLayout l = Sample();
  EXPECT_EQ(l.title, (Rect{68, 16, 228, 32}));  // 15 cw / 2 + cw, 20 cw wide
  EXPECT_EQ(l.month_bar, (Rect{36, 16, 68, 32}));
  EXPECT_EQ(l.year_bar, (Rect{228, 16, 260, 32}));
  EXPECT_EQ(l.header, (Rect{8, 32, 288, 64}));
  EXPECT_EQ(l.grid, (Rect{8, 64, 288, 256}));
  EXPECT_EQ(CalCellRect(l, 5, 6), (Rect{248, 224, 288, 256}));
  EXPECT_EQ(l.row_height, 20);
  EXPECT_EQ(CalRowBarRect(l, 0), (Rect{304, 32, 320, 52}));
  EXPECT_EQ(CalRowLabelRect(l, 10), (Rect{320, 232, 368, 252}));
  EXPECT_EQ(l.profile_bar, (Rect{368, 32, 384, 253}));
  EXPECT_EQ(l.right_panel, 47 * 8 + 16);
  // The right panel: 36 cw wide, half a line below the band's group line.
  EXPECT_EQ(l.list, (Rect{392, 40, 680, 152}));
  EXPECT_EQ(l.description, (Rect{392, 88, 680, 136}));
  // Buttons 14 cw wide, g = 64 / 3 = 21; first row at 136 + (252 - 56 - 136) / 2.
  EXPECT_EQ(l.buttons[0], (Rect{413, 166, 525, 190}));
  EXPECT_EQ(l.buttons[1], (Rect{546, 166, 658, 190}));
  EXPECT_EQ(l.buttons[2], (Rect{413, 198, 525, 222}));
  EXPECT_EQ(l.client, (platform::Size{3 * 8 + 392 + 288, 17 * 16}));
  // Nothing of the panel reaches past the client area or below the profile.
  EXPECT_LE(l.band.right, l.client.width);
  EXPECT_LE(l.buttons[3].bottom, l.profile.bottom);
  EXPECT_GT(l.list_label.top, l.band.bottom);
}

TEST(CalendarLayout, HitTestFindsTheThreeMouseAreas) {
  const CalLayout l = Sample();
  struct Case {
    Point p;
    CalArea area;
    int index;
  } cases[] = {
      {{8, 64}, CalArea::kGrid, 0},           {{287, 255}, CalArea::kGrid, 41},
      {{50, 100}, CalArea::kGrid, 1 * 7 + 1}, {{8, 32}, CalArea::kHeader, 0},
      {{250, 63}, CalArea::kHeader, 6},       {{304, 32}, CalArea::kProfile, 0},
      {{367, 251}, CalArea::kProfile, 10},    {{330, 60}, CalArea::kProfile, 1},
      {{368, 60}, CalArea::kNone, -1},  // the profile's scroll bar
      {{7, 100}, CalArea::kNone, -1},         {{100, 256}, CalArea::kNone, -1},
  };
  for (const Case& c : cases) {
    int index = 99;
    EXPECT_EQ(CalHitTest(l, c.p, &index), c.area) << c.p.x << "," << c.p.y;
    EXPECT_EQ(index, c.index) << c.p.x << "," << c.p.y;
  }
}

TEST(CalendarLayout, ProfileScrollStaysInsideTheDay) {
  EXPECT_EQ(CalHighestScroll(60), 13);
  EXPECT_EQ(CalTimeLabel(CalRowMinute(0, CalHighestScroll(60), 60)), "13:00");
  EXPECT_EQ(CalHighestScroll(5), 277);
  EXPECT_EQ(CalTimeLabel(CalRowMinute(0, CalHighestScroll(5), 5)), "23:05");
  EXPECT_EQ(CalHighestScroll(45), 13) << "a resolution that is none of the six counts as 60";
  // A start beyond the highest position shows the last rows of the day.
  EXPECT_EQ(CalScrollForStart(420, 60), 7);
  EXPECT_EQ(CalScrollForStart(1400, 60), 13);
  EXPECT_EQ(CalScrollForStart(1435, 5), 277);
  EXPECT_EQ(CalScrollForStart(425, 10), 42);

  struct Case {
    unsigned code;
    int thumb;
    int from;
    int want;
  } cases[] = {
      {platform::kSbLineUp, 0, 0, 0},     {platform::kSbLineUp, 0, 5, 4},
      {platform::kSbLineDown, 0, 13, 13}, {platform::kSbLineDown, 0, 5, 6},
      {platform::kSbPageUp, 0, 10, 0},    {platform::kSbPageUp, 0, 12, 1},
      {platform::kSbPageDown, 0, 5, 13},  {platform::kSbPageDown, 0, 1, 12},
      {platform::kSbTop, 0, 9, 0},        {platform::kSbBottom, 0, 2, 13},
      {platform::kSbThumbTrack, 8, 2, 8}, {platform::kSbThumbPosition, 40, 2, 13},
      {platform::kSbEndScroll, 0, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalScrollProfile(c.code, c.thumb, c.from, 13), c.want) << c.code << " " << c.from;
  }
}

MinuteMap AllAvailable() {
  MinuteMap map;
  map.fill(0);
  return map;
}

TEST(CalendarLayout, RowBarsSplitIntoRunsInProportion) {
  MinuteMap map = AllAvailable();
  for (int m = 495; m < 510; ++m)
    map[m / 8] = static_cast<std::uint8_t>(map[m / 8] | (1 << (m % 8)));
  // 08:00-09:00 in a 20-pixel row: 15 available, 15 unavailable, 30 available.
  const std::vector<CalRun> runs = CalRowRuns(map, 480, 60, 100, 20);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].top, 100);
  EXPECT_EQ(runs[0].bottom, 105);
  EXPECT_FALSE(runs[0].unavailable);
  EXPECT_EQ(runs[1].bottom, 110);
  EXPECT_TRUE(runs[1].unavailable);
  EXPECT_EQ(runs[2].bottom, 120);
  ASSERT_EQ(CalRowRuns(map, 600, 60, 0, 20).size(), 1u);
}

TEST(CalendarLayout, PaintingRowsFollowsTheFirstMinute) {
  MinuteMap map = AllAvailable();
  EXPECT_EQ(CalPaintRows(&map, 2, 1, 7, 60), 1);  // 08:00-10:00 become unavailable
  EXPECT_TRUE(CalMinuteUnavailable(map, 480));
  EXPECT_TRUE(CalMinuteUnavailable(map, 599));
  EXPECT_FALSE(CalMinuteUnavailable(map, 600));
  EXPECT_FALSE(CalMinuteUnavailable(map, 479));
  EXPECT_EQ(CalPaintRows(&map, 1, 1, 7, 60), 0);  // the first is unavailable: all available
  EXPECT_FALSE(CalMinuteUnavailable(map, 480));
  EXPECT_TRUE(CalMinuteUnavailable(map, 540));
  // The last row of the day never reaches past minute 1439.
  MinuteMap before = map;
  EXPECT_EQ(CalPaintRows(&map, 10, 10, 13, 60), 1);
  EXPECT_TRUE(CalMinuteUnavailable(map, 1439));
  map = before;
  // Rows past the end of the day (possible only by a bad position) write nothing beyond it.
  EXPECT_EQ(CalPaintRows(&map, 10, 12, 13, 60), 1);
  EXPECT_TRUE(CalMinuteUnavailable(map, 1380));
}

}  // namespace
}  // namespace tavlin
