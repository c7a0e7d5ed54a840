// The event pump over SDL: SDL's events to window messages.
#include "system/sdl_event_pump.h"

#include <SDL.h>

#include "runtime/text.h"
#include "system/sdl_key_table.h"
#include "system/window_message.h"
#include "system/x11_server.h"

namespace {

int32_t ModifiersOf(Uint16 mod) {
  int32_t bits = 0;
  if (mod & KMOD_SHIFT) bits |= 1;
  if (mod & KMOD_CTRL) bits |= 2;
  if (mod & KMOD_ALT) bits |= 4;
  if (mod & KMOD_GUI) bits |= 8;
  return bits;
}

// Enter, Backspace, Tab and Escape type a control character as well as their key press.
int32_t ControlCharOf(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    default:
      return 0;
  }
}

// The window a key or typed text is for: the one SDL names, which has its keyboard focus.
// Xwayland under a compositor without a keyboard never hands out the focus, and its focus
// follows the pointer instead: a key SDL names no window for there was sent to the window under
// the pointer, SDL's mouse focus. Elsewhere such a key is nobody's: an X server also sends keys
// to the window under the pointer when the focus has fallen back to the root window (the window
// that had it went away), and those were typed for some other program.
Uint32 KeyWindow(Uint32 window) {
  if (window != 0 || !VideoDriverOnXwayland(SDL_GetCurrentVideoDriver())) return window;
  SDL_Window* under = SDL_GetMouseFocus();
  return under ? SDL_GetWindowID(under) : 0;
}

void DeliverKey(const SDL_KeyboardEvent& key) {
  TNativeKey native = NativeKeyOfScancode(key.keysym.scancode);
  const Uint32 window = KeyWindow(key.windowID);
  TWindowMessage message;
  message.kind = key.type == SDL_KEYDOWN ? kMessageKeyDown : kMessageKeyUp;
  message.window = window;
  message.key = native.key;
  message.scanCode = native.scanCode;
  message.extended = native.extended;
  message.repeat = key.repeat != 0;
  message.modifiers = ModifiersOf(key.keysym.mod);
  DeliverWindowMessage(message);
  // NOTE: like the platform's own key translation, a held Backspace keeps typing; only the
  // key press itself is dropped as an auto-repeat (by the translator).
  if (key.type == SDL_KEYDOWN) {
    if (int32_t c = ControlCharOf(key.keysym.scancode)) {
      TWindowMessage typed;
      typed.kind = kMessageChar;
      typed.window = window;
      typed.character = c;
      DeliverWindowMessage(typed);
    }
  }
}

void DeliverText(const SDL_TextInputEvent& text) {
  const Uint32 window = KeyWindow(text.windowID);
  for (char16_t unit : ToText(text.text)) {
    TWindowMessage message;
    message.kind = kMessageChar;
    message.window = window;
    message.character = unit;
    DeliverWindowMessage(message);
  }
}

// A pointer message at window coordinates (x, y), in client coordinates.
TWindowMessage PointerMessage(TWindowMessageKind kind, Uint32 window_id, int32_t x, int32_t y) {
  const TClientArea area = WindowClientArea(window_id);
  TWindowMessage message;
  message.kind = kind;
  message.window = window_id;
  message.x = x - area.x;
  message.y = y - area.y;
  message.clientWidth = area.width;
  message.clientHeight = area.height;
  return message;
}

int32_t ButtonOf(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

void DeliverWindowEvent(const SDL_WindowEvent& event) {
  TWindowMessage message;
  message.window = event.windowID;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      message.kind = kMessageClose;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      message.kind = kMessageActivate;
      message.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      break;
    case SDL_WINDOWEVENT_LEAVE: {
      // The leave carries where the pointer is now, in the window's client coordinates.
      int gx = 0, gy = 0, wx = 0, wy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      if (SDL_Window* window = SDL_GetWindowFromID(event.windowID)) {
        SDL_GetWindowPosition(window, &wx, &wy);
      }
      message = PointerMessage(kMessagePointerLeave, event.windowID, gx - wx, gy - wy);
      break;
    }
    default:
      return;
  }
  DeliverWindowMessage(message);
}

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      DeliverWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      DeliverKey(event.key);
      break;
    case SDL_TEXTINPUT:
      DeliverText(event.text);
      break;
    case SDL_MOUSEMOTION:
      DeliverWindowMessage(PointerMessage(kMessagePointerMove, event.motion.windowID,
                                          event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Pointer capture while a button is held is SDL's own (its mouse auto-capture).
      TWindowMessage message =
          PointerMessage(event.type == SDL_MOUSEBUTTONDOWN ? kMessageButtonDown : kMessageButtonUp,
                         event.button.windowID, event.button.x, event.button.y);
      message.button = ButtonOf(event.button.button);
      if (message.button) DeliverWindowMessage(message);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Only the vertical wheel makes wheel messages: a purely horizontal scroll has none.
      if (event.wheel.y == 0) break;
      TWindowMessage message;
      message.kind = kMessageWheel;
      message.window = event.wheel.windowID;
      int32_t notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      message.wheelDelta = notches * 120;
      DeliverWindowMessage(message);
      break;
    }
    default:
      // SDL_QUIT among others: a close request arrives per window as SDL_WINDOWEVENT_CLOSE.
      break;
  }
}

}  // namespace

void DrainSdlEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

TClientArea WindowClientArea(uint32_t window_id) {
  TClientArea area;
  if (ClientAreaOf(window_id, area)) return area;
  if (SDL_Window* window = SDL_GetWindowFromID(window_id)) {
    SDL_GetWindowSize(window, &area.width, &area.height);
  }
  return area;
}
