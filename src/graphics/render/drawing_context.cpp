// The drawing context: module state, written by the drawing state and the game, read by images
// and fonts.
#include "graphics/render/drawing_context.h"

namespace {

// Each shared_ptr keeps its driver or font alive until the next setter replaces it.
TRenderDriverRef driver;
TGlyphFontRef font;
// Until SetImageMaskColor is called, the mask colour is 0,0,0.
int32_t maskRed = 0, maskGreen = 0, maskBlue = 0;
int32_t autoMidHandle = 0;
int32_t defaultImageFlags = 0;

}  // namespace

const TRenderDriverRef& CurrentRenderDriver() {
  return driver;
}

const TGlyphFontRef& CurrentFont() {
  return font;
}

void SetCurrentRenderDriver(const TRenderDriverRef& current) {
  driver = current;
}

void SetCurrentFont(const TGlyphFontRef& current) {
  font = current;
}

void SetImageMaskColor(int32_t red, int32_t green, int32_t blue) {
  maskRed = red;
  maskGreen = green;
  maskBlue = blue;
}

void GetImageMaskColor(int32_t& red, int32_t& green, int32_t& blue) {
  red = maskRed;
  green = maskGreen;
  blue = maskBlue;
}

void SetAutoMidHandle(int32_t on) {
  autoMidHandle = on;
}

int32_t AutoMidHandle() {
  return autoMidHandle;
}

void SetDefaultImageFlags(int32_t flags) {
  // -1 is a sentinel for "keep the current default", so it can never be stored:
  // SetDefaultImageFlags(6) followed by SetDefaultImageFlags(-1) leaves 6.
  if (flags != -1) defaultImageFlags = flags;
}

int32_t DefaultImageFlags() {
  return defaultImageFlags;
}
