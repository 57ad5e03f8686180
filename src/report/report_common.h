// Small helpers the report procedures share.
#pragma once

#include <algorithm>

#include "os/geometry.h"
#include "platform/device_context.h"

namespace tavlin {

// Selects a font made for the scope; restores the previous one and deletes
// the font when the scope ends.
class ScopedFont {
 public:
  ScopedFont(platform::DeviceContext* dc, platform::Font* font) : dc_(dc), font_(font) {
    if (font_ != nullptr) previous_ = dc_->SelectFont(font_);
  }
  ~ScopedFont() {
    if (font_ == nullptr) return;
    if (previous_ != nullptr) dc_->SelectFont(previous_);
    platform::DeleteObject(font_);
  }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  platform::DeviceContext* dc_;
  platform::Font* font_;
  platform::Font* previous_ = nullptr;
};

// Puts the text color back when the scope ends.
class ColorRefHolder {
 public:
  explicit ColorRefHolder(platform::DeviceContext* dc) : dc_(dc), color_(dc->GetTextColor()) {}
  ~ColorRefHolder() { dc_->SetTextColor(color_); }
  ColorRefHolder(const ColorRefHolder&) = delete;
  ColorRefHolder& operator=(const ColorRefHolder&) = delete;

 private:
  platform::DeviceContext* dc_;
  platform::ColorRef color_;
};

// The current font with underline on (the headings of the reports).
inline platform::Font* RptUnderlinedFont(platform::DeviceContext* dc) {
  platform::LogFont lf;
  if (!platform::GetLogFont(dc->CurrentFont(), &lf)) return nullptr;
  lf.underline = 1;
  return platform::CreateFontIndirect(lf);
}

// An empty band ends the page.
inline bool RptBandEmpty(const platform::Rect& band) {
  return band.right <= band.left || band.bottom <= band.top;
}

}  // namespace tavlin
