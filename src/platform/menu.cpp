// Menus from data, accelerator tables, and the enabling of commands.
#include "platform/menu.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <memory>
#include <unordered_set>

#include "platform/mdi.h"
#include "platform/qt_window.h"

namespace tavlin::platform {

// One built menu node: the root holds the bar and each popup holds its QMenu. entries mirror the
// template items and own nested popups through sub. window_list holds the actions that
// SetMenuWindowList appends after them. A MenuHandle points at such a node.
class Menu {
 public:
  struct Entry {
    QAction* action = nullptr;
    int id = 0;
    std::unique_ptr<Menu> sub;
  };
  QMenuBar* bar = nullptr;
  QMenu* popup = nullptr;
  Window* owner = nullptr;
  std::vector<Entry> entries;
  std::vector<QAction*> window_list;

  // Counts and listings therefore include separators and window-list actions, not just template
  // entries.
  QList<QAction*> Actions() const { return bar ? bar->actions() : popup->actions(); }
};

namespace {

// std::less<> lets lookups take a string_view without building a string.
std::map<std::string, MenuTemplate, std::less<>>& Menus() {
  static std::map<std::string, MenuTemplate, std::less<>> menus;
  return menus;
}

// Held through unique_ptr so the table's address, which is the handle, stays fixed as the map
// grows and when the table is registered again.
std::map<std::string, std::unique_ptr<AcceleratorTable>, std::less<>>& Tables() {
  static std::map<std::string, std::unique_ptr<AcceleratorTable>, std::less<>> tables;
  return tables;
}

std::map<const Window*, std::unique_ptr<Menu>>& Bars() {
  static std::map<const Window*, std::unique_ptr<Menu>> bars;
  return bars;
}

// Every node of every built menu; Valid checks handles against this set, so a handle from a
// destroyed menu bar is refused before it is used.
std::unordered_set<const Menu*>& LiveMenus() {
  static std::unordered_set<const Menu*> menus;
  return menus;
}

AcceleratorHandle g_current = nullptr;
Window* g_accel_window = nullptr;
// Serial taken with g_accel_window, so a freed window whose pointer is reused later is not
// mistaken for it.
std::uint64_t g_accel_serial = 0;

// The menu lambdas capture the raw pointer and its serial; the command is posted only if that same
// window still lives.
void PostCommand(Window* owner, std::uint64_t serial, int id) {
  if (IsLive(owner) && owner->serial == serial) {
    PostMessage(owner, kWmCommand, MakeWParam(static_cast<unsigned>(id), 0), 0);
  }
}

// Recurses: an item with children becomes a registered sub-popup, empty text becomes a separator,
// and anything else becomes an action carrying its id.
void Fill(Menu* menu, QMenu* qmenu, const std::vector<MenuItemTemplate>& items, Window* owner) {
  for (const MenuItemTemplate& item : items) {
    Menu::Entry entry;
    entry.id = item.id;
    if (!item.items.empty()) {
      QMenu* child = qmenu->addMenu(ToQt(item.text));
      entry.action = child->menuAction();
      entry.sub = std::make_unique<Menu>();
      entry.sub->popup = child;
      entry.sub->owner = owner;
      LiveMenus().insert(entry.sub.get());
      Fill(entry.sub.get(), child, item.items, owner);
    } else if (item.text.empty()) {
      entry.action = qmenu->addSeparator();
    } else {
      QAction* action = qmenu->addAction(ToQt(item.text));
      // The id in data lets GetMenuItems report it and FindAction match window-list actions.
      action->setData(item.id);
      action->setEnabled((item.flags & (kMfGrayed | kMfDisabled)) == 0);
      if (item.flags & kMfChecked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      const std::uint64_t serial = owner->serial;
      const int id = item.id;
      // The action is the connection's context, so the connection ends when the action is deleted.
      QObject::connect(action, &QAction::triggered, action,
                       [owner, serial, id] { PostCommand(owner, serial, id); });
      entry.action = action;
    }
    menu->entries.push_back(std::move(entry));
  }
}

// Unregisters the node and its nested nodes before the tree is freed, so their handles fail Valid.
void Forget(Menu* menu) {
  LiveMenus().erase(menu);
  for (auto& e : menu->entries) {
    if (e.sub) Forget(e.sub.get());
  }
}

// Depth first, template entries before the window list; the first match wins. Popup entries are
// never matched themselves.
QAction* FindAction(Menu* menu, int id) {
  for (auto& e : menu->entries) {
    if (e.sub) {
      if (QAction* a = FindAction(e.sub.get(), id)) return a;
    } else if (e.action && !e.action->isSeparator() && e.id == id) {
      return e.action;
    }
  }
  for (QAction* a : menu->window_list) {
    if (!a->isSeparator() && a->data().toInt() == id) return a;
  }
  return nullptr;
}

bool Valid(MenuHandle menu) { return menu && LiveMenus().count(menu) != 0; }

}  // namespace

// Menus already built are not changed.
void RegisterMenu(const MenuTemplate& menu) { Menus()[menu.name] = menu; }

const MenuTemplate* FindMenu(std::string_view name) {
  auto it = Menus().find(name);
  return it == Menus().end() ? nullptr : &it->second;
}

void RegisterAccelerators(const AcceleratorTable& table) {
  auto& slot = Tables()[table.name];
  if (slot) {
    *slot = table;  // keeps handles already given out valid
  } else {
    slot = std::make_unique<AcceleratorTable>(table);
  }
}

AcceleratorHandle LoadAccelerators(std::string_view name) {
  auto it = Tables().find(name);
  return it == Tables().end() ? nullptr : it->second.get();
}

AcceleratorHandle SetCurrentAccelerators(AcceleratorHandle table) {
  return std::exchange(g_current, table);
}

AcceleratorHandle CurrentAccelerators() { return g_current; }

void SetAcceleratorWindow(Window* window) {
  g_accel_window = window;
  g_accel_serial = window ? window->serial : 0;
}

bool TranslateAcceleratorKey(Window* target, unsigned vk, unsigned mods) {
  Window* aw = g_accel_window;
  // Nothing is translated when the accelerator window is gone or replaced, or when the key's
  // target is gone.
  if (!IsLive(aw) || aw->serial != g_accel_serial || !IsLive(target)) return false;
  if (QApplication::activeModalWidget()) return false;
  // Keys from another top-level window are not translated.
  if (TopLevelOf(target) != TopLevelOf(aw)) return false;
  // The MDI keys: Ctrl+F6 the next child; Ctrl+F4, and Ctrl+W as Linux
  // programs close a document, close the active child.
  if (mods == kAccelControl && (vk == kVkF4 || vk == kVkF6 || vk == 'W')) {
    // These keys are checked before the table, so a table entry for one of them never fires;
    // without an MDI client the key is left untranslated.
    WindowHandle client = FindMdiClient(aw);
    if (!client) return false;
    if (vk == kVkF6) return MdiNext(client);
    // Ctrl+F4 and Ctrl+W are consumed even when no child is active; the posted kWmClose reaches
    // DefMdiChildProc, which destroys the child through the client.
    if (WindowHandle active = MdiGetActive(client)) PostMessage(active, kWmClose, 0, 0);
    return true;
  }
  if (!g_current) return false;
  // The first entry whose key and modifiers match exactly wins, so Ctrl+Shift+N does not match
  // Ctrl+N.
  for (const Accelerator& key : g_current->keys) {
    if (key.virtual_key != vk || key.modifiers != mods) continue;
    MenuItemInfo info;
    // A disabled item lets the key go on to the window; a command with no menu item is still sent.
    if (aw->menu && FindMenuItem(aw->menu, key.command, &info) && !info.enabled) return false;
    // Sent, so it runs at once, unlike a menu choice, which is posted.
    SendMessage(aw, kWmCommand,
                MakeWParam(static_cast<unsigned>(key.command), kCommandFromAccelerator), 0);
    return true;
  }
  return false;
}

MenuHandle BuildMenuBar(Window* window, std::string_view menu_name) {
  const MenuTemplate* tmpl = FindMenu(menu_name);
  auto* main = qobject_cast<QMainWindow*>(window->outer.data());
  // Only a window whose outer widget is a QMainWindow can have a bar, and the template must be
  // registered.
  if (!tmpl || !main) return nullptr;
  auto root = std::make_unique<Menu>();
  root->bar = main->menuBar();
  root->owner = window;
  LiveMenus().insert(root.get());
  for (const MenuItemTemplate& popup : tmpl->popups) {
    Menu::Entry entry;
    entry.id = popup.id;
    QMenu* qmenu = root->bar->addMenu(ToQt(popup.text));
    entry.action = qmenu->menuAction();
    entry.sub = std::make_unique<Menu>();
    entry.sub->popup = qmenu;
    entry.sub->owner = window;
    LiveMenus().insert(entry.sub.get());
    Fill(entry.sub.get(), qmenu, popup.items, window);
    root->entries.push_back(std::move(entry));
  }
  MenuHandle handle = root.get();
  // GetMenu finds the bar through this map.
  Bars()[window] = std::move(root);
  return handle;
}

void DestroyMenuOf(Window* window) {
  auto it = Bars().find(window);
  if (it == Bars().end()) return;
  Forget(it->second.get());
  Bars().erase(it);
  // Cleared so TranslateAcceleratorKey no longer looks up a freed menu.
  window->menu = nullptr;
}

MenuHandle GetMenu(WindowHandle window) {
  if (!IsLive(window)) return nullptr;
  auto it = Bars().find(window);
  return it == Bars().end() ? nullptr : it->second.get();
}

MenuHandle GetSubMenu(MenuHandle menu, int position) {
  // Positions count every entry; a position holding a plain item or separator gives nullptr
  // because its sub is empty.
  if (!Valid(menu) || position < 0 || position >= static_cast<int>(menu->entries.size())) {
    return nullptr;
  }
  return menu->entries[static_cast<std::size_t>(position)].sub.get();
}

int GetMenuItemCount(MenuHandle menu) {
  return Valid(menu) ? static_cast<int>(menu->Actions().size()) : -1;
}

int EnableMenuItem(MenuHandle menu, int id, unsigned flags) {
  if (!Valid(menu)) return -1;
  QAction* a = FindAction(menu, id);
  if (!a) return -1;
  const int previous =
      a->isEnabled() ? static_cast<int>(kMfEnabled) : static_cast<int>(kMfGrayed | kMfDisabled);
  // Either flag disables the action, so grayed and disabled map to the same state.
  a->setEnabled((flags & (kMfGrayed | kMfDisabled)) == 0);
  return previous;
}

int CheckMenuItem(MenuHandle menu, int id, bool check) {
  if (!Valid(menu)) return -1;
  QAction* a = FindAction(menu, id);
  if (!a) return -1;
  const int previous = a->isChecked() ? static_cast<int>(kMfChecked) : 0;
  // Made checkable first, since Qt ignores setChecked on an action that is not checkable.
  a->setCheckable(true);
  a->setChecked(check);
  return previous;
}

bool SetMenuItemText(MenuHandle menu, int id, std::string_view text) {
  if (!Valid(menu)) return false;
  QAction* a = FindAction(menu, id);
  if (!a) return false;
  a->setText(ToQt(text));
  return true;
}

std::vector<MenuItemInfo> GetMenuItems(MenuHandle menu) {
  std::vector<MenuItemInfo> out;
  if (!Valid(menu)) return out;
  for (QAction* a : menu->Actions()) {
    MenuItemInfo info;
    info.separator = a->isSeparator();
    info.popup = a->menu() != nullptr;
    // Separators and popup actions carry no data, so their id reads 0.
    info.id = a->data().toInt();
    info.text = FromQt(a->text());
    info.enabled = a->isEnabled();
    info.checked = a->isChecked();
    out.push_back(info);
  }
  return out;
}

bool FindMenuItem(MenuHandle menu, int id, MenuItemInfo* info) {
  if (!Valid(menu)) return false;
  QAction* a = FindAction(menu, id);
  if (!a) return false;
  if (info) {
    info->id = id;
    info->text = FromQt(a->text());
    info->enabled = a->isEnabled();
    info->checked = a->isChecked();
    // FindAction never returns a separator or popup action, so these are fixed.
    info->separator = false;
    info->popup = false;
  }
  return true;
}

bool ChooseMenuItem(MenuHandle menu, int id) {
  if (!Valid(menu)) return false;
  QAction* a = FindAction(menu, id);
  // A disabled item refuses the choice as it would a user; trigger then runs the posting lambda.
  if (!a || !a->isEnabled()) return false;
  a->trigger();
  return true;
}

void SetMenuWindowList(MenuHandle menu, const std::vector<MenuItemInfo>& items, Window* frame) {
  if (!Valid(menu) || !menu->popup) return;
  for (QAction* a : menu->window_list) {
    menu->popup->removeAction(a);
    delete a;
  }
  menu->window_list.clear();
  // The old list is removed before this return, so an empty list only clears the popup.
  if (items.empty() || !IsLive(frame)) return;
  menu->window_list.push_back(menu->popup->addSeparator());
  const std::uint64_t serial = frame->serial;
  for (const MenuItemInfo& item : items) {
    QAction* a = menu->popup->addAction(ToQt(item.text));
    a->setData(item.id);
    a->setCheckable(true);
    a->setChecked(item.checked);
    const int id = item.id;
    QObject::connect(a, &QAction::triggered, a,
                     [frame, serial, id] { PostCommand(frame, serial, id); });
    menu->window_list.push_back(a);
  }
}

void ApplyCommandBitmap(WindowHandle window, const CommandBitmap& bitmap) {
  MenuHandle menu = GetMenu(window);
  if (!menu) return;
  // Test covers ids 0 to 127 (8 words of 16 bits), so count is capped there; it starts at 1, so
  // command 0 is never applied.
  const int count = std::min<int>(bitmap.count, 127);
  for (int i = 1; i <= count; ++i) {
    EnableMenuItem(menu, i, bitmap.Test(i) ? kMfEnabled : (kMfGrayed | kMfDisabled));
  }
}

}  // namespace tavlin::platform
