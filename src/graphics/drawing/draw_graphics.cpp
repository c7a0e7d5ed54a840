// The 2D drawing state and the drawing operations over the current render driver.
#include "graphics/drawing/draw_graphics.h"

#include <cmath>

#include "graphics/drawing/collision_layers.h"
#include "graphics/images/glyph_font.h"
#include "graphics/images/image.h"

namespace {

// The draw graphics every setter, getter and draw call acts on. It is null when nothing is bound,
// and BindDrawGraphics also leaves it null when the surface's owner driver is not a TRenderDriver.
TDrawGraphicsRef current;
// Filled by the first DefaultFont call and kept from then on.
TGlyphFontRef defaultFont;

// Sprites set the same rotation frame after frame: keep the last sine and cosine.
float lastRotation = 0;
float lastSin = 0;
float lastCos = 1;

// Trigonometry runs only when the angle differs from the last call. The starting 0, 0, 1 are the
// true values for 0 degrees, so an unrotated first call computes nothing. A NaN angle never
// compares equal, so it is recomputed on every call.
void SineCosine(float degrees, float& s, float& c) {
  if (degrees != lastRotation) {
    const double radians = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
    lastSin = static_cast<float>(std::sin(radians));
    lastCos = static_cast<float>(std::cos(radians));
    lastRotation = degrees;
  }
  s = lastSin;
  c = lastCos;
}

// The driver of the current draw graphics: whenever one is current, so is its driver.
TRenderDriver& Driver() {
  // Dereferenced without a check. Every caller tests current first, and BindDrawGraphics only
  // keeps a current whose driver it has just made current.
  return *CurrentRenderDriver();
}

// Rebuilds the matrix from rotation and scale and hands it to the driver and the collision
// layers.
void BuildMatrix(TDrawGraphics& g) {
  // Example: rotation 90 and scale (2, 1) give s = 1, c = 0, so ix = 0, iy = -1, jx = 2, jy = 0.
  // Local (1, 0) then lands at screen offset (0, 2), straight down on a y-down screen.
  float s, c;
  SineCosine(g.rotation, s, c);
  g.ix = c * g.scaleX;
  g.iy = -s * g.scaleY;
  g.jx = s * g.scaleX;
  g.jy = c * g.scaleY;
  if (const TRenderDriverRef& driver = CurrentRenderDriver()) {
    driver->ApplyTransform(g.ix, g.iy, g.jx, g.jy);
  }
  // The collision matrix is updated even without a driver, so collision quads keep following the
  // drawing matrix.
  SetCollisionMatrix(g.ix, g.iy, g.jx, g.jy);
}

TGlyphFontRef& DefaultFont() {
  // Builds the built-in font only on first use; later calls return the same reference.
  if (!defaultFont) defaultFont = TGlyphFont::BuiltIn();
  return defaultFont;
}

}  // namespace

// ---- TDrawGraphics

TDisplayDriverRef TDrawGraphics::OwnerDriver() {
  return driver;
}

void TDrawGraphics::QuerySettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hz,
                                  int32_t& flags) {
  // A released surface reports all zeros.
  if (!surface) {
    width = height = depth = hz = flags = 0;
    return;
  }
  surface->QuerySettings(width, height, depth, hz, flags);
}

void TDrawGraphics::Release() {
  // A second Release finds surface null and does nothing.
  if (!surface) return;
  // Hold the surface while it closes: it may be the last reference.
  TGraphicsRef s = surface;
  s->Release();
  surface = nullptr;
  // With driver cleared, OwnerDriver answers null, so a later BindDrawGraphics of this object
  // leaves nothing current.
  driver = nullptr;
}

void TDrawGraphics::Reapply() {
  // The setters work on the current draw graphics and its driver only.
  if (current.get() != this) return;
  // Copies first: each setter writes the field it is given back into this object.
  const int32_t r = colorRed, g = colorGreen, b = colorBlue;
  const float a = alpha;
  const int32_t cr = clearRed, cg = clearGreen, cb = clearBlue;
  const float width = lineWidth, degrees = rotation, sx = scaleX, sy = scaleY;
  const int32_t vx = viewX, vy = viewY, vw = viewWidth, vh = viewHeight;
  const float ox = originX, oy = originY, hx = handleX, hy = handleY;
  const TGlyphFontRef f = font;
  const int32_t mode = blend;
  SetDrawColor(r, g, b);
  SetDrawAlpha(a);
  SetClearColor(cr, cg, cb);
  SetLineThickness(width);
  SetDrawRotation(degrees);
  SetDrawScale(sx, sy);
  SetViewArea(vx, vy, vw, vh);
  SetDrawOrigin(ox, oy);
  // The handle is stored negated; passing it back negated restores it as it was set.
  SetDrawHandle(-hx, -hy);
  UseFont(f);
  SetBlendMode(mode);
}

std::shared_ptr<TDrawGraphics> TDrawGraphics::Create(const TGraphicsRef& surface,
                                                     const TRenderDriverRef& driver) {
  // Every field starts at zero and initialised at 0, so the first bind of the surface replaces
  // these zeros with the defaults.
  auto g = std::make_shared<TDrawGraphics>();
  g->surface = surface;
  g->driver = driver;
  return g;
}

// ---- Binding

void BindDrawGraphics(const TGraphicsRef& graphics) {
  // A null pointer, or a graphics that is not a TDrawGraphics, unbinds drawing.
  current = std::dynamic_pointer_cast<TDrawGraphics>(graphics);
  TRenderDriverRef driver;
  if (current) {
    driver = std::dynamic_pointer_cast<TRenderDriver>(current->OwnerDriver());
    if (!driver) current = nullptr;
  }
  // A null driver here goes with a null current, so Driver() is never reached while unbound.
  SetCurrentRenderDriver(driver);
  SetCurrentFont(current ? current->font : nullptr);
  // Only the first bind of a surface applies defaults; later binds keep its own state.
  if (!current || current->initialised) return;

  // Makes sure defaultFont is non-null before UseFont(defaultFont) below.
  DefaultFont();
  SetBlendMode(BLEND_MASK);
  SetDrawColor(255, 255, 255);
  SetClearColor(0, 0, 0);
  SetImageMaskColor(0, 0, 0);
  SetDrawAlpha(1.0f);
  SetDrawOrigin(0, 0);
  SetDrawHandle(0, 0);
  // The view starts as the whole screen of the newly bound surface.
  SetViewArea(0, 0, ScreenWidth(), ScreenHeight());
  // Identity rotation and scale, also pushed to the collision layers through BuildMatrix.
  SetDrawTransform(0, 1.0f, 1.0f);
  SetLineThickness(1.0f);
  SetAutoMidHandle(0);
  SetDefaultImageFlags(ImageFlagMasked | ImageFlagFiltered);
  UseFont(defaultFont);

  // Both buffers start black.
  ClearScreen();
  FlipScreen(0);
  ClearScreen();
  FlipScreen(0);
  // FlipScreen may have run hooks that switched surfaces.
  if (current) current->initialised = 1;
}

// A reference to the binding itself; it changes when another surface is bound.
const TDrawGraphicsRef& CurrentDrawGraphics() {
  return current;
}

// ---- State
//
// Every operation needs a current draw graphics; without one (no graphics open) setters do
// nothing and getters answer zeros, rather than fault.

void SetDrawColor(int32_t red, int32_t green, int32_t blue) {
  // Each setter stores its values on the draw graphics before passing them on, so Reapply can push
  // them again later.
  if (!current) return;
  current->colorRed = red;
  current->colorGreen = green;
  current->colorBlue = blue;
  Driver().ApplyColor(red, green, blue);
}

void GetDrawColor(int32_t& red, int32_t& green, int32_t& blue) {
  red = current ? current->colorRed : 0;
  green = current ? current->colorGreen : 0;
  blue = current ? current->colorBlue : 0;
}

void SetBlendMode(int32_t mode) {
  if (!current) return;
  current->blend = mode;
  Driver().ApplyBlend(mode);
}

int32_t GetBlendMode() {
  return current ? current->blend : 0;
}

void SetDrawAlpha(float alpha) {
  if (!current) return;
  current->alpha = alpha;
  Driver().ApplyAlpha(alpha);
}

float GetDrawAlpha() {
  return current ? current->alpha : 0;
}

void SetLineThickness(float width) {
  if (!current) return;
  current->lineWidth = width;
  Driver().ApplyLineWidth(width);
}

float GetLineThickness() {
  return current ? current->lineWidth : 0;
}

void SetClearColor(int32_t red, int32_t green, int32_t blue) {
  if (!current) return;
  current->clearRed = red;
  current->clearGreen = green;
  current->clearBlue = blue;
  Driver().ApplyClearColor(red, green, blue);
}

void GetClearColor(int32_t& red, int32_t& green, int32_t& blue) {
  red = current ? current->clearRed : 0;
  green = current ? current->clearGreen : 0;
  blue = current ? current->clearBlue : 0;
}

// The origin is not sent to the driver; each draw call adds it to its translation. Example: origin
// (10, 20) and DrawPoint(5, 5) plot at (15, 25).
void SetDrawOrigin(float x, float y) {
  if (!current) return;
  current->originX = x;
  current->originY = y;
}

void GetDrawOrigin(float& x, float& y) {
  x = current ? current->originX : 0;
  y = current ? current->originY : 0;
}

void SetDrawHandle(float x, float y) {
  if (!current) return;
  // Example: SetDrawHandle(8, 4) stores (-8, -4). DrawFilledRect(100, 50, 16, 8) then fills local
  // (-8, -4) to (8, 4) around (100, 50) plus the origin, so the rectangle is centred there.
  current->handleX = -x;
  current->handleY = -y;
}

void GetDrawHandle(float& x, float& y) {
  x = current ? current->handleX : 0;
  y = current ? current->handleY : 0;
}

void SetDrawRotation(float degrees) {
  if (!current) return;
  current->rotation = degrees;
  // Each rotation change rebuilds the matrix, and SineCosine spares the sine and cosine when the
  // angle is unchanged.
  BuildMatrix(*current);
}

float GetDrawRotation() {
  return current ? current->rotation : 0;
}

void SetDrawScale(float sx, float sy) {
  if (!current) return;
  current->scaleX = sx;
  current->scaleY = sy;
  BuildMatrix(*current);
}

void GetDrawScale(float& sx, float& sy) {
  sx = current ? current->scaleX : 0;
  sy = current ? current->scaleY : 0;
}

void SetDrawTransform(float degrees, float sx, float sy) {
  if (!current) return;
  current->rotation = degrees;
  current->scaleX = sx;
  current->scaleY = sy;
  // Both rotation and scale change with a single matrix rebuild.
  BuildMatrix(*current);
}

void SetViewArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!current) return;
  current->viewX = x;
  current->viewY = y;
  current->viewWidth = width;
  current->viewHeight = height;
  Driver().ApplyViewport(x, y, width, height);
}

void GetViewArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  x = current ? current->viewX : 0;
  y = current ? current->viewY : 0;
  width = current ? current->viewWidth : 0;
  height = current ? current->viewHeight : 0;
}

void UseFont(const TGlyphFontRef& font) {
  if (!current) return;
  // A null font falls back to the built-in one, so a bound surface's font is never null after
  // UseFont.
  current->font = font ? font : DefaultFont();
  SetCurrentFont(current->font);
}

// ---- Drawing

void ClearScreen() {
  if (current) Driver().ClearBuffer();
}

void DrawPoint(float x, float y) {
  if (!current) return;
  // A point gets the origin only; neither the handle nor the matrix applies.
  Driver().PlotPoint(x + current->originX, y + current->originY);
}

void DrawLineSegment(float x0, float y0, float x1, float y1, int32_t drawLast) {
  if (!current) return;
  const TDrawGraphics& g = *current;
  // The end is given relative to the start, offset by the handle, so rotation and scale pivot
  // about the start point. Example: with no handle, (10, 10) to (20, 10) becomes local (0, 0) to
  // (10, 0) translated by (10, 10) plus the origin.
  const float a = g.handleX + x1 - x0;
  const float b = g.handleY + y1 - y0;
  const float tx = x0 + g.originX, ty = y0 + g.originY;
  Driver().StrokeLine(g.handleX, g.handleY, a, b, tx, ty);
  // The end point goes through the same matrix and translation as the stroke's far end.
  if (drawLast) Driver().PlotPoint(tx + a * g.ix + b * g.iy, ty + a * g.jx + b * g.jy);
}

void DrawFilledRect(float x, float y, float width, float height) {
  if (!current) return;
  const TDrawGraphics& g = *current;
  Driver().FillQuad(g.handleX, g.handleY, g.handleX + width, g.handleY + height, x + g.originX,
                    y + g.originY);
}

void DrawFilledOval(float x, float y, float width, float height) {
  if (!current) return;
  const TDrawGraphics& g = *current;
  Driver().FillEllipse(g.handleX, g.handleY, g.handleX + width, g.handleY + height, x + g.originX,
                       y + g.originY);
}

void DrawFilledPoly(const std::vector<float>& xy) {
  if (!current) return;
  // The driver adds the handle to each vertex before applying the matrix.
  Driver().FillPolygon(xy, current->handleX, current->handleY, current->originX, current->originY);
}

void DrawTextAt(const std::u16string& text, float x, float y) {
  if (!current || !current->font) return;
  const TDrawGraphics& g = *current;
  // The handle goes through the matrix to find where the text starts, and the matrix is passed on
  // so the glyphs turn and scale with it.
  const float hx = g.handleX, hy = g.handleY;
  current->font->DrawString(text, x + g.originX + hx * g.ix + hy * g.iy,
                            y + g.originY + hx * g.jx + hy * g.jy, g.ix, g.iy, g.jx, g.jy);
}

void DrawImageAt(const TImageRef& image, float x, float y, int32_t frame) {
  if (!image) return;
  // The frame is drawn at the image's own size.
  DrawImageStretched(image, x, y, static_cast<float>(image->width),
                     static_cast<float>(image->height), frame);
}

void DrawImageStretched(const TImageRef& image, float x, float y, float width, float height,
                        int32_t frame) {
  if (!current || !image) return;
  TImageFrameRef f = image->GetFrame(frame);
  // A frame the image does not have draws nothing.
  if (!f) return;
  // Images use their own handle, subtracted; the draw handle set by SetDrawHandle does not apply
  // to them.
  const float ax = image->handleX, ay = image->handleY;
  f->DrawQuad(-ax, -ay, width - ax, height - ay, x + current->originX, y + current->originY);
}

void DrawImageTiled(const TImageRef& image, float x, float y, int32_t frame) {
  if (!current || !image) return;
  const int32_t w = image->width, h = image->height;
  // A side of 0 would divide by zero and never advance.
  if (w <= 0 || h <= 0) return;
  const float fx = x + current->originX - image->handleX;
  const float fy = y + current->originY - image->handleY;
  // A non-finite position would make the grid arithmetic below meaningless, so nothing is drawn.
  if (!std::isfinite(fx) || !std::isfinite(fy)) return;
  TImageFrameRef f = image->GetFrame(frame);
  if (!f) return;

  TDrawGraphics& g = *current;
  // Tiles are never rotated or scaled.
  Driver().ApplyTransform(1, 0, 0, 1);
  // The leftmost and topmost start from which a tile still reaches into the view.
  const int32_t sx = g.viewX - w + 1, sy = g.viewY - h + 1;
  const double floorX = std::floor(static_cast<double>(fx));
  const double floorY = std::floor(static_cast<double>(fy));
  // The fractional offset is kept apart and added to every tile, so tiles sit on the same
  // sub-pixel grid as the position.
  const float px = static_cast<float>(fx - floorX), py = static_cast<float>(fy - floorY);
  // The first tile start at or after (sx, sy) that lies on the tile grid through (fx, fy). A
  // non-negative remainder keeps column and row 0 when the offset is an exact multiple.
  double kx = std::fmod(floorX - sx, static_cast<double>(w));
  double ky = std::fmod(floorY - sy, static_cast<double>(h));
  if (kx < 0) kx += w;
  if (ky < 0) ky += h;
  // Example: viewX 0, w 32, fx 10.25 gives floorX 10, px 0.25 and sx -31. kx = fmod(41, 32) = 9,
  // so firstX = -22 and tiles start at -21.75, then 10.25.
  const int64_t firstX = sx + static_cast<int64_t>(kx);
  const int64_t firstY = sy + static_cast<int64_t>(ky);
  // 64-bit sums, so a large view cannot overflow the loop bound.
  const int64_t endX = static_cast<int64_t>(g.viewX) + g.viewWidth;
  const int64_t endY = static_cast<int64_t>(g.viewY) + g.viewHeight;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  for (int64_t r = firstY; r < endY; r += h) {
    for (int64_t c = firstX; c < endX; c += w) {
      f->DrawQuad(0, 0, fw, fh, static_cast<float>(c) + px, static_cast<float>(r) + py);
    }
  }
  // Restores the driver's transform from this surface's rotation and scale after the identity set
  // above.
  BuildMatrix(g);
}

void DrawPixmapAt(const TPixmapRef& pixmap, int32_t x, int32_t y) {
  if (!current || !pixmap) return;
  // The pixmap is placed at whole pixels; origin, handle and matrix do not apply.
  Driver().BlitPixmap(pixmap, x, y);
}

TPixmapRef CapturePixmap(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!current) return nullptr;
  // The read uses view-independent screen coordinates and no origin; with nothing bound the answer
  // is null.
  return Driver().ReadPixels(x, y, width, height);
}
