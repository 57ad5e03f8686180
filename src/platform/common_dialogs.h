// The common dialogs: choosing a colour, choosing a font, and the printer
// set-up. All go through one set of dialogs, so tests can answer them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "os/geometry.h"
#include "os/types.h"
#include "platform/device_context.h"

namespace tavlin::platform {

using CustomColors = std::array<ColorRef, 16>;

class CommonDialogs {
 public:
  virtual ~CommonDialogs() = default;
  // Starts from `*color` and the 16 custom colours; true when confirmed,
  // with `*color` the choice. The custom colours come back as the user left
  // them, confirmed or not.
  virtual bool ChooseColor(WindowHandle owner, ColorRef* color, CustomColors* custom) = 0;
  // Starts from `*font`; offers screen and printer fonts of `min_points` to
  // `max_points`. True when confirmed: `*font` describes the choice (face,
  // weight, italic, underline, strike-out; height for `printer`, or the
  // screen when nullptr) and `*point_tenths` its size in tenths of a point.
  virtual bool ChooseFont(WindowHandle owner, LogFont* font, int* point_tenths, int min_points,
                          int max_points, DeviceContext* printer) = 0;
  // The printer set-up; true when confirmed (the printer then is the one
  // chosen).
  virtual bool PrintSetup(WindowHandle owner) = 0;
};

bool ChooseColor(WindowHandle owner, ColorRef* color, CustomColors* custom);
// The folder chooser, opened at `start`; the directory chosen, or "" when
// cancelled.
std::string ChooseDirectory(WindowHandle owner, std::string_view start);
bool ChooseFont(WindowHandle owner, LogFont* font, int* point_tenths, int min_points,
                int max_points, DeviceContext* printer);

// The save-file dialog: proposes `*path`, asks before replacing an existing
// file, and gives the chosen path in `*path`; false when cancelled.
// `filter` is a name filter such as "PDF files (*.pdf)".
bool AskSaveFileName(WindowHandle owner, std::string_view caption, std::string_view filter,
                     std::string* path);
// Answers AskSaveFileName instead of the toolkit's dialog while set (an
// empty function restores the dialog). Allows override by test.
using SaveFileAnswer = std::function<bool(WindowHandle owner, std::string* path)>;
void SetSaveFileAnswerForTest(SaveFileAnswer answer);

// The open-file dialog: starts in the folder of `*path` (or at it), offers
// the files of `filter`, and gives the chosen existing file in `*path`;
// false when cancelled.
bool AskOpenFileName(WindowHandle owner, std::string_view caption, std::string_view filter,
                     std::string* path);
// Answers AskOpenFileName instead of the toolkit's dialog while set (an
// empty function restores the dialog). Allows override by test.
using OpenFileAnswer = std::function<bool(WindowHandle owner, std::string* path)>;
void SetOpenFileAnswerForTest(OpenFileAnswer answer);

// Installs dialogs (not owned) and returns the previous ones; nullptr
// restores the toolkit's dialogs. Allows override by test.
CommonDialogs* SetCommonDialogs(CommonDialogs* dialogs);

}  // namespace tavlin::platform
