// Pens, brushes and fonts that delete themselves, and selections that put
// the object selected before back when they end.
#pragma once

#include "platform/device_context.h"

namespace tavlin::childwin {

template <class Object>
class ScopedObject {
 public:
  explicit ScopedObject(Object* object) : object_(object) {}
  ~ScopedObject() {
    if (object_) platform::DeleteObject(object_);
  }
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;
  Object* get() const { return object_; }

 private:
  Object* object_;
};
using ScopedPen = ScopedObject<platform::Pen>;
using ScopedBrush = ScopedObject<platform::Brush>;
using ScopedFont = ScopedObject<platform::Font>;

// Selects an object into a device context for the life of the selection.
class ScopedSelection {
 public:
  ScopedSelection(platform::DeviceContext* dc, platform::Pen* pen)
      : dc_(dc), pen_(dc ? dc->SelectPen(pen) : nullptr) {}
  ScopedSelection(platform::DeviceContext* dc, platform::Brush* brush)
      : dc_(dc), brush_(dc ? dc->SelectBrush(brush) : nullptr) {}
  ScopedSelection(platform::DeviceContext* dc, platform::Font* font)
      : dc_(dc), font_(dc ? dc->SelectFont(font) : nullptr) {}
  ~ScopedSelection() {
    if (!dc_) return;
    if (pen_) dc_->SelectPen(pen_);
    if (brush_) dc_->SelectBrush(brush_);
    if (font_) dc_->SelectFont(font_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;

 private:
  platform::DeviceContext* dc_;
  platform::Pen* pen_ = nullptr;
  platform::Brush* brush_ = nullptr;
  platform::Font* font_ = nullptr;
};

}  // namespace tavlin::childwin
