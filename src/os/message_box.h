// Message boxes. Every box the program shows goes through one presenter: the
// window program installs a real box, tests install a scripted one, and a
// program without windows (the command-line tool) gets a presenter that
// writes the box to standard error and gives the cautious answer.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "os/types.h"

namespace tavlin::platform {

// Buttons (low 4 bits), icon (bits 4-7) and modality of a box.
enum : unsigned {
  kMbOk = 0x0000,
  kMbOkCancel = 0x0001,
  kMbAbortRetryIgnore = 0x0002,
  kMbYesNoCancel = 0x0003,
  kMbYesNo = 0x0004,
  kMbRetryCancel = 0x0005,
  kMbButtonMask = 0x000F,
  kMbIconHand = 0x0010,
  kMbIconQuestion = 0x0020,
  kMbIconExclamation = 0x0030,
  kMbIconAsterisk = 0x0040,
  kMbIconMask = 0x00F0,
  kMbDefButton2 = 0x0100,
  kMbDefButton3 = 0x0200,
  kMbSystemModal = 0x1000,
  kMbTaskModal = 0x2000,
};

// Answers.
enum : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Shows the box and returns the button chosen.
  virtual int Show(WindowHandle owner, std::string_view text, std::string_view caption,
                   unsigned style) = 0;
};

// Shows a box through the installed presenter.
int ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                   unsigned style);

// Installs a presenter (not owned) and returns the previous one; nullptr
// restores the standard-error presenter. Allows override by test.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// The answer a box gives when nobody is there to choose: the one that
// changes nothing (Cancel, No, or the only button).
int CautiousAnswer(unsigned style);

// Test hook: records every box and answers from a script. Installs itself
// for its lifetime and restores the previous presenter afterwards.
class ScriptedMessageBoxes : public MessageBoxPresenter {
 public:
  struct Shown {
    WindowHandle owner;
    std::string text;
    std::string caption;
    unsigned style;
  };

  ScriptedMessageBoxes();
  ~ScriptedMessageBoxes() override;
  ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
  ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

  // Answers given in order; once they run out, each box gets the cautious answer.
  void Answer(int answer) { answers_.push_back(answer); }

  const std::vector<Shown>& shown() const { return shown_; }
  void Clear() { shown_.clear(); answers_.clear(); }

  int Show(WindowHandle owner, std::string_view text, std::string_view caption,
           unsigned style) override;

 private:
  MessageBoxPresenter* previous_;
  std::deque<int> answers_;
  std::vector<Shown> shown_;
};

}  // namespace tavlin::platform
