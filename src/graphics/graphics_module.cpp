#include "graphics/graphics_module.h"

#include "graphics/display/gl_graphics_driver.h"
#include "graphics/display/graphics.h"
#include "graphics/drawing/gl_render_driver.h"
#include "graphics/images/glyph_font.h"
#include "graphics/pictures/pixmap_decoder.h"
#include "runtime/module_init.h"
#include "system/system_module.h"

void InitGraphics() {
  static bool done = false;
  if (!FirstInit(done)) return;
  InitSystem();
  InitPixmaps();
  InitFonts();
  FlipHookId();
  // The render driver wraps the display driver and is the one current when the game opens
  // its graphics; both make every surface with a back buffer.
  SelectDisplayDriver(GLGraphicsDriver(), GRAPHICS_BACKBUFFER);
  SelectDisplayDriver(GLRenderDriver(), GRAPHICS_BACKBUFFER);
}
