// The keyboard under the SDL system driver: the Windows key that each physical key is, by its
// SDL scancode.
#pragma once

#include <cstdint>

// What a physical key reports on a Windows keyboard: virtual-key code (generic for shift,
// control and alt), set-1 scan code and extended flag. All zero for a key outside the standard
// 105 keys.
struct TNativeKey {
  int32_t key = 0;
  int32_t scanCode = 0;
  bool extended = false;
};
TNativeKey NativeKeyOfScancode(int32_t sdlScancode);
