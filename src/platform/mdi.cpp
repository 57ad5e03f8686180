// The MDI client and its children.
#include "platform/mdi.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// A child counts only when the client has MDI state, the child is parented to it and the child has
// a subwindow. The child operations below check this first.
bool IsMdiChildOf(Window* client, Window* child) {
  return IsLive(client) && client->mdi && IsLive(child) && child->parent == client && child->sub;
}

// Makes `next` the active child: the one losing it hears first.
void ChangeActive(Window* client, Window* next) {
  MdiClientState& m = *client->mdi;
  Window* old = IsLive(m.active) ? m.active : nullptr;
  if (old == next) return;
  m.active = next;
  // The new active child moves to the front of the client's children, with its icon title, if any,
  // right after it. MdiChildGone relies on this order to pick a successor.
  if (next) {
    auto& kids = client->children;
    kids.erase(std::remove(kids.begin(), kids.end(), next), kids.end());
    kids.insert(kids.begin(), next);
    if (next->icon_title) {
      kids.erase(std::remove(kids.begin(), kids.end(), next->icon_title), kids.end());
      kids.insert(kids.begin() + 1, next->icon_title);
    }
  }
  // The old child is told first, with the new one as lparam. Its handler may destroy or activate
  // windows, so the new child is told only while it is still live and still active.
  if (old && !old->destroyed) SendMessage(old, kWmMdiActivate, 0, WindowParam(next));
  if (next && IsLive(next) && m.active == next) {
    SendMessage(next, kWmMdiActivate, 1, WindowParam(IsLive(old) ? old : nullptr));
  }
  if (next && IsLive(next) && m.active == next && next->sub) {
    if (QMdiArea* area = MdiAreaOf(client)) {
      // syncing stops the subWindowActivated slot in MakeMdiArea from calling back into
      // ChangeActive while Qt's active subwindow is set to match.
      m.syncing = true;
      area->setActiveSubWindow(next->sub);
      m.syncing = false;
    }
  }
  // Keeps the window menu's check mark on the active child.
  RefreshWindowMenu(client);
}

// Closing a child with its close box asks the program.
class SubWindowCloser : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::Close) return false;
    // The close event is ignored so Qt never closes the subwindow itself. Instead kWmClose goes to
    // the program, and DefMdiChildProc's default handling destroys the child.
    e->ignore();
    if (Window* w = WindowOfWidget(obj)) SendMessage(w, kWmClose, 0, 0);
    return true;
  }
};

std::vector<Window*> ChildrenOf(Window* client) {
  std::vector<Window*> out;
  // Creation order, leaving out dead and dying children. This order numbers the window menu
  // entries and gives each child's command id as first_child_id plus its index.
  for (Window* c : client->mdi->creation_order) {
    if (IsLive(c) && !c->destroying) out.push_back(c);
  }
  return out;
}

}  // namespace

QWidget* MakeMdiArea(Window* client, QWidget* parent) {
  auto* area = new QMdiArea(parent);
  area->setBackground(ToQColor(GetSysColor(kColorAppWorkspace)));
  BindWidget(client, area);
  const std::uint64_t serial = client->serial;
  // The captured serial lets the slot ignore signals once the client is gone or its record holds
  // another window. The slot also skips changes made while syncing.
  QObject::connect(area, &QMdiArea::subWindowActivated, area, [client, serial](QMdiSubWindow* sub) {
    if (!IsLive(client) || client->serial != serial || client->mdi->syncing || !sub) return;
    Window* w = WindowOfWidget(sub);
    if (w && !w->destroying && w != client->mdi->active) ChangeActive(client, w);
  });
  return area;
}

QMdiArea* MdiAreaOf(Window* client) {
  return IsLive(client) ? qobject_cast<QMdiArea*>(client->widget.data()) : nullptr;
}

LResult MdiClientProc(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
  return DefWindowProc(window, message, wparam, lparam);
}

WindowHandle MdiCreate(WindowHandle client, const MdiCreateStruct& create) {
  QMdiArea* area = MdiAreaOf(client);
  ClassRecord* cls = FindClass(create.class_name);
  if (!area || !cls || !client->mdi) return nullptr;
  MdiClientState& m = *client->mdi;
  // The id follows the live children: with first_child_id 100 and two children, the new one gets
  // 102.
  const int id = m.first_child_id + static_cast<int>(ChildrenOf(client).size());
  Window* w = NewWindow(WindowKind::kCustom, cls->def.name, create.style | kWsChild, id, client);
  w->cls = cls;
  ++cls->windows;
  w->proc = cls->def.procedure;
  // Extra bytes are kept as two-byte words, rounding up: 5 bytes give 3 words, and a negative
  // count gives none.
  w->words.assign(static_cast<std::size_t>(std::max(0, cls->def.extra_bytes) + 1) / 2, 0);
  w->title = create.title;

  const bool scrolled = (create.style & (kWsHScroll | kWsVScroll)) != 0;
  QWidget* holder = scrolled ? MakeScrolledContainer(w, nullptr) : nullptr;
  QWidget* widget = MakeClientWidget(w, holder);
  if (holder) static_cast<QGridLayout*>(holder->layout())->addWidget(widget, 0, 0);
  auto* sub = new QMdiSubWindow;
  // Qt must not delete the subwindow on close; the window's destruction decides its lifetime.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setWidget(holder ? holder : widget);
  sub->setWindowTitle(ToQt(create.title));
  sub->installEventFilter(new SubWindowCloser(sub));
  area->addSubWindow(sub);
  BindWidget(w, sub);
  w->sub = sub;
  // The subwindow is the outer frame. widget stays the client widget inside it, possibly within
  // the scroll holder.
  w->outer = sub;
  w->widget = widget;
  const std::uint64_t serial = w->serial;
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [w, serial] {
    if (IsLive(w) && w->serial == serial && !w->destroying) MdiChildStateChanged(w);
  });

  const QSize room = area->viewport() ? area->viewport()->size() : area->size();
  const int count = static_cast<int>(m.creation_order.size());
  // A default size is three quarters of the view, at least 200 by 150. A default position steps by
  // one caption height and starts over after eight. With step 20, count 8 lands at 0,0 and count 9
  // at 20,20.
  const int width =
      create.width == kCwUseDefault ? std::max(200, room.width() * 3 / 4) : create.width;
  const int height =
      create.height == kCwUseDefault ? std::max(150, room.height() * 3 / 4) : create.height;
  const int step = GetSystemMetrics(kSmCyCaption);
  const int x = create.x == kCwUseDefault ? (count % 8) * step : create.x;
  const int y = create.y == kCwUseDefault ? (count % 8) * step : create.y;
  sub->setGeometry(x, y, width, height);
  // Recorded before FinishCreate, so code run during creation already finds the child in creation
  // order.
  m.creation_order.push_back(w);
  InvalidateAll(w, true);
  // On failure, only the window menu is refreshed and null is returned.
  if (!FinishCreate(w, create.param)) {
    RefreshWindowMenu(client);
    return nullptr;
  }
  if (create.style & kWsMinimize) {
    sub->showMinimized();
  } else if (create.style & kWsMaximize) {
    sub->showMaximized();
  } else {
    sub->show();
  }
  // Activation and the messages after it can destroy the child, hence each IsLive check. A child
  // gone by the end is reported as null.
  ChangeActive(client, w);
  if (IsLive(w)) MdiChildStateChanged(w);
  if (IsLive(w)) SendSizeIfChanged(w, kSizeRestored);
  return IsLive(w) ? w : nullptr;
}

void MdiChildGone(Window* child) {
  Window* client = child->parent;
  if (!IsLive(client) || !client->mdi) return;
  MdiClientState& m = *client->mdi;
  if (m.active == child) {
    // The successor is the first other live child in the client's children, which ChangeActive
    // keeps with the most recently activated in front. If there is none, no child is active.
    Window* next = nullptr;
    for (Window* c : client->children) {
      if (c != child && c->sub && IsLive(c) && !c->destroying) {
        next = c;
        break;
      }
    }
    ChangeActive(client, next);
  }
  auto& order = m.creation_order;
  order.erase(std::remove(order.begin(), order.end(), child), order.end());
  RefreshWindowMenu(client);
}

void MdiChildStateChanged(Window* child) {
  if (!IsLive(child) || !child->sub || !IsLive(child->parent)) return;
  Window* client = child->parent;
  const bool iconic = child->sub->isMinimized();
  // A minimised child gains an icon title window, owned by it and placed right after it in the
  // client's children. Restoring destroys that window.
  if (iconic && !child->icon_title) {
    Window* title = NewWindow(WindowKind::kIconTitle, "#icontitle", 0, 0, client);
    title->owner = child;
    title->proc = DefWindowProc;
    child->icon_title = title;
    auto& kids = client->children;
    auto it = std::find(kids.begin(), kids.end(), child);
    kids.insert(it == kids.end() ? kids.end() : it + 1, title);
  } else if (!iconic && child->icon_title) {
    DestroyWindow(child->icon_title);
    child->icon_title = nullptr;
  }
}

bool MdiDestroy(WindowHandle client, WindowHandle child) {
  if (!IsMdiChildOf(client, child)) return false;
  return DestroyWindow(child);
}

bool MdiActivate(WindowHandle client, WindowHandle child) {
  if (!IsMdiChildOf(client, child)) return false;
  ChangeActive(client, child);
  return true;
}

WindowHandle MdiGetActive(WindowHandle client) {
  if (!IsLive(client) || !client->mdi) return nullptr;
  Window* a = client->mdi->active;
  return IsLive(a) && !a->destroying ? a : nullptr;
}

bool MdiRestore(WindowHandle client, WindowHandle child) {
  if (!IsMdiChildOf(client, child)) return false;
  child->sub->showNormal();
  MdiChildStateChanged(child);
  SendSizeIfChanged(child, kSizeRestored);
  return true;
}

bool MdiMaximize(WindowHandle client, WindowHandle child) {
  if (!IsMdiChildOf(client, child)) return false;
  child->sub->showMaximized();
  MdiChildStateChanged(child);
  SendSizeIfChanged(child, kSizeMaximized);
  return true;
}

bool MdiNext(WindowHandle client, bool previous) {
  if (!IsLive(client) || !client->mdi) return false;
  const std::vector<Window*> kids = ChildrenOf(client);
  if (kids.size() < 2) return false;
  auto it = std::find(kids.begin(), kids.end(), client->mdi->active);
  // Steps in creation order with wrap-around; an active child not in the list counts as index 0.
  // With three children and the first active, previous picks the third.
  std::size_t i = it == kids.end() ? 0 : static_cast<std::size_t>(it - kids.begin());
  i = previous ? (i + kids.size() - 1) % kids.size() : (i + 1) % kids.size();
  ChangeActive(client, kids[i]);
  return true;
}

namespace {

// The outer size of a child that shows its usable client size, or its size
// now when it has none.
QSize UsableOuterSize(Window* child) {
  const QSize outer = child->sub->size();
  if (!child->usable.isValid() || !child->widget) return outer;
  // Adds the frame around the client widget to the usable size. Outer 420 by 330 around a 400 by
  // 300 client, with usable 300 by 200, gives 320 by 230.
  const QSize client = child->widget->size();
  return {std::max(0, outer.width() - client.width() + child->usable.width()),
          std::max(0, outer.height() - client.height() + child->usable.height())};
}

std::vector<Window*> ShownChildren(Window* client) {
  std::vector<Window*> out;
  for (Window* c : ChildrenOf(client)) {
    // Minimised children are left out, so tiling and cascading do not move icons.
    if (c->sub && !c->sub->isMinimized()) out.push_back(c);
  }
  return out;
}

}  // namespace

// Tiles the children in a grid; a child whose cell is smaller than its
// usable size keeps its usable size (and overlaps the next cell) rather
// than being cut to a size at which it cannot be used.
void MdiTile(WindowHandle client) {
  QMdiArea* area = MdiAreaOf(client);
  if (!area) return;
  const std::vector<Window*> kids = ShownChildren(client);
  if (kids.empty()) return;
  for (Window* c : kids) {
    // Maximised children are restored before being placed in a cell.
    if (c->sub->isMaximized()) c->sub->showNormal();
  }
  const QSize room = area->viewport()->size();
  const int n = static_cast<int>(kids.size());
  int columns = 1;
  while (columns * columns < n) ++columns;
  const int rows = (n + columns - 1) / columns;
  const int cell_w = std::max(1, room.width() / columns);
  const int cell_h = std::max(1, room.height() / rows);
  for (int i = 0; i < n; ++i) {
    Window* c = kids[static_cast<std::size_t>(i)];
    const QSize usable = c->usable.isValid() ? UsableOuterSize(c) : QSize(0, 0);
    c->sub->setGeometry((i % columns) * cell_w, (i / columns) * cell_h,
                        std::max(cell_w, usable.width()), std::max(cell_h, usable.height()));
    SendSizeIfChanged(c, kSizeRestored);
  }
}

// Cascades the children from the top left, each at its usable size, one
// caption height apart, starting again at the top when the next would
// leave the client area.
void MdiCascade(WindowHandle client) {
  QMdiArea* area = MdiAreaOf(client);
  if (!area) return;
  const QSize room = area->viewport()->size();
  const int step = std::max(1, GetSystemMetrics(kSmCyCaption));
  int offset = 0;
  for (Window* c : ShownChildren(client)) {
    if (c->sub->isMaximized()) c->sub->showNormal();
    // A child that never said what it needs gets the size of a new child.
    const QSize size = c->usable.isValid()
                           ? UsableOuterSize(c)
                           : QSize(std::max(200, room.width() * 3 / 4),
                                   std::max(150, room.height() * 3 / 4));
    // Wraps back to the corner only after a child was placed, so the first child sits at 0,0 even
    // when it is larger than the view.
    if (offset > 0 && (offset + size.height() > room.height() || offset + size.width() > room.width())) {
      offset = 0;
    }
    c->sub->setGeometry(offset, offset, size.width(), size.height());
    c->sub->raise();
    SendSizeIfChanged(c, kSizeRestored);
    offset += step;
  }
  // The active child is raised last so it stays on top of the cascade.
  if (Window* active = MdiGetActive(client)) {
    if (active->sub) active->sub->raise();
  }
}

void MdiIconArrange(WindowHandle client) {
  QMdiArea* area = MdiAreaOf(client);
  if (!area) return;
  const QSize room = area->viewport()->size();
  int x = 0;
  // Icons are laid out in rows from the bottom left. A row that would overflow the width starts
  // again at the left, one icon height higher.
  int y = room.height();
  for (Window* c : ChildrenOf(client)) {
    if (!c->sub->isMinimized()) continue;
    const QSize s = c->sub->size();
    if (x > 0 && x + s.width() > room.width()) {
      x = 0;
      y -= s.height();
    }
    c->sub->move(x, y - s.height());
    x += s.width();
  }
}

WindowHandle FindMdiClient(WindowHandle frame) {
  if (!IsLive(frame)) return nullptr;
  for (Window* c : frame->children) {
    if (c->kind == WindowKind::kMdiClient && IsLive(c)) return c;
  }
  return nullptr;
}

void RefreshWindowMenu(Window* client) {
  if (!IsLive(client) || !client->mdi || !client->mdi->window_menu) return;
  std::vector<MenuItemInfo> items;
  const std::vector<Window*> kids = ChildrenOf(client);
  // Entries read like "&2 Report" for the second child, with the active child checked. Their ids
  // are the ones DefFrameProc maps back.
  for (std::size_t i = 0; i < kids.size(); ++i) {
    MenuItemInfo item;
    item.id = client->mdi->first_child_id + static_cast<int>(i);
    item.text = "&" + std::to_string(i + 1) + " " + kids[i]->title;
    item.checked = kids[i] == client->mdi->active;
    items.push_back(item);
  }
  SetMenuWindowList(client->mdi->window_menu, items, TopLevelOf(client));
}

LResult DefFrameProc(WindowHandle frame, WindowHandle client, unsigned message, WParam wparam,
                     LParam lparam) {
  switch (message) {
    case kWmCommand:
      // Only commands with lparam 0 are checked against the window list. An id in range restores
      // the child if it is iconic, then activates it.
      if (IsLive(client) && client->mdi && lparam == 0) {
        const std::vector<Window*> kids = ChildrenOf(client);
        const int index = CommandId(wparam) - client->mdi->first_child_id;
        if (index >= 0 && index < static_cast<int>(kids.size())) {
          Window* c = kids[static_cast<std::size_t>(index)];
          if (IsIconic(c)) MdiRestore(client, c);
          MdiActivate(client, c);
          return 0;
        }
      }
      break;
    case kWmSize:
      if (IsLive(client)) {
        const Point size = PointFromLParam(lparam);
        // The client is made to fill the frame, and the message is not passed on.
        MoveWindow(client, 0, 0, size.x, size.y, true);
      }
      return 0;
    case kWmSetFocus:
      // Focus given to the frame is passed on to the active child, if any.
      if (WindowHandle active = MdiGetActive(client)) SetFocus(active);
      return 0;
    default:
      break;
  }
  return DefWindowProc(frame, message, wparam, lparam);
}

LResult DefMdiChildProc(WindowHandle child, unsigned message, WParam wparam, LParam lparam) {
  // A close request destroys the child through MdiDestroy; other messages take the default path.
  if (message == kWmClose && IsLive(child) && child->sub) {
    MdiDestroy(child->parent, child);
    return 0;
  }
  return DefWindowProc(child, message, wparam, lparam);
}

}  // namespace tavlin::platform
