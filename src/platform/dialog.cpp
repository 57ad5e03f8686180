// Dialogs from templates: building them, modal and modeless running, the
// dialog's own default processing, and the driver tests act through.
#include "platform/dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <map>

#include "platform/qt_window.h"
#include "platform/test_hooks.h"

namespace tavlin::platform {
namespace {

// Function-local static, so the map exists on first use from any caller; keys are template ids,
// and RegisterDialogTemplate overwrites an existing entry with the same id.
std::map<int, DialogTemplate>& Templates() {
  static std::map<int, DialogTemplate> templates;
  return templates;
}

// Innermost live ModalDialogDriver: each constructor saves the current one and takes its place,
// and each destructor puts the saved one back, so drivers nest like a stack.
ModalDialogDriver* g_driver = nullptr;

// Kinds that never take keyboard focus; they are left out of the tab order and are never chosen as
// a label's buddy.
bool Focusable(ControlKind kind) {
  switch (kind) {
    case ControlKind::kStatic:
    case ControlKind::kIcon:
    case ControlKind::kFrame:
    case ControlKind::kGroupBox:
      return false;
    default:
      return true;
  }
}

// Centred static text is not treated as a label, so AutoLayout gives it a full row instead of
// pairing it with the next field.
bool IsLabel(const ControlTemplate& c) {
  return c.kind == ControlKind::kStatic && !c.text.empty() && (c.style & kSsTypeMask) != kSsCenter;
}

// A single control with a non-zero width or height makes the whole template positioned; only an
// all-zero template goes to AutoLayout.
bool HasGeometry(const DialogTemplate& t) {
  for (const ControlTemplate& c : t.controls) {
    if (c.width != 0 || c.height != 0) return true;
  }
  return false;
}

// Lays out a template that gives no positions: a label beside the field
// after it, the controls after a group box (up to the next group box or
// the next control starting a group of its own) inside it, push buttons
// outside groups in a column on the right.
void AutoLayout(Window* dialog, const DialogTemplate& t, const std::vector<Window*>& made) {
  QWidget* host = dialog->widget;
  auto* root = new QHBoxLayout(host);
  auto* body = new QGridLayout;
  auto* buttons = new QVBoxLayout;
  root->addLayout(body, 1);
  root->addLayout(buttons);
  int body_row = 0;
  QGridLayout* group = nullptr;
  int group_row = 0;
  std::size_t group_start = 0;
  for (std::size_t i = 0; i < t.controls.size(); ++i) {
    const ControlTemplate& c = t.controls[i];
    QWidget* w = made[i] ? made[i]->widget.data() : nullptr;
    // Controls whose creation failed have a null entry in `made` and are skipped, keeping template
    // index and `made` index aligned.
    if (!w) continue;
    if (c.kind == ControlKind::kGroupBox) {
      // The group box gets its own grid, and the controls after it fill that grid until the group
      // closes.
      group = new QGridLayout(static_cast<QGroupBox*>(w));
      group_row = 0;
      group_start = i;
      body->addWidget(w, body_row++, 0, 1, 2);
      continue;
    }
    // A kWsGroup control closes the box unless it comes right after it: with the box at 3, control
    // 4 flagged kWsGroup stays inside, but control 7 flagged kWsGroup goes back to the body.
    if (group && (c.style & kWsGroup) && i != group_start + 1) group = nullptr;
    QGridLayout* grid = group ? group : body;
    int& row = group ? group_row : body_row;
    // Push buttons inside a group box stay in the group's grid; only those outside go to the
    // right-hand column.
    if (!group && (c.kind == ControlKind::kPushButton || c.kind == ControlKind::kDefPushButton)) {
      buttons->addWidget(w);
      continue;
    }
    // The following control is paired only when it was created and is a focusable field, not a
    // button or another group box.
    const bool pair = IsLabel(c) && i + 1 < t.controls.size() &&
                      Focusable(t.controls[i + 1].kind) &&
                      t.controls[i + 1].kind != ControlKind::kPushButton &&
                      t.controls[i + 1].kind != ControlKind::kDefPushButton &&
                      t.controls[i + 1].kind != ControlKind::kGroupBox && made[i + 1];
    if (pair) {
      grid->addWidget(w, row, 0, Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(made[i + 1]->widget, row, 1);
      ++row;
      // Skips the field already placed beside its label.
      ++i;
      continue;
    }
    grid->addWidget(w, row++, 0, 1, 2);
  }
  // The stretch keeps the button column packed at the top.
  buttons->addStretch(1);
  host->adjustSize();
}

Window* MakeDialog(const DialogTemplate& t, WindowHandle owner, DialogProc proc, LParam param,
                   bool modal) {
  EnsureWindowSystem();
  // A stale owner handle is dropped, making the dialog unowned rather than failing.
  if (owner && !IsLive(owner)) owner = nullptr;
  Window* d =
      NewWindow(WindowKind::kDialog, "#32770", kWsPopup | kWsCaption | kWsSysMenu, 0, nullptr);
  d->owner = owner ? TopLevelOf(owner) : nullptr;
  d->proc = DialogWindowProc;
  d->dialog = std::make_unique<DialogState>();
  d->dialog->proc = proc;
  d->dialog->param = param;
  d->dialog->template_id = t.id;
  d->dialog->modal = modal;
  d->title = t.caption;
  QWidget* widget = MakeDialogWidget(d);
  d->widget = widget;
  d->outer = widget;
  widget->setWindowTitle(ToQt(t.caption));
  if (d->owner && d->owner->outer) {
    // winId() forces native windows on both sides so windowHandle() is non-null and the transient
    // parent can be set, which keeps the dialog above its owner.
    widget->winId();
    QWidget* top = d->owner->outer->window();
    top->winId();
    if (widget->windowHandle() && top->windowHandle()) {
      widget->windowHandle()->setTransientParent(top->windowHandle());
    }
  }
  // On failure callers get nullptr; DialogBox turns that into -1.
  if (!FinishCreate(d, 0)) return nullptr;

  const QFontMetrics fm(QApplication::font());
  const int cw = std::max(1, fm.averageCharWidth());
  const int ch = std::max(1, fm.height());
  // Integer conversion from dialog units: with cw = 7, x = 40 gives 40*7/4 = 70 px; with ch = 16,
  // y = 20 gives 20*16/8 = 40 px. Fractions are truncated.
  auto px = [cw](int du) { return du * cw / 4; };
  auto py = [ch](int du) { return du * ch / 8; };
  const bool placed = HasGeometry(t);
  std::vector<Window*> made;
  for (const ControlTemplate& c : t.controls) {
    WindowHandle control = CreateControl(d, c.kind, c.id, c.text, c.style | kWsVisible, px(c.x),
                                         py(c.y), px(c.width), py(c.height));
    made.push_back(control);
    if (control && c.limit > 0) EditLimitText(control, c.limit);
  }
  // Labels lead to the field after them; the tab order is the template's.
  QWidget* previous = nullptr;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!made[i]) continue;
    const ControlTemplate& c = t.controls[i];
    // Only a prefixed label with an ampersand gets a buddy: the next created focusable control,
    // even past frames or icons in between. Its text is set again after switching to plain format.
    if (c.kind == ControlKind::kStatic && !(c.style & kSsNoPrefix) &&
        c.text.find('&') != std::string::npos) {
      for (std::size_t j = i + 1; j < made.size(); ++j) {
        if (made[j] && Focusable(t.controls[j].kind)) {
          auto* label = static_cast<QLabel*>(made[i]->widget.data());
          label->setTextFormat(Qt::PlainText);
          label->setBuddy(made[j]->widget);
          label->setText(ToQt(c.text));
          break;
        }
      }
    }
    if (Focusable(c.kind)) {
      // Tab order is template order over created focusable controls only.
      if (previous) QWidget::setTabOrder(previous, made[i]->widget);
      previous = made[i]->widget;
    }
  }
  if (placed) {
    int width = px(t.width);
    int height = py(t.height);
    // When either dialog size is 0, both grow to fit the controls: a right edge at 300 with cw = 7
    // needs at least 307 px, and the height is the bottom edge plus half a line.
    if (t.width == 0 || t.height == 0) {
      for (Window* m : made) {
        if (!m) continue;
        width = std::max(width, m->widget->geometry().right() + cw);
        height = std::max(height, m->widget->geometry().bottom() + ch / 2);
      }
    }
    widget->setFixedSize(width, height);
  } else {
    AutoLayout(d, t, made);
  }
  return d;
}

void CenterOver(QWidget* dialog, Window* owner) {
  QRect area;
  if (owner && owner->outer) {
    area = owner->outer->window()->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // With neither an owner window nor a screen, the dialog keeps its position.
  if (area.isEmpty()) return;
  QRect r(QPoint(0, 0), dialog->size());
  r.moveCenter(area.center());
  dialog->move(r.topLeft());
}

// Sends kWmInitDialog; answers whether the dialog is still there.
bool InitDialog(Window* d) {
  // The first enabled child control that accepts focus is what the procedure receives in wparam.
  WindowHandle first = nullptr;
  for (Window* c : d->children) {
    if (c->control && c->widget && c->widget->focusPolicy() != Qt::NoFocus &&
        c->widget->isEnabled()) {
      first = c;
      break;
    }
  }
  const LResult focus =
      SendMessage(d, kWmInitDialog, reinterpret_cast<WParam>(first), d->dialog->param);
  // The procedure may destroy the dialog while handling kWmInitDialog; callers then stop.
  if (!IsLive(d)) return false;
  // A non-zero answer moves focus to that control, if it is still alive.
  if (focus && first && IsLive(first)) first->widget->setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& dialog) { Templates()[dialog.id] = dialog; }

const DialogTemplate* FindDialogTemplate(int id) {
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

LResult DialogWindowProc(WindowHandle d, unsigned message, WParam wparam, LParam lparam) {
  DialogProc proc = d->dialog ? d->dialog->proc : nullptr;
  const LResult answer = proc ? proc(d, message, wparam, lparam) : 0;
  // Default processing runs only for messages the procedure answered 0 to, on a live dialog, and
  // never for kWmInitDialog.
  if (!IsLive(d) || message == kWmInitDialog || answer != 0) return answer;
  switch (message) {
    case kWmClose:
      // Close becomes a Cancel click, so the procedure handles Escape, the close box and a Cancel
      // button in one place.
      SendMessage(d, kWmCommand, MakeWParam(kIdDialogCancel, kBnClicked),
                  WindowParam(GetDlgItem(d, kIdDialogCancel)));
      return 0;
    case kWmPaint:
    case kWmEraseBkgnd:
    case kWmSetCursor:
    case kWmQueryEndSession:
      // Painting, cursor and session-end queries fall to DefWindowProc; everything else is
      // answered 0.
      return DefWindowProc(d, message, wparam, lparam);
    default:
      return 0;
  }
}

int DialogBox(int template_id, WindowHandle owner, DialogProc procedure, LParam param) {
  const DialogTemplate* t = FindDialogTemplate(template_id);
  return t ? DialogBox(*t, owner, procedure, param) : -1;
}

int DialogBox(const DialogTemplate& t, WindowHandle owner, DialogProc procedure, LParam param) {
  Window* d = MakeDialog(t, owner, procedure, param, true);
  if (!d) return -1;
  // Saved because `d` is destroyed before the owner is re-enabled.
  Window* const owner_kept = d->owner;
  DialogState& state = *d->dialog;
  // The owner takes no input while the dialog runs: the dialog is modal
  // for the whole program, and the owner counts as disabled. (Disabling
  // the owner's widgets would grey them and lose their focus.)
  if (d->owner) ++d->owner->modal_disabled;
  ModalDialogDriver* driver = g_driver;
  if (driver) driver->NoteOpened(t.id);
  int result = kIdDialogCancel;
  // Skips the loop when init destroyed the dialog or EndDialog was already called during
  // kWmInitDialog; the second case still returns its result.
  if (InitDialog(d) && !state.ended) {
    QWidget* widget = d->widget;
    widget->setWindowModality(Qt::ApplicationModal);
    CenterOver(widget, d->owner);
    widget->show();
    InvalidateAll(d, true);
    QApplication::setActiveWindow(widget);
    // Starts the test driver's first step once the dialog is shown.
    if (driver) PostLayerMessage(d, kLayerDriverStep);
    QEventLoop loop;
    state.loop = &loop;
    PushLoop(&loop);
    while (IsLive(d) && !state.ended && !QuitSeen()) loop.exec();
    PopLoop(&loop);
    // Cleared so a later EndDialog does not exit a loop that has finished.
    if (IsLive(d)) state.loop = nullptr;
  }
  if (IsLive(d)) {
    // A dialog still open here, for example after a quit, gives kIdDialogCancel.
    if (state.ended) result = state.result;
    DestroyWindow(d);
  }
  // The owner takes input again and gets the activation back.
  if (IsLive(owner_kept)) {
    --owner_kept->modal_disabled;
    if (QWidget* top = TopWidgetOf(owner_kept); top && top->isVisible())
      QApplication::setActiveWindow(top);
  }
  return result;
}

WindowHandle CreateDialog(int template_id, WindowHandle owner, DialogProc procedure, LParam param) {
  const DialogTemplate* t = FindDialogTemplate(template_id);
  return t ? CreateDialog(*t, owner, procedure, param) : nullptr;
}

WindowHandle CreateDialog(const DialogTemplate& t, WindowHandle owner, DialogProc procedure,
                          LParam param) {
  Window* d = MakeDialog(t, owner, procedure, param, false);
  // A dialog destroyed during init yields nullptr.
  if (!d || !InitDialog(d)) return nullptr;
  // If EndDialog ran during init, the handle is returned but never shown.
  if (!d->dialog->ended) {
    CenterOver(d->widget, d->owner);
    d->widget->show();
    InvalidateAll(d, true);
    QApplication::setActiveWindow(d->widget);
  }
  return d;
}

bool EndDialog(WindowHandle d, int result) {
  if (!IsLive(d) || !d->dialog) return false;
  d->dialog->ended = true;
  d->dialog->result = result;
  // Wakes the modal loop; a modeless dialog is only hidden and stays alive until DestroyWindow.
  if (d->dialog->loop) d->dialog->loop->exit(0);
  if (!d->dialog->modal && d->widget) d->widget->hide();
  return true;
}

int DialogTemplateId(WindowHandle d) { return IsLive(d) && d->dialog ? d->dialog->template_id : 0; }

void DisableCloseBox(WindowHandle w) {
  if (!IsLive(w) || !w->outer) return;
  w->close_box_disabled = true;
  // Changing a window flag hides a visible top-level widget in Qt, so it is shown again
  // afterwards.
  if (w->outer->isWindow()) {
    const bool visible = w->outer->isVisible();
    w->outer->setWindowFlag(Qt::WindowCloseButtonHint, false);
    if (visible) w->outer->show();
  }
}

// --- the driver ----------------------------------------------------------------------

void DialogDriverStep(Window* d) {
  if (!IsLive(d) || !d->dialog || d->dialog->ended || !g_driver) return;
  DialogState& state = *d->dialog;
  // Act once the dialog's own posted messages have run.
  if (!QueueIsEmpty() && ++state.driver_rounds < 100) {
    PostLayerMessage(d, kLayerDriverStep);
    return;
  }
  state.driver_rounds = 0;
  // The driver gets one Act per dialog. If the dialog is still open on the next step, it is
  // reported as unhandled and cancelled, so a test never hangs on it.
  if (!state.driver_acted) {
    state.driver_acted = true;
    const bool acted = g_driver->Act(d, state.template_id);
    if (acted && IsLive(d) && !state.ended) {
      PostLayerMessage(d, kLayerDriverStep);
      return;
    }
  }
  if (IsLive(d) && !state.ended) {
    g_driver->NoteUnhandled(state.template_id);
    EndDialog(d, kIdDialogCancel);
  }
}

ModalDialogDriver::ModalDialogDriver() : previous_(g_driver) { g_driver = this; }
ModalDialogDriver::~ModalDialogDriver() { g_driver = previous_; }

ModalDialogDriver* ActiveDialogDriver() { return g_driver; }

void ModalDialogDriver::OnDialog(int template_id, Action action) {
  queue_.push_back({template_id, std::move(action)});
}

bool ModalDialogDriver::Act(WindowHandle dialog, int template_id) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    // Id 0 matches any template. The first matching entry in queue order is taken and erased
    // before its action runs, so the action may queue further entries.
    if (it->id != template_id && it->id != 0) continue;
    Action action = std::move(it->action);
    queue_.erase(it);
    if (action) action(dialog);
    return true;
  }
  return false;
}

}  // namespace tavlin::platform
