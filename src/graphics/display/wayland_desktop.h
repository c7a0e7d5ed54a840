// The Wayland desktop under the display driver, where SDL's own Wayland backend cannot be left
// to itself.
#pragma once

// Whether a Wayland compositor answers where SDL would look for one ($WAYLAND_DISPLAY, or
// wayland-0 in $XDG_RUNTIME_DIR) and announces no seat: no keyboard, no pointer (a headless
// compositor without input). False when none answers, or when the program was handed its
// connection ($WAYLAND_SOCKET), which asking would use up.
bool WaylandDesktopWithoutSeat();
