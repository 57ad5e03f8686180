// The window layer's side of the plan's colors and fonts: the desktop
// colors and the fonts of the plan window, as the rules of plan_colors.h
// need them. Everything here is inline and kept out of plan_colors.h, so
// that only code linked with the window layer (the plan window, the
// printed layout) compiles it.
#pragma once

#include "plan/plan_colors.h"
#include "platform/device_context.h"
#include "platform/types.h"
#include "platform/window.h"

namespace tavlin {

// The desktop colors as the window system has them now, the text color
// taken from a device context of `frame`.
inline PlanDesktopColors PlanQueryDesktopColors(platform::WindowHandle frame) {
  PlanDesktopColors colors;
  colors.workspace = platform::GetSysColor(platform::kColorAppWorkspace);
  if (platform::DeviceContext* dc = platform::GetDC(frame)) {
    colors.text = dc->GetTextColor();
    platform::ReleaseDC(frame, dc);
  }
  return colors;
}

// The window system's fonts, measured on a device context of the plan
// window.
class PlanWindowFonts final : public PlanFontDevice {
 public:
  explicit PlanWindowFonts(platform::WindowHandle window) : window_(window) {}
  int PixelsPerInchY() override {
    platform::DeviceContext* dc = platform::GetDC(window_);
    if (dc == nullptr) return 96;  // no window to measure: a common screen
    const int y = dc->GetDeviceCaps(platform::kLogPixelsY);
    platform::ReleaseDC(window_, dc);
    return y;
  }
  platform::Font* CreateFont(const platform::LogFont& font) override {
    return platform::CreateFontIndirect(font);
  }
  void DeleteFont(platform::Font* font) override { platform::DeleteObject(font); }

 private:
  platform::WindowHandle window_;
};

}  // namespace tavlin
