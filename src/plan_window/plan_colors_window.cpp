/*
 * Supplies the window system's side of the plan's colors and fonts. PlanQueryDesktopColors reads
 * the system workspace color and the text color of a device context of the frame. PlanWindowFonts
 * implements PlanFontDevice by measuring vertical resolution on the plan window and creating and
 * deleting fonts through platform calls.
 */
#include "plan_window/plan_colors_window.h"

#include "platform/device_context.h"
#include "platform/window.h"

namespace tavlin {

PlanDesktopColors PlanQueryDesktopColors(platform::WindowHandle frame) {
  PlanDesktopColors colors;
  colors.workspace = platform::GetSysColor(platform::kColorAppWorkspace);
  // Without a device context the text color keeps its default.
  if (platform::DeviceContext* dc = platform::GetDC(frame)) {
    colors.text = dc->GetTextColor();
    platform::ReleaseDC(frame, dc);
  }
  return colors;
}

int PlanWindowFonts::PixelsPerInchY() {
  platform::DeviceContext* dc = platform::GetDC(window_);
  if (dc == nullptr) return 96;  // no window to measure: a common screen
  const int y = dc->GetDeviceCaps(platform::kLogPixelsY);
  platform::ReleaseDC(window_, dc);
  return y;
}

platform::Font* PlanWindowFonts::CreateFont(const platform::LogFont& font) {
  return platform::CreateFontIndirect(font);
}

void PlanWindowFonts::DeleteFont(platform::Font* font) { platform::DeleteObject(font); }

}  // namespace tavlin
