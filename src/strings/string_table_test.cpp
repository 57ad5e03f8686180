/*
 * Checks lookups by number, including ids below, between and above the table's rows, and that
 * LoadString cuts, terminates and blanks the caller's buffer.
 */
#include "strings/string_table.h"

#include <gtest/gtest.h>

namespace tavlin {
namespace {

TEST(StringTableTest, TextsByNumber) {
  EXPECT_EQ(StringText(1), "ZT");
  EXPECT_EQ(StringText(8), "Orvanta 2.2");
  EXPECT_EQ(StringText(15), "Calendar \"%s\" has been modified.  Save changes ?");
  EXPECT_EQ(StringText(125), "TAVLIN");
  EXPECT_FALSE(StringText(0).has_value());
  // 9 lies in the gap between 8 and 11, so gaps read as absent.
  EXPECT_FALSE(StringText(9).has_value());
  EXPECT_FALSE(StringText(126).has_value());
}

TEST(StringTableTest, LoadStringCutsToTheBuffer) {
  char buffer[8];
  EXPECT_EQ(LoadString(7, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Orvanta");
  // Capacity 3 leaves room for two characters and the terminator.
  EXPECT_EQ(LoadString(8, buffer, 3), 2);
  EXPECT_STREQ(buffer, "Or");
  EXPECT_EQ(LoadString(10, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LoadString(7, nullptr, 8), 0);
}

}  // namespace
}  // namespace tavlin
