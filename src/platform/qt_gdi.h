// Internal to the window layer: the drawing objects behind the handles the
// program holds, and the toolkit fonts made of them.
#pragma once

#include <QFont>
#include <QString>

#include "platform/device_context.h"

namespace tavlin::platform {

class Pen {
 public:
  int style = kPsSolid;
  int width = 1;
  ColorRef color = 0;
  bool stock = false;
};

class Brush {
 public:
  bool hollow = false;
  ColorRef color = 0;
  bool stock = false;
};

class Font {
 public:
  LogFont log;
  bool system = false;  // the system font: the toolkit's default application font
  bool stock = false;
  // The toolkit's font, made once for the resolution last asked for.
  mutable int made_for_dpi = -1;
  mutable QFont made;
};

// Whether a handle names a drawing object that has not been deleted.
bool IsGdiObject(const void* object);
template <class T>
bool IsObject(const T* object) {
  return object && IsGdiObject(object);
}

// The system font at a resolution, the family a logical font asks for, and
// the toolkit font of a font handle (nullptr: the system font).
QFont SystemQFont(int dpi);
QString FamilyFor(const LogFont& log);
QFont QFontOf(const Font* font, int dpi);

}  // namespace tavlin::platform
