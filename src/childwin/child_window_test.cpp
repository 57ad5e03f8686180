#include "childwin/child_window.h"

#include <gtest/gtest.h>

#include "catalog/catalog.h"

namespace tavlin::childwin {
namespace {

// The command table: what each kind enables with and without the parts of
// the program a command needs.
TEST(KindCommandsTest, FromOneTableAndTheFeatures) {
  struct Case {
    Features features;
    int kind;
    std::vector<int> enabled;
    std::vector<int> greyed;
  };
  const Features none{};
  const Features all{true, true, true};
  const std::vector<Case> cases = {
      // This build: no printing, no reports, plans in the placeholder.
      {none, kKindPlan, {1, 2, 3, 6, 8, 9, 38, 39}, {4, 5, 7, 10, 12, 16, 20, 21, 23, 32, 33, 34, 35}},
      {none, kKindCalendar, {1, 2, 3, 4, 5, 6, 8, 9, 20, 32}, {7, 10, 21, 23, 24, 25, 33, 35}},
      {none, kKindResource, {1, 2, 3, 4, 5, 6, 8, 9}, {7, 10, 20, 21, 23, 32, 33, 35}},
      {all, kKindPlan, {4, 5, 7, 10, 11, 12, 13, 14, 15, 16, 21, 23, 32, 34, 35}, {20, 33}},
      {all, kKindCalendar, {4, 7, 20, 23, 32}, {10, 12, 21, 33, 34, 35}},
      {all, kKindResource, {4, 7, 23, 24, 25}, {10, 20, 21, 32, 33, 35}},
      {all, 0, {}, {1, 2, 4, 9}},
  };
  for (const Case& c : cases) {
    SetFeatures(c.features);
    const platform::CommandBitmap bits = KindCommands(c.kind);
    for (int id : c.enabled) EXPECT_TRUE(bits.Test(id)) << c.kind << " " << id;
    for (int id : c.greyed) EXPECT_FALSE(bits.Test(id)) << c.kind << " " << id;
  }
  SetFeatures({});
}

TEST(KindCommandsTest, NoChildActive) {
  for (bool reports : {false, true}) {
    SetFeatures({false, reports, false});
    const platform::CommandBitmap with = NoChildCommands(true);
    const platform::CommandBitmap without = NoChildCommands(false);
    for (int id : {8, 9, 33, 38, 39}) EXPECT_TRUE(with.Test(id) && without.Test(id)) << id;
    for (int id : {1, 2, 6}) EXPECT_TRUE(with.Test(id) && !without.Test(id)) << id;
    for (int id : {23, 24, 25}) EXPECT_EQ(with.Test(id), reports) << id;
    for (int id : {3, 4, 5, 7, 10, 20, 32}) EXPECT_FALSE(with.Test(id)) << id;
  }
  SetFeatures({});
}

}  // namespace
}  // namespace tavlin::childwin
