// The window layer's side of the plan's colors and fonts: the desktop
// colors and the fonts of the plan window, as the rules of plan_colors.h
// need them.
#pragma once

#include "os/types.h"
#include "plan/plan_colors.h"

namespace tavlin {

// The desktop colors as the window system has them now, the text color
// taken from a device context of `frame`.
PlanDesktopColors PlanQueryDesktopColors(platform::WindowHandle frame);

// The window system's fonts, measured on a device context of the plan
// window.
class PlanWindowFonts final : public PlanFontDevice {
 public:
  explicit PlanWindowFonts(platform::WindowHandle window) : window_(window) {}
  int PixelsPerInchY() override;
  platform::Font* CreateFont(const platform::LogFont& font) override;
  void DeleteFont(platform::Font* font) override;

 private:
  platform::WindowHandle window_;
};

}  // namespace tavlin
