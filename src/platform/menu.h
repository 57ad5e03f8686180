// Menus and accelerator tables, kept as data and looked up by name.
//
// A menu bar is a list of popups; an item has a command id and a text in
// which "&" marks the mnemonic and a tab separates the key shown at the
// right ("&New...\tCtrl+N"). Choosing an item posts kWmCommand (id,
// notification 0, no control) to the window that owns the menu bar.
//
// An accelerator table maps keys to commands. The message loop translates a
// key pressed in the accelerator window with the current table into
// kWmCommand (id, notification kCommandFromAccelerator); a command whose
// menu item is disabled is not sent, as a user could not choose it either.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/types.h"

namespace tavlin::platform {

// Item states.
inline constexpr unsigned kMfEnabled = 0x0000;
inline constexpr unsigned kMfGrayed = 0x0001;
inline constexpr unsigned kMfDisabled = 0x0002;
inline constexpr unsigned kMfChecked = 0x0008;

struct MenuItemTemplate {
  std::string text;  // empty for a separator
  int id = 0;
  unsigned flags = kMfEnabled;
  std::vector<MenuItemTemplate> items;  // a popup when not empty
};

struct MenuTemplate {
  std::string name;
  std::vector<MenuItemTemplate> popups;
};

// Accelerator modifiers.
inline constexpr unsigned kAccelShift = 0x04;
inline constexpr unsigned kAccelControl = 0x08;
inline constexpr unsigned kAccelAlt = 0x10;

struct Accelerator {
  unsigned virtual_key = 0;  // kVk... or an upper-case letter or digit
  unsigned modifiers = 0;
  int command = 0;
};

struct AcceleratorTable {
  std::string name;
  std::vector<Accelerator> keys;
};

// Registering a name again replaces the data (not menus already built).
void RegisterMenu(const MenuTemplate& menu);
const MenuTemplate* FindMenu(std::string_view name);
void RegisterAccelerators(const AcceleratorTable& table);
// The table of that name, or nullptr.
AcceleratorHandle LoadAccelerators(std::string_view name);

// The window whose keys are translated, and that gets the commands
// (RunMessageLoop sets it).
void SetAcceleratorWindow(WindowHandle window);
// The table the message loop translates with; returns the previous one.
AcceleratorHandle SetCurrentAccelerators(AcceleratorHandle table);
AcceleratorHandle CurrentAccelerators();

// The menu bar of a top-level window and its popups.
MenuHandle GetMenu(WindowHandle window);
MenuHandle GetSubMenu(MenuHandle menu, int position);
int GetMenuItemCount(MenuHandle menu);

// Sets an item's state (kMfEnabled, or kMfGrayed | kMfDisabled) by command
// id anywhere in the menu; returns the previous state, or -1 when there is
// no such item.
int EnableMenuItem(MenuHandle menu, int id, unsigned flags);
int CheckMenuItem(MenuHandle menu, int id, bool check);
// Gives the item with this command id a new text ("&Undo Move\tCtrl+Z");
// false when there is no such item.
bool SetMenuItemText(MenuHandle menu, int id, std::string_view text);

struct MenuItemInfo {
  int id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
  bool separator = false;
  bool popup = false;
};
// The items of one menu or popup, in order (the Window popup includes the
// list of MDI children).
std::vector<MenuItemInfo> GetMenuItems(MenuHandle menu);
// The state of the item with this command id anywhere in the menu.
bool FindMenuItem(MenuHandle menu, int id, MenuItemInfo* info);
// Chooses an item as a user would (posts its command). Allows override by test.
bool ChooseMenuItem(MenuHandle menu, int id);

// A window's command bitmap: commands 1 to `count` (40), bit i of the
// bitmap (bit i mod 16 of word i div 16) set when command i is enabled.
#pragma pack(push, 1)
struct CommandBitmap {
  std::uint16_t count = 40;
  std::uint16_t words[8] = {};

  bool Test(int command) const {
    return command >= 0 && command < 128 && ((words[command / 16] >> (command % 16)) & 1) != 0;
  }
  void Set(int command, bool enabled) {
    if (command < 0 || command >= 128) return;
    const auto bit = static_cast<std::uint16_t>(1u << (command % 16));
    if (enabled) {
      words[command / 16] = static_cast<std::uint16_t>(words[command / 16] | bit);
    } else {
      words[command / 16] = static_cast<std::uint16_t>(words[command / 16] & ~bit);
    }
  }
};
#pragma pack(pop)
static_assert(sizeof(CommandBitmap) == 2 + 16);

// Enables or greys and disables each command 1..count of the window's menu
// by its bit. Ids without a menu item are passed over.
void ApplyCommandBitmap(WindowHandle window, const CommandBitmap& bitmap);

}  // namespace tavlin::platform
