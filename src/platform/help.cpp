// The help window.
#include "platform/help.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <map>
#include <string>

#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// A registered help text and its window caption, keyed by file name in Texts().
struct HelpText {
  std::string text;
  std::string title;
};

// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, HelpText, std::less<>>& Texts() {
  static std::map<std::string, HelpText, std::less<>> texts;
  return texts;
}

// The help window: the text with a margin, and a Close button; Escape
// closes it as well. It is not modal: the program goes on beside it.
std::map<std::string, QPointer<QDialog>, std::less<>>& Shown() {
  // One window per file name. QPointer becomes null when the window deletes itself on close, so
  // ShowHelp builds a fresh one next time.
  static std::map<std::string, QPointer<QDialog>, std::less<>> shown;
  return shown;
}

}  // namespace

void RegisterHelpText(std::string_view file, std::string_view text, std::string_view title) {
  // Registering the same name again replaces both text and title. An open window picks them up
  // only at the next ShowHelp.
  Texts()[std::string(file)] = {std::string(text), std::string(title.empty() ? "Help" : title)};
}

bool ShowHelp(WindowHandle owner, std::string_view file) {
  auto text = Texts().find(file);
  if (text == Texts().end()) return false;
  EnsureWindowSystem();
  // operator[] makes an empty slot the first time a file is shown.
  QPointer<QDialog>& window = Shown()[std::string(file)];
  if (!window) {
    // The window has no parent, so it stands on its own. The owner only affects where it is
    // placed.
    window = new QDialog(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(ToQt(text->second.title));
    auto* layout = new QVBoxLayout(window);
    auto* browser = new QTextBrowser(window);
    browser->setObjectName("helpText");
    browser->setOpenExternalLinks(false);
    browser->document()->setDocumentMargin(12);
    layout->addWidget(browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
    window->resize(560, 480);
    // The window is placed 40 px right of and below the owner's frame when the owner is live;
    // otherwise Qt places it.
    if (IsLive(owner)) {
      if (QWidget* top = TopWidgetOf(owner))
        window->move(top->frameGeometry().topLeft() + QPoint(40, 40));
    }
  }
  // The text is set on every call, so a window that is already open is reset to the current text
  // and scrolled back to its start.
  auto* browser = window->findChild<QTextBrowser*>("helpText");
  const QString body = ToQt(text->second.text);
  if (body.startsWith('<')) {
    browser->setHtml(body);
  } else {
    browser->setPlainText(body);
  }
  browser->moveCursor(QTextCursor::Start);
  window->show();
  window->raise();
  return true;
}

void QuitHelp(std::string_view file) {
  auto it = Shown().find(file);
  if (it == Shown().end()) return;
  if (it->second) {
    it->second->close();
    // Deletes at once, rather than waiting for the deferred delete that WA_DeleteOnClose schedules
    // on close.
    delete it->second.data();
  }
  Shown().erase(it);
}

bool IsHelpShown(std::string_view file) {
  auto it = Shown().find(file);
  // A closed window reads false, even while its entry remains in the map.
  return it != Shown().end() && it->second && it->second->isVisible();
}

}  // namespace tavlin::platform
