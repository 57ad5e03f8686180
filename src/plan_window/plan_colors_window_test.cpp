/*
 * Checks against the real window system that a new plan's two default font slots become fonts of
 * the same face. Their height is PlanFontHeight at the window's measured resolution for the size
 * value 100. The test also checks that PlanQueryDesktopColors reports the system workspace color.
 */
#include "plan_window/plan_colors_window.h"

#include <gtest/gtest.h>

#include "plan/plan_test_support.h"
#include "platform/device_context.h"
#include "platform/platform_test_support.h"
#include "platform/window.h"
#include "platform/window_system.h"

namespace tavlin {
namespace {

class PlanWindowFontsTest : public plantest::PlanFixture {};

// The plan's default slots become real fonts of the window system, sized
// for the window's screen.
TEST_F(PlanWindowFontsTest, DefaultSlotsBecomeWindowFonts) {
  // A real window of its own class is needed because PixelsPerInchY measures on that window's
  // device context.
  platform::WindowClass window_class;
  window_class.name = "planFontsTest";
  window_class.procedure = platform::DefWindowProc;
  platform::RegisterWindowClass(window_class);
  platform::WindowHandle window =
      platform::CreateWindow("planFontsTest", "Plan", 0, 0, 0, 200, 100, nullptr, 0);
  ASSERT_NE(window, nullptr);

  auto plan = NewPlan();
  PlanWindowFonts fonts(window);
  const int dpi = fonts.PixelsPerInchY();
  ASSERT_GT(dpi, 0);
  PlanFonts made{};
  ASSERT_EQ(PlanLoadFonts(fonts, 0, plan.get(), &made), 2);
  for (int slot = 0; slot < 2; ++slot) {
    platform::LogFont font{};
    ASSERT_TRUE(platform::GetLogFont(made[slot], &font)) << slot;
    EXPECT_EQ(font.height, PlanFontHeight(dpi, 100));
    EXPECT_EQ(platform::FaceName(font), "Arial");
  }
  // Both fonts made above are deleted, and the count returned must be 2.
  EXPECT_EQ(PlanDeleteFonts(fonts, &made), 2);

  PlanDesktopColors colors = PlanQueryDesktopColors(window);
  EXPECT_EQ(colors.workspace, platform::GetSysColor(platform::kColorAppWorkspace));
  platform::DestroyWindow(window);
}

}  // namespace
}  // namespace tavlin
