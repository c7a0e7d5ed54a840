// One program per display: a lock that a program takes on the display it is about to show
// itself on, and that dies with it. Two full-screen games on one display fight over its mode
// and each takes the other's as the desktop's.
#pragma once

#include <string>

// The display a program started with this environment will show itself on, as a name that is
// the same however the environment spells it: ":0" for DISPLAY ":0", ":0.0" or "unix:0",
// "host:10" for "host:10.0", the socket's name for a Wayland display. X11 comes first, as SDL
// takes it, unless videoDriver names Wayland. Empty when there is no display to claim.
std::string DisplayKey(const char* x11Display, const char* waylandDisplay, const char* videoDriver);

enum class TDisplayClaim {
  Claimed,  // this process holds the display until it ends
  Busy,     // another process holds it
  Unclaimed,  // no display, or nowhere to keep the lock: nothing is held, nothing refused
};

// Claims the display of this process's environment for program: an exclusive lock on the file
// "<program>-display-<key>.lock" in $XDG_RUNTIME_DIR (or in a folder of the user's own under
// /tmp when that is not set), held on a descriptor that stays open until the process ends, so
// that no stale lock survives a crash or SIGKILL. display receives the display's key. Claiming
// again in the same process returns Claimed at once.
TDisplayClaim ClaimDisplay(const char* program, std::string& display);

// The descriptor that holds the claim, or -1. A process that must keep the display claimed after
// this one has gone (the mode guardian while it puts the desktop back) inherits it.
int DisplayClaimDescriptor();
