// TImage: master pixmaps per frame and the driver frames made from them on demand.
#include "graphics/images/image.h"

#include <cstring>

#include "graphics/display/graphics.h"
#include "graphics/pictures/pixmap_decoder.h"

namespace {

// Checks only the pixmaps vector, since New sizes pixmaps, frames and frameSequences to the same
// count and one bound then covers all three.
bool InRange(const TImage& image, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(image.pixmaps.size());
}

}  // namespace

// A frame is kept while frameSequences matches GraphicsSequence(); once the sequence moves on, the
// frame is rebuilt from the master pixmap, so only the pixmap has to outlive a change of graphics.
TImageFrameRef TImage::GetFrame(int32_t index) {
  if (!InRange(*this, index)) return nullptr;
  const int32_t sequence = GraphicsSequence();
  if (frameSequences[index] == sequence) return frames[index];
  const TRenderDriverRef& driver = CurrentRenderDriver();
  if (!driver) return nullptr;
  // Locked for reading only: a write lock would clear frames[index] and frameSequences[index] for
  // no reason. With no pixmap assigned, this makes a cleared one of the image's size.
  TPixmapRef pixmap = LockPixmap(index, 1, 0);
  if (!pixmap) return nullptr;
  // The sequence is recorded only once the frame exists: a driver that raised (no texture size
  // fits) is asked again next time instead of leaving a null frame marked current.
  TImageFrameRef frame = driver->CreateFrame(pixmap, flags);
  frames[index] = frame;
  frameSequences[index] = frame ? sequence : 0;
  return frame;
}

// A write lock drops the cached frame, so the next GetFrame rebuilds it from the edited pixels;
// `read` is not used here.
TPixmapRef TImage::LockPixmap(int32_t index, int32_t read, int32_t write) {
  if (!InRange(*this, index)) return nullptr;
  if (write) {
    frameSequences[index] = 0;
    frames[index] = nullptr;
  }
  if (!pixmaps[index]) {
    // A size PixmapFits rejects leaves the frame without a pixmap, and both LockPixmap and
    // GetFrame return null for it.
    if (!PixmapFits(width, height, PF_RGBA8888, 4)) return nullptr;
    TPixmapRef p = NewPixmap(width, height, PF_RGBA8888, 4);
    // Cleared, so a frame drawn before it is written shows nothing rather than stale memory.
    std::memset(p->pixels, 0, static_cast<size_t>(p->pitch) * p->height);
    pixmaps[index] = p;
  }
  return pixmaps[index];
}

void TImage::AssignPixmap(int32_t index, TPixmapRef pixmap) {
  if (!InRange(*this, index)) return;
  // Only masked images whose pixmap has no alpha bits are colour-keyed; the 0 to 6 check keeps the
  // AlphaBits lookup in range.
  if ((flags & ImageFlagMasked) && pixmap && pixmap->format >= 0 && pixmap->format <= 6 &&
      AlphaBits[pixmap->format] == 0) {
    pixmap = ApplyColorKey(pixmap, maskRed, maskGreen, maskBlue);
  }
  pixmaps[index] = std::move(pixmap);
  // Any new pixmap makes the old driver frame stale, so GetFrame must build a new one.
  frameSequences[index] = 0;
  frames[index] = nullptr;
}

TImageRef TImage::New(int32_t width, int32_t height, int32_t frameCount, int32_t flags,
                      int32_t maskRed, int32_t maskGreen, int32_t maskBlue) {
  auto image = std::make_shared<TImage>();
  image->width = width;
  image->height = height;
  image->flags = flags;
  image->maskRed = maskRed;
  image->maskGreen = maskGreen;
  image->maskBlue = maskBlue;
  // A zero or negative frameCount gives an image with no frames, and every index is then out of
  // range.
  const size_t count = frameCount > 0 ? static_cast<size_t>(frameCount) : 0;
  image->pixmaps.resize(count);
  image->frames.resize(count);
  image->frameSequences.assign(count, 0);
  return image;
}

TImageRef TImage::FromSource(const TPixmapRef& pixmap, int32_t flags, int32_t maskRed,
                             int32_t maskGreen, int32_t maskBlue) {
  if (!pixmap) return nullptr;
  TImageRef image = New(pixmap->width, pixmap->height, 1, flags, maskRed, maskGreen, maskBlue);
  image->AssignPixmap(0, pixmap);
  return image;
}

TImageRef TImage::FromSource(const std::string& source, int32_t flags, int32_t maskRed,
                             int32_t maskGreen, int32_t maskBlue) {
  return FromSource(LoadPixmapFrom(source), flags, maskRed, maskGreen, maskBlue);
}

TImageRef TImage::FromStrip(const TPixmapRef& pixmap, int32_t cellWidth, int32_t cellHeight,
                            int32_t first, int32_t count, int32_t flags, int32_t maskRed,
                            int32_t maskGreen, int32_t maskBlue) {
  // Negative counts are rejected here, so the loop and the cell arithmetic below never see them.
  if (!pixmap || cellWidth <= 0 || cellHeight <= 0 || first < 0 || count < 0) return nullptr;
  const int32_t across = pixmap->width / cellWidth;
  const int32_t down = pixmap->height / cellHeight;
  // Multiplied in 64 bits so that a large first + count cannot wrap. For example, a 256 x 64 strip
  // of 32 x 32 cells has 8 x 2 = 16 cells: first 10 with count 6 fits, while count 7 is refused.
  if (static_cast<int64_t>(across) * down < static_cast<int64_t>(first) + count) return nullptr;
  TImageRef image = New(cellWidth, cellHeight, count, flags, maskRed, maskGreen, maskBlue);
  for (int32_t i = first; i < first + count; ++i) {
    // Cells are numbered row by row; cell 9 of 8 across sits at x = 32 * (9 % 8) = 32 and y = 32 *
    // (9 / 8) = 32.
    const int32_t x = cellWidth * (i % across), y = cellHeight * (i / across);
    image->AssignPixmap(i - first, pixmap->SubView(x, y, cellWidth, cellHeight)->Duplicate());
  }
  return image;
}

TImageRef TImage::FromStrip(const std::string& source, int32_t cellWidth, int32_t cellHeight,
                            int32_t first, int32_t count, int32_t flags, int32_t maskRed,
                            int32_t maskGreen, int32_t maskBlue) {
  // The same checks as the pixmap overload, made before loading, so bad arguments never read the
  // source.
  if (cellWidth <= 0 || cellHeight <= 0 || first < 0 || count < 0) return nullptr;
  return FromStrip(LoadPixmapFrom(source), cellWidth, cellHeight, first, count, flags, maskRed,
                   maskGreen, maskBlue);
}

// ---- Module functions

namespace {

// Only -1 picks the default flags; 0 and every other value are used as given.
int32_t ResolveFlags(int32_t flags) {
  return flags == -1 ? DefaultImageFlags() : flags;
}

TImageRef WithAutoHandle(TImageRef image) {
  if (image && AutoMidHandle()) CenterImageAnchor(image);
  return image;
}

}  // namespace

TImageRef LoadImageFile(const std::string& source, int32_t flags) {
  int32_t r, g, b;
  GetImageMaskColor(r, g, b);
  return WithAutoHandle(TImage::FromSource(source, ResolveFlags(flags), r, g, b));
}

TImageRef LoadImageStrip(const std::string& source, int32_t cellWidth, int32_t cellHeight,
                         int32_t first, int32_t count, int32_t flags) {
  int32_t r, g, b;
  GetImageMaskColor(r, g, b);
  return WithAutoHandle(
      TImage::FromStrip(source, cellWidth, cellHeight, first, count, ResolveFlags(flags), r, g, b));
}

TImageRef CreateBlankImage(int32_t width, int32_t height, int32_t frameCount, int32_t flags) {
  int32_t r, g, b;
  GetImageMaskColor(r, g, b);
  // Blank images always carry ImageFlagDynamic on top of the resolved flags.
  return WithAutoHandle(
      TImage::New(width, height, frameCount, ResolveFlags(flags) | ImageFlagDynamic, r, g, b));
}

void SetImageAnchor(const TImageRef& image, float x, float y) {
  if (!image) return;
  image->handleX = x;
  image->handleY = y;
}

void CenterImageAnchor(const TImageRef& image) {
  if (!image) return;
  // Centre of the image in pixels, which can be a fraction: a 33 x 20 image gets 16.5, 10.
  image->handleX = static_cast<float>(image->width) * 0.5f;
  image->handleY = static_cast<float>(image->height) * 0.5f;
}

int32_t ImagePixelWidth(const TImageRef& image) {
  return image ? image->width : 0;
}
int32_t ImagePixelHeight(const TImageRef& image) {
  return image ? image->height : 0;
}

TPixmapRef LockImageFrame(const TImageRef& image, int32_t index, int32_t read, int32_t write) {
  return image ? image->LockPixmap(index, read, write) : nullptr;
}

// Nothing to release, because a write lock has already dropped the frame.
void UnlockImageFrame(const TImageRef&, int32_t) {}

// Reads the screen rectangle of the image's size at x, y. The current mask colour is used here,
// not the image's own, before AssignPixmap stores the result; an index out of range leaves the
// image as it was.
void CaptureImage(const TImageRef& image, int32_t x, int32_t y, int32_t index) {
  const TRenderDriverRef& driver = CurrentRenderDriver();
  if (!image || !driver) return;
  TPixmapRef p = driver->ReadPixels(x, y, image->width, image->height);
  if (!p) return;
  if (image->flags & ImageFlagMasked) {
    int32_t r, g, b;
    GetImageMaskColor(r, g, b);
    p = ApplyColorKey(p, r, g, b);
  }
  image->AssignPixmap(index, p);
}
