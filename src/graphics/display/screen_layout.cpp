// The X screen's layout: read, compared and put back through RandR 1.2.
#include "graphics/display/screen_layout.h"

#include <algorithm>

namespace {

bool HasRandr12(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 2));
}

bool SameCrtc(const TCrtcLayout& saved, const XRRCrtcInfo& now) {
  if (saved.mode == None) return now.mode == None;
  return now.mode == saved.mode && now.x == saved.x && now.y == saved.y &&
         now.rotation == saved.rotation && now.noutput == static_cast<int>(saved.outputs.size()) &&
         std::equal(saved.outputs.begin(), saved.outputs.end(), now.outputs);
}

extern "C" int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// The root window's size as the server has it now. NOTE: Xlib's DisplayWidth and DisplayHeight
// keep what the connection was told when it opened, and a long-lived connection (the guardian's)
// must not trust them.
void ScreenSize(Display* display, int& width, int& height) {
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

}  // namespace

bool ScreenModesCanChange(Display* display) {
  if (!HasRandr12(display)) return false;
  XRRScreenResources* resources =
      XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return false;
  bool switchable = false;
  for (int i = 0; i < resources->noutput && !switchable; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (!output) continue;
    switchable = output->crtc != None && output->nmode > 1;
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return switchable;
}

bool ReadScreenLayout(Display* display, TScreenLayout& layout) {
  if (!HasRandr12(display)) return false;
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return false;
  layout = TScreenLayout{};
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!info) continue;
    TCrtcLayout crtc;
    crtc.crtc = resources->crtcs[i];
    crtc.mode = info->mode;
    if (info->mode != None) {
      crtc.x = info->x;
      crtc.y = info->y;
      crtc.rotation = info->rotation;
      crtc.outputs.assign(info->outputs, info->outputs + info->noutput);
    }
    layout.crtcs.push_back(crtc);
    XRRFreeCrtcInfo(info);
  }
  XRRFreeScreenResources(resources);
  layout.primary = XRRGetOutputPrimary(display, root);
  const int screen = DefaultScreen(display);
  ScreenSize(display, layout.width, layout.height);
  layout.mmWidth = DisplayWidthMM(display, screen);
  layout.mmHeight = DisplayHeightMM(display, screen);
  return true;
}

void RestoreScreenLayout(Display* display, const TScreenLayout& layout) {
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) {
    XSetErrorHandler(previous);
    return;
  }
  std::vector<const TCrtcLayout*> changed;
  for (const TCrtcLayout& crtc : layout.crtcs) {
    XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, crtc.crtc);
    const bool same = now && SameCrtc(crtc, *now);
    if (now) XRRFreeCrtcInfo(now);
    if (!same) changed.push_back(&crtc);
  }
  if (!changed.empty()) {
    // Every CRTC must fit inside the screen at every step: the screen grows to hold both the
    // layout in force and the saved one, the CRTCs take their places, then it takes its size.
    int width = 0, height = 0;
    ScreenSize(display, width, height);
    if (layout.width > width || layout.height > height) {
      XRRSetScreenSize(display, root, std::max(width, layout.width),
                       std::max(height, layout.height), layout.mmWidth, layout.mmHeight);
    }
    // CRTCs that were off go off first, so that their outputs are free for the others.
    std::stable_partition(changed.begin(), changed.end(),
                          [](const TCrtcLayout* crtc) { return crtc->mode == None; });
    for (const TCrtcLayout* crtc : changed) {
      XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, crtc->x, crtc->y, crtc->mode,
                       crtc->rotation, const_cast<RROutput*>(crtc->outputs.data()),
                       static_cast<int>(crtc->outputs.size()));
    }
    XSync(display, False);
  }
  int width = 0, height = 0;
  ScreenSize(display, width, height);
  if (width != layout.width || height != layout.height) {
    XRRSetScreenSize(display, root, layout.width, layout.height, layout.mmWidth, layout.mmHeight);
  }
  if (XRRGetOutputPrimary(display, root) != layout.primary) {
    XRRSetOutputPrimary(display, root, layout.primary);
  }
  XRRFreeScreenResources(resources);
  XSync(display, False);
  XSetErrorHandler(previous);
}
