// The event pump over SDL: each of SDL's events becomes the platform-neutral window messages
// for the procedure of the window it is for.
#pragma once

#include <cstdint>

#include "system/window_registry.h"

// Takes every event waiting in SDL's queue and delivers its messages.
void DrainSdlEvents();

// Where the window's owner draws: the whole window unless its owner said otherwise (a
// full-screen picture with bars beside it).
TClientArea WindowClientArea(uint32_t windowId);
