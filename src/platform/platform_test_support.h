// For test programs of window code: shuts the window system down once after
// the last test, however many of the program's files include this header.
#pragma once

#include <gtest/gtest.h>

#include "platform/window_system.h"

namespace tavlin::platform {

class WindowSystemTestEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { ShutdownWindowSystem(); }
};

inline ::testing::Environment* const kWindowSystemTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowSystemTestEnvironment);

}  // namespace tavlin::platform
