// The toolkit widgets behind the layer's windows, for the end-to-end tests,
// which deliver key presses and mouse clicks to the real widgets through the
// toolkit's event system. Only code that may use the toolkit (the program
// and its tests) includes this header.
#pragma once

#include "os/types.h"

class QWidget;

namespace tavlin::platform {

// The widget that receives a window's input (a child's client area, a
// control, a dialog's body), nullptr for a dead handle.
QWidget* WidgetOf(WindowHandle window);
// The outermost widget of a window: the frame, a dialog, an MDI child's
// sub-window with its title bar.
QWidget* OuterWidgetOf(WindowHandle window);
// The window a widget (or one of its ancestors) belongs to.
WindowHandle WindowOfNativeWidget(const QWidget* widget);

}  // namespace tavlin::platform
