// TNativeSystemDriver: the system driver over SDL, tying together its event pump, clock,
// pointer, message boxes and the desktop's programs.
#include "system/sdl_system_driver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "runtime/process.h"
#include "runtime/runtime_error.h"
#include "system/desktop_programs.h"
#include "system/sdl_event_pump.h"
#include "system/sdl_message_box.h"
#include "system/window_registry.h"
#include "system/x11_server.h"

TNativeSystemDriver::TNativeSystemDriver() {
  // Must come before SDL starts, or SDL turns SIGINT and SIGTERM into quit events and the
  // process's own fatal-signal handling never runs.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    RuntimeError(std::string("Unable to start SDL events: ") + SDL_GetError());
  }
  SDL_StartTextInput();
  // NOTE: Linux sleeps and clocks already have millisecond resolution, so there is no timer
  // resolution to raise here and none to restore at exit.
}

TNativeSystemDriver::~TNativeSystemDriver() {
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void TNativeSystemDriver::Poll() {
  DrainSdlEvents();
}

// NOTE: waits and sleeps go in short slices, so that a SIGTERM, SIGINT or SIGHUP, which may
// arrive on any thread and then wakes nothing here, reaches its safe point within that slice.
constexpr int kSignalSliceMs = 50;

void TNativeSystemDriver::Wait() {
  while (!SDL_WaitEventTimeout(nullptr, kSignalSliceMs) && !SignalPending()) {
  }
  Poll();
}

int32_t TNativeSystemDriver::Clock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void TNativeSystemDriver::Pause(int32_t ms) {
  if (ms <= 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!SignalPending()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        left, std::chrono::milliseconds(kSignalSliceMs)));
  }
}

namespace {

// Whether SDL's video shows through Xwayland; no until it is up.
bool OnXwayland() {
  return VideoDriverOnXwayland(SDL_GetCurrentVideoDriver());
}

bool Shown(SDL_Window* window) {
  const Uint32 flags = SDL_GetWindowFlags(window);
  return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

// The program's shown full-screen window, if it has one.
SDL_Window* ShownFullScreenWindow() {
  for (uint32_t id : RegisteredWindows()) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && Shown(window) && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
      return window;
    }
  }
  return nullptr;
}

// The shown window of the program's that holds the screen point (x, y), which then becomes
// the point in that window's coordinates; null when no such window holds it.
SDL_Window* ShownWindowAt(int32_t& x, int32_t& y) {
  for (uint32_t id : RegisteredWindows()) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (!window || !Shown(window)) continue;
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &width, &height);
    if (x >= left && x < left + width && y >= top && y < top + height) {
      x -= left;
      y -= top;
      return window;
    }
  }
  return nullptr;
}

void WarpInClientArea(SDL_Window* window, int32_t x, int32_t y) {
  const TClientArea area = WindowClientArea(SDL_GetWindowID(window));
  SDL_WarpMouseInWindow(window, x + area.x, y + area.y);
}

}  // namespace

void TNativeSystemDriver::SetPointerPos(int32_t x, int32_t y) {
  if (SDL_Window* window = SDL_GetKeyboardFocus()) {
    WarpInClientArea(window, x, y);
    return;
  }
  // A freshly shown window has no focus for a while (under Xwayland never without a keyboard).
  // A full-screen one covers its monitor, and what the player sees as the screen is its client
  // area there, so the screen coordinates count from that.
  if (SDL_Window* window = ShownFullScreenWindow()) {
    if (OnXwayland()) {
      WarpInClientArea(window, x, y);
      return;
    }
    const TClientArea area = WindowClientArea(SDL_GetWindowID(window));
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    x += left + area.x;
    y += top + area.y;
  }
  if (!OnXwayland()) {
    SDL_WarpMouseGlobal(x, y);
    return;
  }
  // NOTE: a warp in screen coordinates is a warp to the root window, and Xwayland 22.1 dies on
  // that one (a segmentation fault in the server, which takes every client with it); under a
  // Wayland compositor no X client can move the pointer outside its own windows anyway. So the
  // pointer goes to the same spot through the program's own window that holds it, and stays
  // where it is when none does.
  if (SDL_Window* window = ShownWindowAt(x, y)) SDL_WarpMouseInWindow(window, x, y);
}

void TNativeSystemDriver::SetPointerVisible(int32_t visible) {
  // SDL keeps a flag rather than a counter, so one call shows or hides however many came before.
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void TNativeSystemDriver::Notice(const std::u16string& text, int32_t serious) {
  ShowNoticeBox(text, serious);
}

int32_t TNativeSystemDriver::AskOkCancel(const std::u16string& text, int32_t serious) {
  return ShowOkCancelBox(text, serious);
}

int32_t TNativeSystemDriver::AskYesNoCancel(const std::u16string& text, int32_t serious) {
  return ShowYesNoCancelBox(text, serious);
}

std::string TNativeSystemDriver::ChooseFile(const std::u16string& title, const std::string& filter,
                                            int32_t save, const std::string& path) {
  return RunChooser(ChooserArguments(title, filter, save, path, false));
}

std::string TNativeSystemDriver::ChooseDirectory(const std::u16string& title,
                                                 const std::string& path) {
  return RunChooser(ChooserArguments(title, "", 0, path, true));
}

int32_t TNativeSystemDriver::OpenDocument(const std::string& target) {
  return OpenWithDesktop(target);
}
