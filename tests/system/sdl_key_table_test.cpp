// The SDL system driver's key table: which Windows key each physical key is.
#include "system/sdl_key_table.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "system/message_translator.h"
#include "system/window_message.h"

namespace {

// Each standard key reports its own code: only the two Enter keys share one.
TEST(SdlKeyMapTest, EveryKeyOfA105KeyKeyboardHasItsVirtualKeyCode) {
  struct Case {
    SDL_Scancode scancode;
    int32_t key;
  };
  Case known[] = {
      {SDL_SCANCODE_A, 65},
      {SDL_SCANCODE_Z, 90},
      {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_9, 57},
      {SDL_SCANCODE_ESCAPE, 27},
      {SDL_SCANCODE_RETURN, 13},
      {SDL_SCANCODE_TAB, 9},
      {SDL_SCANCODE_BACKSPACE, 8},
      {SDL_SCANCODE_SPACE, 32},
      {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_DOWN, 40},
      {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_RIGHT, 39},
      {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_KP_0, 96},
      {SDL_SCANCODE_KP_9, 105},
      {SDL_SCANCODE_DELETE, 46},
      {SDL_SCANCODE_SEMICOLON, 186},
      {SDL_SCANCODE_GRAVE, 192},
      {SDL_SCANCODE_NONUSBACKSLASH, 226},
      {SDL_SCANCODE_PAUSE, 19},
      {SDL_SCANCODE_PRINTSCREEN, 44},
  };
  for (Case c : known) EXPECT_EQ(NativeKeyOfScancode(c.scancode).key, c.key) << c.scancode;

  std::set<SDL_Scancode> keys;
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_KP_PERIOD; ++s) {
    if (s != SDL_SCANCODE_NONUSHASH) keys.insert(static_cast<SDL_Scancode>(s));
  }
  for (SDL_Scancode s :
       {SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_APPLICATION, SDL_SCANCODE_LCTRL,
        SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LALT, SDL_SCANCODE_LGUI, SDL_SCANCODE_RCTRL,
        SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RALT, SDL_SCANCODE_RGUI}) {
    keys.insert(s);
  }
  ASSERT_EQ(keys.size(), 105u);

  std::set<int32_t> codes;
  for (SDL_Scancode s : keys) {
    TWindowMessage press{.kind = kMessageKeyDown};
    TNativeKey native = NativeKeyOfScancode(s);
    press.key = native.key;
    press.scanCode = native.scanCode;
    press.extended = native.extended;
    int32_t code = KeyCodeOf(press);
    EXPECT_GE(code, 1) << SDL_GetScancodeName(s);
    EXPECT_LE(code, 255) << SDL_GetScancodeName(s);
    EXPECT_TRUE(codes.insert(code).second || s == SDL_SCANCODE_KP_ENTER)
        << SDL_GetScancodeName(s) << " shares code " << code;
  }
  EXPECT_EQ(codes.size(), 104u);
  for (int32_t side : {160, 161, 162, 163, 164, 165}) EXPECT_EQ(codes.count(side), 1u) << side;
  EXPECT_EQ(NativeKeyOfScancode(SDL_SCANCODE_MUTE).key, 0);
}

// Keys that share a scan code, or a virtual-key code, differ in the rest: the keypad and the
// navigation block, the two Enter keys, the keypad's slash and the main one, Num Lock and
// Pause. The ISO key beside Enter is the backslash key.
TEST(SdlKeyMapTest, ScanCodesAndExtendedFlagsTellKeysApart) {
  struct Case {
    SDL_Scancode scancode;
    int32_t key;
    int32_t scanCode;
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_HOME, 36, 0x47, true},        {SDL_SCANCODE_KP_7, 103, 0x47, false},
      {SDL_SCANCODE_DELETE, 46, 0x53, true},      {SDL_SCANCODE_KP_PERIOD, 110, 0x53, false},
      {SDL_SCANCODE_RETURN, 13, 0x1C, false},     {SDL_SCANCODE_KP_ENTER, 13, 0x1C, true},
      {SDL_SCANCODE_SLASH, 191, 0x35, false},     {SDL_SCANCODE_KP_DIVIDE, 111, 0x35, true},
      {SDL_SCANCODE_PAUSE, 19, 0x45, false},      {SDL_SCANCODE_NUMLOCKCLEAR, 144, 0x45, true},
      {SDL_SCANCODE_BACKSLASH, 220, 0x2B, false}, {SDL_SCANCODE_NONUSHASH, 220, 0x2B, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    const TNativeKey native = NativeKeyOfScancode(c.scancode);
    EXPECT_EQ(native.key, c.key);
    EXPECT_EQ(native.scanCode, c.scanCode);
    EXPECT_EQ(native.extended, c.extended);
  }
}

// A scancode outside SDL's range is no key, rather than a read outside the table.
TEST(SdlKeyMapTest, ScancodesOutsideSdlsRangeAreNoKey) {
  for (int32_t s : {-1, static_cast<int32_t>(SDL_NUM_SCANCODES), 1 << 20}) {
    const TNativeKey native = NativeKeyOfScancode(s);
    EXPECT_EQ(native.key, 0) << s;
    EXPECT_EQ(native.scanCode, 0) << s;
    EXPECT_FALSE(native.extended) << s;
  }
}

}  // namespace
