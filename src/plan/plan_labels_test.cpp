#include "plan/plan_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

using plantest::At;
using platform::Rect;

constexpr std::uint16_t kDayScale = 256, kWeekScale = 512, kMonthScale = 768, kYearScale = 1024;

struct Label {
  Rect cell;
  std::string text;
  friend bool operator==(const Label&, const Label&) = default;
};

std::vector<Label> Cells(const PlanTimeLabels& labels) {
  std::vector<Label> cells;
  for (const PlanTimeLabel& l : labels.cells) cells.push_back({l.cell, l.text});
  return cells;
}

void PrintTo(const Label& l, std::ostream* os) {
  *os << l.text << " (" << l.cell.left << "," << l.cell.top << "," << l.cell.right << ","
      << l.cell.bottom << ")";
}

// A band 300 wide and 40 high, labels from x 50 in columns of 100 (three
// columns, the last one cut by the band), rows of 20 at the band's foot.
constexpr Rect kBand{0, 0, 300, 40};
constexpr Rect kUpper{0, 0, 300, 20};
constexpr Rect kLower{0, 20, 300, 40};

TEST(PlanTimeLabels, EachScaleLabelsItsColumns) {
  struct Case {
    const char* what;
    std::uint16_t scale;
    TimeValue origin;
    int position;
    bool hasYear;
    std::string year;
    Rect yearRow;
    std::vector<Label> cells;
  } const cases[] = {
      {"day: date above weekday", kDayScale, At(2026, 3, 2), 0, true, "2026", kUpper,
       {{{50, 0, 150, 20}, "Mar 2"}, {{50, 20, 150, 40}, "Mon"},
        {{150, 0, 250, 20}, "Mar 3"}, {{150, 20, 250, 40}, "Tue"},
        {{250, 0, 350, 20}, "Mar 4"}, {{250, 20, 350, 40}, "Wed"}}},
      // Week numbers fill both rows; the last day of each week sits on the
      // column's right edge; the year is the first week's last day's.
      {"week: numbers and last days", kWeekScale, At(2026, 12, 27), 0, true, "2027", kLower,
       {{{50, 0, 150, 40}, "[1]"}, {{150, 0, 250, 40}, "[2]"}, {{250, 0, 350, 40}, "[3]"},
        {{100, 20, 200, 40}, "Jan 2"}, {{200, 20, 300, 40}, "Jan 9"}, {{300, 20, 400, 40}, "Jan 16"}}},
      {"week: no week 0 left of the plan's start", kWeekScale, At(2026, 3, 1), -2, true, "2026", kLower,
       {{{50, 0, 150, 40}, "[-2]"}, {{150, 0, 250, 40}, "[-1]"}, {{250, 0, 350, 40}, "[1]"},
        {{100, 20, 200, 40}, "Mar 7"}, {{200, 20, 300, 40}, "Mar 14"}, {{300, 20, 400, 40}, "Mar 21"}}},
      // The new year stands above January, where December turns into it.
      {"month: names over the year's end", kMonthScale, At(2026, 11, 1), 0, true, "2026", kLower,
       {{{50, 20, 150, 40}, "Nov"}, {{150, 20, 250, 40}, "Dec"}, {{250, 20, 350, 40}, "Jan"},
        {{250, 0, 350, 20}, "2027"}}},
      {"year: years, no corner", kYearScale, At(2025, 1, 1), 0, false, "", Rect{},
       {{{50, 20, 150, 40}, "2025"}, {{150, 20, 250, 40}, "2026"}, {{250, 20, 350, 40}, "2027"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanTimeLabels labels = PlanTimeLabelsFor(c.scale, kBand, 50, 100, c.position, c.origin, 20);
    EXPECT_EQ(labels.hasYear, c.hasYear);
    EXPECT_EQ(labels.year, c.year);
    EXPECT_EQ(labels.yearRow, c.yearRow);
    EXPECT_EQ(Cells(labels), c.cells);
    EXPECT_EQ(labels.stoppedWidth, 0);
  }
}

// The labels end with the last column inside the valid time window, and say
// how wide the labelled columns are.
TEST(PlanTimeLabels, StopAtTheEndOfTheTimeWindow) {
  const PlanTimeLabels years = PlanTimeLabelsFor(kYearScale, kBand, 50, 100, 0, At(2033, 1, 1), 20);
  EXPECT_EQ(Cells(years), (std::vector<Label>{{{50, 20, 150, 40}, "2033"}, {{150, 20, 250, 40}, "2034"}}));
  EXPECT_EQ(years.stoppedWidth, 200);

  const PlanTimeLabels days = PlanTimeLabelsFor(kDayScale, kBand, 50, 100, 0, At(2034, 12, 31), 20);
  EXPECT_EQ(Cells(days), (std::vector<Label>{{{50, 0, 150, 20}, "Dec 31"}, {{50, 20, 150, 40}, "Sun"}}));
  EXPECT_EQ(days.stoppedWidth, 100);
}

}  // namespace
}  // namespace tavlin
