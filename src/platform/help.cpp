// The help window.
#include "platform/help.h"

#include <QPointer>
#include <QTextBrowser>
#include <map>
#include <string>

#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

std::map<std::string, std::string, std::less<>>& Texts() {
  static std::map<std::string, std::string, std::less<>> texts;
  return texts;
}

std::map<std::string, QPointer<QTextBrowser>, std::less<>>& Shown() {
  static std::map<std::string, QPointer<QTextBrowser>, std::less<>> shown;
  return shown;
}

}  // namespace

void RegisterHelpText(std::string_view file, std::string_view text) {
  Texts()[std::string(file)] = std::string(text);
}

bool ShowHelp(WindowHandle owner, std::string_view file) {
  auto text = Texts().find(file);
  if (text == Texts().end()) return false;
  EnsureWindowSystem();
  QPointer<QTextBrowser>& window = Shown()[std::string(file)];
  if (!window) {
    window = new QTextBrowser;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenExternalLinks(false);
    window->setWindowTitle(ToQt(std::string(file)) + QStringLiteral(" - Help"));
    window->resize(560, 480);
    if (IsLive(owner)) {
      if (QWidget* top = TopWidgetOf(owner))
        window->move(top->frameGeometry().topLeft() + QPoint(40, 40));
    }
  }
  const QString body = ToQt(text->second);
  if (body.startsWith('<')) {
    window->setHtml(body);
  } else {
    window->setPlainText(body);
  }
  window->moveCursor(QTextCursor::Start);
  window->show();
  window->raise();
  return true;
}

void QuitHelp(std::string_view file) {
  auto it = Shown().find(file);
  if (it == Shown().end()) return;
  if (it->second) {
    it->second->close();
    delete it->second.data();
  }
  Shown().erase(it);
}

bool IsHelpShown(std::string_view file) {
  auto it = Shown().find(file);
  return it != Shown().end() && it->second && it->second->isVisible();
}

}  // namespace tavlin::platform
