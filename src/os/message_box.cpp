/*
 * Routes every box through one replaceable presenter pointer, which starts at a presenter that
 * prints "caption: text" to standard error; ScriptedMessageBoxes installs itself on construction,
 * records each box and answers from its queue, falling back like the standard-error presenter to
 * CautiousAnswer.
 */
#include "os/message_box.h"

#include <cstdio>

namespace tavlin::platform {
namespace {

class StderrPresenter : public MessageBoxPresenter {
 public:
  int Show(WindowHandle, std::string_view text, std::string_view caption,
           unsigned style) override {
    // %.* prints each view by its length, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return CautiousAnswer(style);
  }
};

StderrPresenter g_stderr_presenter;
MessageBoxPresenter* g_presenter = &g_stderr_presenter;

}  // namespace

int CautiousAnswer(unsigned style) {
  // Only the button bits count: kMbYesNoCancel | kMbIconQuestion is 0x23, masked to 0x3, so
  // Cancel.
  switch (style & kMbButtonMask) {
    case kMbOkCancel:
    case kMbYesNoCancel:
    case kMbRetryCancel:
      return kIdCancel;
    case kMbAbortRetryIgnore:
      return kIdAbort;
    case kMbYesNo:
      return kIdNo;
    default:
      return kIdOk;
  }
}

int ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                   unsigned style) {
  return g_presenter->Show(owner, text, caption, style);
}

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter) {
  MessageBoxPresenter* previous = g_presenter;
  g_presenter = presenter ? presenter : &g_stderr_presenter;
  return previous;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(SetMessageBoxPresenter(this)) {}

// Restores whatever was installed before, so nested scripts must end in reverse order of
// construction.
ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxPresenter(previous_); }

int ScriptedMessageBoxes::Show(WindowHandle owner, std::string_view text,
                               std::string_view caption, unsigned style) {
  shown_.push_back({owner, std::string(text), std::string(caption), style});
  if (answers_.empty()) return CautiousAnswer(style);
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace tavlin::platform
