// List boxes and combo boxes: filling, selecting and searching. A change
// the program makes here notifies nobody.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include "platform/dialog.h"
#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// Compares two item texts ignoring case, as sorted lists do.
int CompareNoCase(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive);
}
// Gives the widget as W only when the handle is live, belongs to a control and really holds a W.
// Otherwise it gives null, which each caller turns into kLbErr or an empty result.
template <class W>
W* As(WindowHandle w) {
  return IsLive(w) && w->control ? qobject_cast<W*>(w->widget.data()) : nullptr;
}
int FindItem(const QStringList& items, int start, std::string_view text, bool exact) {
  const int n = static_cast<int>(items.size());
  if (n == 0) return kLbErr;
  const QString wanted = ToQt(text);
  // The search starts just after start and wraps around, so every item is tried once. A start
  // below -1 or past the end searches from 0. With four items and start 2, the order is 3, 0, 1,
  // 2.
  const int first = (start < -1 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const QString& item = items[i];
    const bool hit =
        exact ? CompareNoCase(item, wanted) == 0 : item.startsWith(wanted, Qt::CaseInsensitive);
    if (hit) return i;
  }
  return kLbErr;
}

QStringList ListItems(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

QStringList ComboItems(QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

int SortedPosition(const QStringList& items, const QString& text) {
  int i = 0;
  while (i < items.size() && CompareNoCase(items[i], text) <= 0) ++i;
  return i;
}

// Marks changes made by the program so that lists and combo boxes stay quiet.
class FromCode {
 public:
  // Raises from_code for its lifetime and then puts back the earlier value, so an inner change
  // does not clear a flag an outer one still needs. A handle that is not a live control is
  // ignored.
  explicit FromCode(WindowHandle w) : w_(IsLive(w) && w->control ? w : nullptr) {
    if (w_) {
      saved_ = w_->control->from_code;
      w_->control->from_code = true;
    }
  }
  ~FromCode() {
    // The window may have been destroyed during the change, so it is checked again before the flag
    // is written.
    if (w_ && IsLive(w_)) w_->control->from_code = saved_;
  }
  FromCode(const FromCode&) = delete;
  FromCode& operator=(const FromCode&) = delete;

 private:
  WindowHandle w_;
  bool saved_ = false;
};
}  // namespace

// --- lists -----------------------------------------------------------------------------

void ListResetContent(WindowHandle w) {
  auto* list = As<QListWidget>(w);
  if (!list) return;
  FromCode quiet(w);
  list->clear();
}

int ListInsertString(WindowHandle w, int index, std::string_view text) {
  auto* list = As<QListWidget>(w);
  if (!list) return kLbErr;
  FromCode quiet(w);
  const int n = list->count();
  // A negative index or one past the end appends.
  if (index < 0 || index > n) index = n;
  list->insertItem(index, ToQt(text));
  return index;
}

int ListAddString(WindowHandle w, std::string_view text) {
  auto* list = As<QListWidget>(w);
  if (!list) return kLbErr;
  // A sorted list places the text by case-insensitive order; an unsorted one appends.
  const int at = w->control->sorted ? SortedPosition(ListItems(list), ToQt(text)) : list->count();
  return ListInsertString(w, at, text);
}

int ListDeleteString(WindowHandle w, int index) {
  auto* list = As<QListWidget>(w);
  if (!list || index < 0 || index >= list->count()) return kLbErr;
  FromCode quiet(w);
  // takeItem gives up ownership of the item, so it is deleted here. The new count is returned.
  delete list->takeItem(index);
  return list->count();
}

int ListGetCount(WindowHandle w) {
  auto* list = As<QListWidget>(w);
  return list ? list->count() : kLbErr;
}

int ListGetCurSel(WindowHandle w) {
  auto* list = As<QListWidget>(w);
  if (!list) return kLbErr;
  const int row = list->currentRow();
  // The current row counts only while its item is also selected; a current item without selection
  // reports kLbErr.
  return row >= 0 && list->item(row)->isSelected() ? row : kLbErr;
}

int ListSetCurSel(WindowHandle w, int index) {
  auto* list = As<QListWidget>(w);
  if (!list) return kLbErr;
  FromCode quiet(w);
  // Any index out of range, -1 included, clears both the current row and the selection.
  if (index < 0 || index >= list->count()) {
    list->setCurrentRow(-1);
    list->clearSelection();
    return index == -1 ? kLbErr : kLbErr;
  }
  list->setCurrentRow(index);
  list->scrollToItem(list->item(index));
  return index;
}

std::string ListGetText(WindowHandle w, int index) {
  auto* list = As<QListWidget>(w);
  if (!list || index < 0 || index >= list->count()) return {};
  return FromQt(list->item(index)->text());
}

int ListFindString(WindowHandle w, int start, std::string_view prefix) {
  auto* list = As<QListWidget>(w);
  return list ? FindItem(ListItems(list), start, prefix, false) : kLbErr;
}

int ListFindStringExact(WindowHandle w, int start, std::string_view text) {
  auto* list = As<QListWidget>(w);
  return list ? FindItem(ListItems(list), start, text, true) : kLbErr;
}

int ListSelectString(WindowHandle w, int start, std::string_view prefix) {
  const int i = ListFindString(w, start, prefix);
  if (i == kLbErr) return kLbErr;
  return ListSetCurSel(w, i);
}

int ListGetTopIndex(WindowHandle w) {
  auto* list = As<QListWidget>(w);
  if (!list || list->count() == 0) return 0;
  // Reads the item shown at the view's top. An empty list, or no item there, gives 0.
  QListWidgetItem* top = list->itemAt(2, 2);
  return top ? list->row(top) : 0;
}

int ListSetTopIndex(WindowHandle w, int index) {
  auto* list = As<QListWidget>(w);
  if (!list || index < 0 || index >= list->count()) return kLbErr;
  // Scrolls so the item sits at the top. Success returns 0, not the index.
  list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
  return 0;
}

void SetRedraw(WindowHandle w, bool redraw) {
  if (!IsLive(w) || !w->widget) return;
  if (w->control) w->control->redraw = redraw;
  // Turning updates back on repaints at once, so changes made while drawing was off appear.
  w->widget->setUpdatesEnabled(redraw);
  if (redraw) w->widget->update();
}

// --- combo boxes --------------------------------------------------------------------

void ComboResetContent(WindowHandle w) {
  auto* combo = As<QComboBox>(w);
  if (!combo) return;
  FromCode quiet(w);
  // The QSignalBlocker silences the combo's own signals, on top of the from_code flag.
  const QSignalBlocker block(combo);
  combo->clear();
  if (combo->lineEdit()) combo->lineEdit()->clear();
}

int ComboInsertString(WindowHandle w, int index, std::string_view text) {
  auto* combo = As<QComboBox>(w);
  if (!combo) return kLbErr;
  FromCode quiet(w);
  const QSignalBlocker block(combo);
  const int n = combo->count();
  if (index < 0 || index > n) index = n;
  // QComboBox selects the first item put into an empty box, so the selection and the edit text are
  // saved before inserting.
  const QString saved = combo->lineEdit() ? combo->lineEdit()->text() : QString();
  const int current = combo->currentIndex();
  combo->insertItem(index, ToQt(text));
  // A new item selects nothing, as the program decides the selection.
  if (current < 0) {
    combo->setCurrentIndex(-1);
    if (combo->lineEdit()) combo->lineEdit()->setText(saved);
  }
  return index;
}

int ComboAddString(WindowHandle w, std::string_view text) {
  auto* combo = As<QComboBox>(w);
  if (!combo) return kLbErr;
  const int at =
      w->control->sorted ? SortedPosition(ComboItems(combo), ToQt(text)) : combo->count();
  return ComboInsertString(w, at, text);
}

int ComboDeleteString(WindowHandle w, int index) {
  auto* combo = As<QComboBox>(w);
  if (!combo || index < 0 || index >= combo->count()) return kLbErr;
  FromCode quiet(w);
  const QSignalBlocker block(combo);
  combo->removeItem(index);
  return combo->count();
}

int ComboGetCount(WindowHandle w) {
  auto* combo = As<QComboBox>(w);
  return combo ? combo->count() : kLbErr;
}

int ComboGetCurSel(WindowHandle w) {
  auto* combo = As<QComboBox>(w);
  // currentIndex is -1 when nothing is selected.
  return combo ? combo->currentIndex() : kLbErr;
}

int ComboSetCurSel(WindowHandle w, int index) {
  auto* combo = As<QComboBox>(w);
  if (!combo) return kLbErr;
  FromCode quiet(w);
  const QSignalBlocker block(combo);
  // An out-of-range index, -1 included, clears the selection and reports kLbErr.
  if (index < 0 || index >= combo->count()) {
    combo->setCurrentIndex(-1);
    return kLbErr;
  }
  combo->setCurrentIndex(index);
  return index;
}

std::string ComboGetText(WindowHandle w, int index) {
  auto* combo = As<QComboBox>(w);
  if (!combo || index < 0 || index >= combo->count()) return {};
  return FromQt(combo->itemText(index));
}

int ComboFindString(WindowHandle w, int start, std::string_view prefix) {
  auto* combo = As<QComboBox>(w);
  return combo ? FindItem(ComboItems(combo), start, prefix, false) : kLbErr;
}

int ComboFindStringExact(WindowHandle w, int start, std::string_view text) {
  auto* combo = As<QComboBox>(w);
  return combo ? FindItem(ComboItems(combo), start, text, true) : kLbErr;
}

int ComboSelectString(WindowHandle w, int start, std::string_view prefix) {
  const int i = ComboFindString(w, start, prefix);
  if (i == kLbErr) return kLbErr;
  return ComboSetCurSel(w, i);
}

void ComboLimitText(WindowHandle w, int limit) { EditLimitText(w, limit); }
}  // namespace tavlin::platform
