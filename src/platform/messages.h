// Messages of the window layer: their numbers, how their two parameters are
// packed, and the codes they carry (notifications, scroll codes, keys,
// styles).
//
// The numbers of the system messages are the layer's own and stable; none
// lies between 900 and 1300, where the program's own messages live (992 to
// 1226). Parameters are a word-sized `WParam` and a pointer-sized `LParam`;
// where two 16-bit values travel in one parameter, the low word is the first.
//
//   message              wparam                         lparam
//   kWmCreate            0                              the creation parameter
//   kWmSize              kSizeRestored/Minimized/...    MakeLParam(width, height)
//   kWmEraseBkgnd        the DeviceContext*             0
//   kWmSetFocus          window that lost the focus     0
//   kWmKillFocus         window that gets the focus     0
//   kWmCommand           MakeWParam(id, notification)   the control, 0 for menus and
//                                                       accelerators (notification 1)
//   kWmHScroll/VScroll   MakeWParam(code, position)     the scroll-bar control, 0 for
//                                                       a window's own scroll bar
//   kWmKeyDown           virtual key                    repeat count 1
//   kWmChar              the character (0-255)          0
//   mouse messages       key state (kMk...)             MakeLParam(x, y), signed, client
//   kWmMouseWheel        MakeWParam(key state, delta)    MakeLParam(x, y), client; delta
//   kWmMouseHWheel                                      +120 a notch away from the user
//                                                       (up) or to the right
//   kWmCaptureChanged    0                              the window taking the capture
//   kWmSetCursor         window under the pointer       MakeLParam(hit test, mouse message)
//   kWmMdiActivate       1 activated, 0 deactivated     the other child, or 0
//   kWmInitDialog        the first control taking focus the dialog parameter
//   kWmTimer             the timer id                   0
//
// A double click reaches a window as a second kWmLButtonDown, so that a
// quick second click is never lost.
#pragma once

#include <cstdint>

#include "os/geometry.h"
#include "os/types.h"

namespace tavlin::platform {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// System messages.
inline constexpr unsigned kWmCreate = 0x0001;
inline constexpr unsigned kWmDestroy = 0x0002;
inline constexpr unsigned kWmMove = 0x0003;
inline constexpr unsigned kWmSize = 0x0005;
inline constexpr unsigned kWmSetFocus = 0x0007;
inline constexpr unsigned kWmKillFocus = 0x0008;
inline constexpr unsigned kWmEnable = 0x000A;
inline constexpr unsigned kWmPaint = 0x000F;
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmQueryEndSession = 0x0011;
inline constexpr unsigned kWmQuit = 0x0012;
inline constexpr unsigned kWmEraseBkgnd = 0x0014;
inline constexpr unsigned kWmSetCursor = 0x0020;
inline constexpr unsigned kWmKeyDown = 0x0100;
inline constexpr unsigned kWmKeyUp = 0x0101;
inline constexpr unsigned kWmChar = 0x0102;
inline constexpr unsigned kWmInitDialog = 0x0110;
inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr unsigned kWmTimer = 0x0113;
inline constexpr unsigned kWmHScroll = 0x0114;
inline constexpr unsigned kWmVScroll = 0x0115;
inline constexpr unsigned kWmMouseMove = 0x0200;
inline constexpr unsigned kWmLButtonDown = 0x0201;
inline constexpr unsigned kWmLButtonUp = 0x0202;
inline constexpr unsigned kWmMouseWheel = 0x020A;
inline constexpr unsigned kWmCaptureChanged = 0x0215;
inline constexpr unsigned kWmMouseHWheel = 0x020E;
inline constexpr unsigned kWmMdiActivate = 0x0222;

// One notch of a mouse wheel (the delta of kWmMouseWheel and kWmMouseHWheel).
inline constexpr int kWheelDelta = 120;

// kWmSize kinds.
inline constexpr unsigned kSizeRestored = 0;
inline constexpr unsigned kSizeMinimized = 1;
inline constexpr unsigned kSizeMaximized = 2;

// Mouse key state.
inline constexpr unsigned kMkLButton = 0x0001;
inline constexpr unsigned kMkRButton = 0x0002;
inline constexpr unsigned kMkShift = 0x0004;
inline constexpr unsigned kMkControl = 0x0008;

// kWmSetCursor hit test: the client area.
inline constexpr int kHtClient = 1;

// Control notifications (high word of a kWmCommand wparam).
inline constexpr unsigned kBnClicked = 0;
inline constexpr unsigned kEnSetFocus = 0x0100;
inline constexpr unsigned kEnKillFocus = 0x0200;
inline constexpr unsigned kEnChange = 0x0300;
inline constexpr unsigned kEnUpdate = 0x0400;
inline constexpr unsigned kLbnSelChange = 1;
inline constexpr unsigned kLbnDblClk = 2;
inline constexpr unsigned kLbnSetFocus = 4;
inline constexpr unsigned kLbnKillFocus = 5;
inline constexpr unsigned kCbnSelChange = 1;
inline constexpr unsigned kCbnDblClk = 2;
inline constexpr unsigned kCbnSetFocus = 3;
inline constexpr unsigned kCbnKillFocus = 4;
inline constexpr unsigned kCbnEditChange = 5;
inline constexpr unsigned kCbnEditUpdate = 6;

// The notification of a command that came from an accelerator key.
inline constexpr unsigned kCommandFromAccelerator = 1;

// Scroll codes and scroll-bar kinds.
inline constexpr unsigned kSbLineUp = 0;
inline constexpr unsigned kSbLineLeft = 0;
inline constexpr unsigned kSbLineDown = 1;
inline constexpr unsigned kSbLineRight = 1;
inline constexpr unsigned kSbPageUp = 2;
inline constexpr unsigned kSbPageLeft = 2;
inline constexpr unsigned kSbPageDown = 3;
inline constexpr unsigned kSbPageRight = 3;
inline constexpr unsigned kSbThumbPosition = 4;
inline constexpr unsigned kSbThumbTrack = 5;
inline constexpr unsigned kSbTop = 6;
inline constexpr unsigned kSbLeft = 6;
inline constexpr unsigned kSbBottom = 7;
inline constexpr unsigned kSbRight = 7;
inline constexpr unsigned kSbEndScroll = 8;
inline constexpr int kSbHorz = 0;
inline constexpr int kSbVert = 1;
inline constexpr int kSbCtl = 2;

// Virtual keys.
inline constexpr unsigned kVkBack = 0x08;
inline constexpr unsigned kVkTab = 0x09;
inline constexpr unsigned kVkReturn = 0x0D;
inline constexpr unsigned kVkShift = 0x10;
inline constexpr unsigned kVkControl = 0x11;
inline constexpr unsigned kVkMenu = 0x12;
inline constexpr unsigned kVkEscape = 0x1B;
inline constexpr unsigned kVkSpace = 0x20;
inline constexpr unsigned kVkPrior = 0x21;
inline constexpr unsigned kVkNext = 0x22;
inline constexpr unsigned kVkEnd = 0x23;
inline constexpr unsigned kVkHome = 0x24;
inline constexpr unsigned kVkLeft = 0x25;
inline constexpr unsigned kVkUp = 0x26;
inline constexpr unsigned kVkRight = 0x27;
inline constexpr unsigned kVkDown = 0x28;
inline constexpr unsigned kVkInsert = 0x2D;
inline constexpr unsigned kVkDelete = 0x2E;
// '0'-'9' and 'A'-'Z' are their characters.
inline constexpr unsigned kVkF1 = 0x70;
inline constexpr unsigned kVkF4 = 0x73;
inline constexpr unsigned kVkF6 = 0x75;
inline constexpr unsigned kVkF12 = 0x7B;

// Window styles.
inline constexpr unsigned kWsOverlapped = 0x00000000u;
inline constexpr unsigned kWsPopup = 0x80000000u;
inline constexpr unsigned kWsChild = 0x40000000u;
inline constexpr unsigned kWsMinimize = 0x20000000u;
inline constexpr unsigned kWsVisible = 0x10000000u;
inline constexpr unsigned kWsDisabled = 0x08000000u;
inline constexpr unsigned kWsClipSiblings = 0x04000000u;
inline constexpr unsigned kWsClipChildren = 0x02000000u;
inline constexpr unsigned kWsMaximize = 0x01000000u;
inline constexpr unsigned kWsCaption = 0x00C00000u;
inline constexpr unsigned kWsBorder = 0x00800000u;
inline constexpr unsigned kWsDlgFrame = 0x00400000u;
inline constexpr unsigned kWsVScroll = 0x00200000u;
inline constexpr unsigned kWsHScroll = 0x00100000u;
inline constexpr unsigned kWsSysMenu = 0x00080000u;
inline constexpr unsigned kWsThickFrame = 0x00040000u;
inline constexpr unsigned kWsGroup = 0x00020000u;
inline constexpr unsigned kWsTabStop = 0x00010000u;
inline constexpr unsigned kWsOverlappedWindow = 0x00CF0000u;

// Control styles (low 16 bits of a control's style).
inline constexpr unsigned kBsPushButton = 0x0;
inline constexpr unsigned kBsDefPushButton = 0x1;
inline constexpr unsigned kBsCheckBox = 0x2;
inline constexpr unsigned kBsAutoCheckBox = 0x3;
inline constexpr unsigned kBsRadioButton = 0x4;
inline constexpr unsigned kBsGroupBox = 0x7;
inline constexpr unsigned kBsAutoRadioButton = 0x9;
inline constexpr unsigned kBsTypeMask = 0xF;
inline constexpr unsigned kEsLeft = 0x0000;
inline constexpr unsigned kEsCenter = 0x0001;
inline constexpr unsigned kEsRight = 0x0002;
inline constexpr unsigned kEsMultiLine = 0x0004;
inline constexpr unsigned kEsUpperCase = 0x0008;
inline constexpr unsigned kEsAutoVScroll = 0x0040;
inline constexpr unsigned kEsAutoHScroll = 0x0080;
inline constexpr unsigned kEsReadOnly = 0x0800;
inline constexpr unsigned kEsWantReturn = 0x1000;
inline constexpr unsigned kSsLeft = 0x00;
inline constexpr unsigned kSsCenter = 0x01;
inline constexpr unsigned kSsRight = 0x02;
inline constexpr unsigned kSsIcon = 0x03;
inline constexpr unsigned kSsBlackFrame = 0x07;
inline constexpr unsigned kSsGrayFrame = 0x08;
inline constexpr unsigned kSsLeftNoWordWrap = 0x0C;
inline constexpr unsigned kSsTypeMask = 0x1F;
inline constexpr unsigned kSsNoPrefix = 0x80;
inline constexpr unsigned kLbsNotify = 0x0001;
inline constexpr unsigned kLbsSort = 0x0002;
inline constexpr unsigned kLbsNoSel = 0x4000;
inline constexpr unsigned kCbsSimple = 0x0001;
inline constexpr unsigned kCbsDropDown = 0x0002;
inline constexpr unsigned kCbsDropDownList = 0x0003;
inline constexpr unsigned kCbsTypeMask = 0x0003;
inline constexpr unsigned kCbsAutoHScroll = 0x0040;
inline constexpr unsigned kCbsSort = 0x0100;
inline constexpr unsigned kSbsHorz = 0x0000;
inline constexpr unsigned kSbsVert = 0x0001;

// "Use the default" for a position or size given to CreateWindow.
inline constexpr int kCwUseDefault = static_cast<int>(0x80000000u);

// Packing of two 16-bit values.
constexpr std::uint16_t LoWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HiWord(std::uintptr_t v) {
  return static_cast<std::uint16_t>((v >> 16) & 0xFFFF);
}
constexpr WParam MakeWParam(unsigned low, unsigned high) {
  return static_cast<WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr LParam MakeLParam(int low, int high) {
  return static_cast<LParam>(static_cast<std::uint32_t>(
      (static_cast<unsigned>(low) & 0xFFFFu) | ((static_cast<unsigned>(high) & 0xFFFFu) << 16)));
}

// A point packed in a mouse message's lparam (signed 16-bit coordinates).
constexpr Point PointFromLParam(LParam l) {
  return {static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(l))),
          static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(l)))};
}

// Windows and pointers carried in a parameter.
inline LParam WindowParam(WindowHandle w) { return reinterpret_cast<LParam>(w); }
inline WindowHandle WindowFromWParam(WParam v) { return reinterpret_cast<WindowHandle>(v); }
inline WindowHandle WindowFromParam(LParam v) { return reinterpret_cast<WindowHandle>(v); }
template <class T>
T* PointerFromParam(LParam v) {
  return reinterpret_cast<T*>(v);
}
template <class T>
LParam PointerParam(T* p) {
  return reinterpret_cast<LParam>(p);
}

// kWmCommand parts.
constexpr int CommandId(WParam w) { return LoWord(w); }
constexpr unsigned CommandNotification(WParam w) { return HiWord(w); }
inline WindowHandle CommandControl(LParam l) { return WindowFromParam(l); }

// kWmHScroll / kWmVScroll parts.
constexpr unsigned ScrollCode(WParam w) { return LoWord(w); }
constexpr int ScrollPosition(WParam w) { return static_cast<std::int16_t>(HiWord(w)); }
inline WindowHandle ScrollControl(LParam l) { return WindowFromParam(l); }

}  // namespace tavlin::platform
