// A logical font: the 50-byte record kept in plan files, from which the
// window layer makes its fonts.
//
//   offset size field
//        0    2 height           < 0: character (em) height, > 0: cell height,
//                                0: the default size
//        2    2 width            average character width, 0: natural
//        4    2 escapement       (not used)
//        6    2 orientation      (not used)
//        8    2 weight           100-900, 0 = 400
//       10    1 italic
//       11    1 underline
//       12    1 strike_out
//       13    1 char_set
//       14    1 out_precision
//       15    1 clip_precision
//       16    1 quality
//       17    1 pitch_and_family low 2 bits pitch, high 4 bits family
//       18   32 face_name        zero-terminated
//   = 2 * 5 + 8 + 32 = 50 bytes, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlin::platform {

#pragma pack(push, 1)
struct LogFont {
  std::int16_t height = 0;
  std::int16_t width = 0;
  std::int16_t escapement = 0;
  std::int16_t orientation = 0;
  std::int16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strike_out = 0;
  std::uint8_t char_set = 0;
  std::uint8_t out_precision = 0;
  std::uint8_t clip_precision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitch_and_family = 0;
  char face_name[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(LogFont) == 2 * 5 + 8 + 32);
static_assert(offsetof(LogFont, weight) == 8);
static_assert(offsetof(LogFont, italic) == 10);
static_assert(offsetof(LogFont, char_set) == 13);
static_assert(offsetof(LogFont, pitch_and_family) == 17);
static_assert(offsetof(LogFont, face_name) == 18);

}  // namespace tavlin::platform
