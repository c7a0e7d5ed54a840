// GLGraphicsDriver: windows with OpenGL contexts over SDL2, full-screen mode switching, buffer
// swaps with a remembered swap interval, and one hidden context that shares its textures with
// every window's context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/display/graphics.h"

struct TGLContextRecord;

class TGLGraphicsDriver : public TDisplayDriver {
 public:
  std::vector<TGraphicsMode> ListModes() override;
  // There is no widget toolkit to attach to: always null.
  TGraphicsRef AttachToWidget(void* widget, int32_t flags) override;
  TGraphicsRef CreateSurface(int32_t width, int32_t height, int32_t depth, int32_t hz,
                             int32_t flags) override;
  void MakeCurrent(const TGraphicsRef& graphics) override;
  void Present(int32_t sync) override;
  bool DesktopMode(TGraphicsMode& mode) override;
  // Makes the hidden shared context current, or, when it already is, the drawing context again
  // (or none). Called in pairs around creating and deleting textures.
  void ToggleSharedContext();

  // The caption of new windows.
  static const char* WindowTitle();
  // The class (X11) and app id (Wayland) of every window: the id of the game's desktop entry.
  static const char* WindowClass();
};
using TGLGraphicsDriverRef = std::shared_ptr<TGLGraphicsDriver>;

// Where a full-screen picture lies on its screen, from the screen's top-left corner.
struct TPictureArea {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// The largest area of the screen with the picture's proportions, in its middle: a picture is
// scaled the same way across and down, so a screen of other proportions than the request's
// (a wide desktop under a compositor, a 5:4 mode) shows bars beside it or above and below it.
TPictureArea FitPicture(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);

// A window with its OpenGL context, made by GLGraphicsDriver.
class TGLSurface : public TGraphics {
 public:
  explicit TGLSurface(TGLContextRecord* record) : record(record) {}
  ~TGLSurface() override;
  TDisplayDriverRef OwnerDriver() override;
  // The size is the picture's: for a full screen of other proportions than the request's, the
  // area FitPicture gives.
  void QuerySettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hz,
                     int32_t& flags) override;
  void Release() override;
  // The platform's id of the surface's window (the one window messages carry); 0 once released.
  uint32_t WindowId() const;
  // The picture's bottom-left corner in the window's OpenGL coordinates (rows counted upwards),
  // which viewports, scissor boxes and reads are placed from; (0, 0) but for a fitted picture.
  void PictureOrigin(int32_t& x, int32_t& y) const;

  TGLContextRecord* record = nullptr;
};

// The one driver, made on first call. Making it touches no display.
const TGLGraphicsDriverRef& GLGraphicsDriver();

// True once the process has begun tearing down the OpenGL driver at exit: GL objects are gone
// and whoever still holds one must skip deleting it.
bool GLDriverShutDown();
