// The multiple-document frame: a top-level frame window, its MDI client
// (CreateWindow "mdiclient" with a ClientCreateStruct as creation parameter)
// and the MDI children inside the client.
//
// Activation: exactly one child is the active one while there are
// children. When it changes, the child losing it hears kWmMdiActivate with
// wparam 0 first, then the child gaining it hears kWmMdiActivate with
// wparam 1; lparam names the other child (0 when there is none). When the
// active child is destroyed it hears its deactivation before kWmDestroy, and
// MdiGetActive already gives the next child (or nullptr for the last one).
//
// The Window popup given in ClientCreateStruct lists the children, in the
// order they were made, with the commands first_child_id, +1, ...; the
// frame's DefFrameProc activates the child of such a command.
//
// An iconic (minimised) child has an icon title: a window below the MDI
// client, owned by the child (GetWindow kGwOwner), that comes right after
// the child in the client's child list.
#pragma once

#include <string>
#include <string_view>

#include "os/types.h"
#include "platform/messages.h"

namespace tavlin::platform {

struct ClientCreateStruct {
  MenuHandle window_menu = nullptr;
  int first_child_id = 0;
};

struct MdiCreateStruct {
  std::string class_name;
  std::string title;
  int x = kCwUseDefault;
  int y = kCwUseDefault;
  int width = kCwUseDefault;
  int height = kCwUseDefault;
  unsigned style = 0;  // kWsHScroll, kWsVScroll, kWsMinimize, kWsMaximize
  LParam param = 0;    // reaches the child with kWmCreate
};

// Creates a child (kWmCreate, kWmSize) and makes it the active one.
WindowHandle MdiCreate(WindowHandle client, const MdiCreateStruct& create);
// Destroys a child: the next one becomes active first.
bool MdiDestroy(WindowHandle client, WindowHandle child);
bool MdiActivate(WindowHandle client, WindowHandle child);
WindowHandle MdiGetActive(WindowHandle client);
bool MdiRestore(WindowHandle client, WindowHandle child);
bool MdiMaximize(WindowHandle client, WindowHandle child);
// Activates the child after the active one (the one before when `previous`).
bool MdiNext(WindowHandle client, bool previous = false);
void MdiTile(WindowHandle client);
void MdiCascade(WindowHandle client);
void MdiIconArrange(WindowHandle client);
// The MDI client of a frame (its child of that class), or nullptr.
WindowHandle FindMdiClient(WindowHandle frame);

// Default processing of a frame: a command of the Window popup's list
// activates that child; kWmSize makes the client fill the frame; the rest
// as DefWindowProc.
LResult DefFrameProc(WindowHandle frame, WindowHandle client, unsigned message, WParam wparam,
                     LParam lparam);
// Default processing of an MDI child: kWmClose destroys it through the
// client; the rest as DefWindowProc.
LResult DefMdiChildProc(WindowHandle child, unsigned message, WParam wparam, LParam lparam);

}  // namespace tavlin::platform
