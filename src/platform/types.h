// Handles the rest of the program uses to name platform objects without
// seeing the toolkit behind them.
#pragma once

namespace tavlin::platform {

// A window of the program's own window system (frame, child, dialog, control).
class Window;
using WindowHandle = Window*;

}  // namespace tavlin::platform
