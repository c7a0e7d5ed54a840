// The Wayland desktop under the display driver: whether the compositor has a seat, asked on a
// short connection of its own.
#include "graphics/display/wayland_desktop.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace {

void Announced(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void Removed(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kListener = {Announced, Removed};

}  // namespace

bool WaylandDesktopWithoutSeat() {
  if (std::getenv("WAYLAND_SOCKET")) return false;
  // Without a runtime folder only a socket named by its full path can be reached; libwayland
  // would otherwise say on standard error that the folder is missing.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (!(folder && *folder) && !(name && name[0] == '/')) return false;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  bool seat = false;
  bool answered = false;
  if (wl_registry* registry = wl_display_get_registry(display)) {
    wl_registry_add_listener(registry, &kListener, &seat);
    // One round trip: the compositor announces its globals, the seat among them, in answer to
    // the registry request.
    answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
  }
  wl_display_disconnect(display);
  return answered && !seat;
}
