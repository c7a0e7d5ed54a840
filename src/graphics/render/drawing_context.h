// What images, fonts and the 2D drawing state share about drawing: the render driver and font
// of the surface being drawn to, and the defaults new images take. The drawing state keeps the
// driver and font up to date as surfaces are bound; images and fonts only read them, so they
// need not know the drawing state.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/render/render_driver.h"

class TGlyphFont;
using TGlyphFontRef = std::shared_ptr<TGlyphFont>;

// The driver and font of the current draw graphics; null while none is current.
const TRenderDriverRef& CurrentRenderDriver();
const TGlyphFontRef& CurrentFont();
// For the drawing state: called whenever the current draw graphics or its font changes.
void SetCurrentRenderDriver(const TRenderDriverRef& driver);
void SetCurrentFont(const TGlyphFontRef& font);

// The colour a masked image turns transparent, given to every image as it is made.
void SetImageMaskColor(int32_t red, int32_t green, int32_t blue);
void GetImageMaskColor(int32_t& red, int32_t& green, int32_t& blue);
// Whether new images get their handle at their centre.
void SetAutoMidHandle(int32_t on);
int32_t AutoMidHandle();
// The flags an image loaded with flags -1 gets; -1 leaves the default unchanged.
void SetDefaultImageFlags(int32_t flags);
int32_t DefaultImageFlags();
