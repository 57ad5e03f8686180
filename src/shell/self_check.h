// The record file engine's self-test, run by the frame's commands 102 to
// 109 (101 does nothing; none has a menu item or key). Steps 102 to 107
// work on the record file "testz.dat" of the current directory, which must
// exist already: each opens it on a working copy and commits it at the
// end. 108 writes a test calendar into the calendar catalog, 109 exercises
// the list tables. Everything is written to the error log.
#pragma once

#include <cstdint>

#include "os/types.h"

namespace tavlin {

// The generator of the test records: state = state * 214013 + 2531011,
// the result bits 16 to 30 of the new state (seeded with 1: 41, 18467,
// 6334, 26500, 19169, ...).
class SelfTestRandom {
 public:
  explicit SelfTestRandom(std::uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

// Runs step `command` (101 to 109).
void RecSelfTest(platform::WindowHandle frame, int command);

}  // namespace tavlin
