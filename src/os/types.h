// Handles the rest of the program uses to name platform objects without
// seeing the toolkit behind them.
#pragma once

namespace tavlin::platform {

// A window of the program's own window system (frame, child, dialog, control).
class Window;
using WindowHandle = Window*;

// A drawing surface with its selected pen, brush and font (device_context.h).
class DeviceContext;

// Drawing objects made by the program and selected into a device context.
class Pen;
class Brush;
class Font;

// A mouse pointer shape (window.h, LoadCursor).
class Cursor;
using CursorHandle = const Cursor*;

// A menu bar or one of its popups (menu.h).
class Menu;
using MenuHandle = Menu*;

// A table of accelerator keys (menu.h).
struct AcceleratorTable;
using AcceleratorHandle = const AcceleratorTable*;

}  // namespace tavlin::platform
