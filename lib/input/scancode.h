#pragma once

#include <cstdint>

// The bytes of scancode set 1 that are not ordinary keys. Every keyboard's driver speaks this set.
namespace Scancode {

// Comes before the code of a key that the first PC keyboard did not have.
constexpr uint8_t PREFIX = 0xE0;
// Added to a key's code when the key goes up.
constexpr uint8_t RELEASE = 0x80;
constexpr uint8_t CTRL = 0x1D, LEFT_SHIFT = 0x2A, RIGHT_SHIFT = 0x36, ALT = 0x38, CAPS_LOCK = 0x3A;

} // namespace Scancode
