// The X screen's layout as RandR keeps it: the size of the screen, every CRTC's mode, position,
// rotation and outputs, and the primary output. Read before the game's first mode switch and put
// back by the mode guardian when the game dies without having put it back itself.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

struct TCrtcLayout {
  RRCrtc crtc = 0;
  RRMode mode = None;  // None: the CRTC is off
  int x = 0, y = 0;
  Rotation rotation = RR_Rotate_0;
  std::vector<RROutput> outputs;
};

struct TScreenLayout {
  int width = 0, height = 0, mmWidth = 0, mmHeight = 0;
  RROutput primary = None;
  std::vector<TCrtcLayout> crtcs;
};

// Whether a program could change the layout by switching a mode: RandR 1.2 or later and an
// output in use that offers a mode besides its current one. Xvfb's single mode cannot.
bool ScreenModesCanChange(Display* display);

// Reads the layout of the display's default screen. False without RandR 1.2 or when the server
// does not answer with its resources.
bool ReadScreenLayout(Display* display, TScreenLayout& layout);

// Puts back what differs from the layout, and nothing else: CRTCs that match it are not touched,
// so a desktop that has its layout already sees no switch at all. Errors of single requests (an
// output unplugged meanwhile) are ignored; the rest is still put back.
void RestoreScreenLayout(Display* display, const TScreenLayout& layout);
