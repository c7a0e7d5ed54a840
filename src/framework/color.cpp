/*
 * Passes a colour's red, green and blue on as the draw colour.
 */
#include "framework/color.h"

#include "graphics/drawing/draw_graphics.h"

void TColor::Apply() const {
  SetDrawColor(r, g, b);
}
