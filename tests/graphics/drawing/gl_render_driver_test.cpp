// The OpenGL render driver on a real window (Xvfb with Mesa in CI), checked by reading pixels
// back: points, blend modes, scissoring, texture padding and filtering, ellipses, blits, the
// read-back, the state caches, and small frames on shared pages against textures of their own.
#include "graphics/drawing/gl_render_driver.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/display/gl_graphics_driver.h"
#include "graphics/display/graphics.h"
#include "graphics/drawing/draw_graphics.h"
#include "graphics/graphics_module.h"
#include "graphics/images/image.h"
#include "graphics/pictures/picture_fixtures.h"
#include "runtime/stream.h"
#include "support/display_check.h"
#include "system/sdl_system_driver.h"
#include "system/system_driver.h"

namespace {

// Channels are held as int so gtest compares and prints them as numbers rather than characters.
struct TRgba {
  int r, g, b, a;
};

// Reads the four bytes at (x, y) in memory order, red first, which matches PF_RGBA8888.
TRgba At(const TPixmapRef& p, int32_t x, int32_t y) {
  const uint8_t* q = p->PixelAddress(x, y);
  return {q[0], q[1], q[2], q[3]};
}

// Only the w pixels of each row are written, each through PixelAddress, so the row pitch does not
// matter.
void Fill(const TPixmapRef& p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  for (int32_t y = 0; y < p->height; ++y) {
    for (int32_t x = 0; x < p->width; ++x) {
      uint8_t* q = p->PixelAddress(x, y);
      q[0] = r, q[1] = g, q[2] = b, q[3] = a;
    }
  }
}

// An opaque w x h RGBA pixmap of one colour, unless a is given.
TPixmapRef Solid(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  TPixmapRef p = NewPixmap(w, h, PF_RGBA8888, 4);
  Fill(p, r, g, b, a);
  return p;
}

// Evaluates pixel once into got_ and checks red, green and blue within tolerance, leaving alpha
// out; the do/while makes the macro a single statement.
#define EXPECT_RGB_NEAR(pixel, R, G, B, tolerance)    \
  do {                                                \
    const TRgba got_ = (pixel);                       \
    EXPECT_NEAR(got_.r, (R), (tolerance)) << "red";   \
    EXPECT_NEAR(got_.g, (G), (tolerance)) << "green"; \
    EXPECT_NEAR(got_.b, (B), (tolerance)) << "blue";  \
  } while (0)

// An application graphics on the GL render driver, opened without refresh measurement.
class GLRenderDriverTest : public ::testing::Test {
 protected:
  // Skipped without a display; otherwise the native SDL system driver and the GL render driver
  // with a back buffer back a 640 x 480 surface.
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    InitGraphics();
    SetSystemDriver(std::make_shared<TNativeSystemDriver>());
    SelectDisplayDriver(GLRenderDriver(), GRAPHICS_BACKBUFFER);
    Open(640, 480, 0);
  }
  // Runs only if Open got a driver; turning texture pages back on undoes tests that switch them
  // off.
  void TearDown() override {
    if (driver) {
      driver->SetTexturePages(true);
      CloseAppGraphics();
    }
  }

  // GTEST_SKIP here only returns from Open. Once the surface opens, blend, alpha, matrix and clear
  // colour are set and the screen is cleared, so each test starts from solid black.
  void Open(int32_t width, int32_t height, int32_t depth) {
    graphics = OpenGraphics(width, height, depth, 0, 0);
    if (!graphics && !DisplayRequired()) GTEST_SKIP() << "no display answers";
    ASSERT_NE(graphics, nullptr) << "SDL: " << SDL_GetError();
    driver = GLRenderDriver();
    driver->ApplyBlend(BLEND_SOLID);
    driver->ApplyAlpha(1);
    driver->ApplyTransform(1, 0, 0, 1);
    driver->ApplyClearColor(0, 0, 0);
    driver->ClearBuffer();
  }

  // A 1 x 1 read-back at (x, y) in top-left coordinates.
  TRgba Pixel(int32_t x, int32_t y) { return At(driver->ReadPixels(x, y, 1, 1), 0, 0); }

  TGraphicsRef graphics;
  TGLRenderDriverRef driver;
};

// Over an 8 x 8 read, only (3, 4) may be lit; a lit neighbour would mean a shifted pixel centre or
// a flipped read-back.
TEST_F(GLRenderDriverTest, PlotPointLightsExactlyItsPixel) {
  driver->ApplyColor(255, 255, 255);
  driver->PlotPoint(3, 4);
  TPixmapRef p = driver->ReadPixels(0, 0, 8, 8);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const int expected = (x == 3 && y == 4) ? 255 : 0;
      EXPECT_EQ(At(p, x, y).r, expected) << x << "," << y;
    }
  }
}

TEST_F(GLRenderDriverTest, BlendModesOverAKnownBackground) {
  // Background (100, 150, 200); source (200, 100, 50) at the given alpha.
  struct Case {
    int32_t mode;
    float alpha;
    int r, g, b;
  } cases[] = {
      {BLEND_MASK, 0.6f, 200, 100, 50},   // passes the alpha test, drawn opaque
      {BLEND_MASK, 0.4f, 100, 150, 200},  // fails it: nothing drawn
      {BLEND_SOLID, 0.4f, 200, 100, 50},
      {BLEND_ALPHA, 0.6f, 160, 120, 110},  // 200*.6+100*.4, 100*.6+150*.4, 50*.6+200*.4
      {BLEND_LIGHT, 0.6f, 220, 210, 230},  // 200*.6+100, 100*.6+150, 50*.6+200
      {BLEND_SHADE, 0.6f, 78, 59, 39},     // 200*100/255, 100*150/255, 50*200/255
      {99, 0.4f, 200, 100, 50},            // unknown modes are solid
  };
  for (const Case& c : cases) {
    // Each case repaints the 20 x 20 background solid at full alpha, so no case depends on the one
    // before; the source covers (5, 5) to (15, 15).
    driver->ApplyBlend(BLEND_SOLID);
    driver->ApplyAlpha(1);
    driver->ApplyColor(100, 150, 200);
    driver->FillQuad(0, 0, 20, 20, 0, 0);
    driver->ApplyBlend(c.mode);
    driver->ApplyAlpha(c.alpha);
    driver->ApplyColor(200, 100, 50);
    driver->FillQuad(5, 5, 15, 15, 0, 0);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " alpha " << c.alpha);
    // A tolerance of 2 absorbs rounding in the blend; (2, 2), outside the source, must keep the
    // background exactly.
    EXPECT_RGB_NEAR(Pixel(10, 10), c.r, c.g, c.b, 2);
    EXPECT_RGB_NEAR(Pixel(2, 2), 100, 150, 200, 0);
  }
}

TEST_F(GLRenderDriverTest, ColourAndAlphaAreClampedIntoBytes) {
  struct Case {
    float alpha;
    int byte;
  } alphas[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {std::nanf(""), 0}, {1.0f, 255}};
  for (const Case& c : alphas) {
    driver->ApplyAlpha(c.alpha);
    EXPECT_EQ(driver->ColorBytes()[3], c.byte) << c.alpha;
  }
  driver->ApplyAlpha(1);
  // Colour channels clamp to 0..255: 300 becomes 255 and -5 becomes 0, both in the stored bytes
  // and in the drawn pixel.
  driver->ApplyColor(300, -5, 128);
  EXPECT_EQ(driver->ColorBytes()[0], 255);
  EXPECT_EQ(driver->ColorBytes()[1], 0);
  EXPECT_EQ(driver->ColorBytes()[2], 128);
  driver->FillQuad(0, 0, 4, 4, 0, 0);
  EXPECT_RGB_NEAR(Pixel(1, 1), 255, 0, 128, 0);

  // The clear colour is clamped the same way: (-40, 999, 64) clears to (0, 255, 64).
  driver->ApplyClearColor(-40, 999, 64);
  driver->ClearBuffer();
  EXPECT_RGB_NEAR(Pixel(1, 1), 0, 255, 64, 0);
}

TEST_F(GLRenderDriverTest, ViewportScissorsAndTheWholeScreenLiftsIt) {
  GLint box[4] = {};
  // The view area is top-left based and the scissor box bottom-left, so its y is 480 - 20 - 40 =
  // 420. The clear then lights only x 10 to 39 and y 20 to 59.
  driver->ApplyViewport(10, 20, 30, 40);
  driver->Flush();
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}),
            (std::vector<GLint>{10, 480 - 20 - 40, 30, 40}));
  driver->ApplyClearColor(255, 0, 0);
  driver->ClearBuffer();
  EXPECT_EQ(Pixel(10, 20).r, 255);
  EXPECT_EQ(Pixel(39, 59).r, 255);
  EXPECT_EQ(Pixel(9, 20).r, 0);
  EXPECT_EQ(Pixel(10, 19).r, 0);
  EXPECT_EQ(Pixel(40, 59).r, 0);
  EXPECT_EQ(Pixel(39, 60).r, 0);

  // One row short of the whole screen keeps scissoring on, with y = 480 - 0 - 479 = 1.
  driver->ApplyViewport(0, 0, 640, 479);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}),
            (std::vector<GLint>{0, 1, 640, 479}));

  // A negative side gives an empty box, not the previous one.
  driver->ApplyViewport(5, 5, -10, 20);
  // (20, 30) lay in the earlier red box, so its green channel stays 0 only if the empty box blocks
  // this clear.
  driver->ApplyClearColor(0, 255, 0);
  driver->ClearBuffer();
  EXPECT_EQ(Pixel(20, 30).g, 0);

  // Exactly the whole screen turns the scissor test off.
  driver->ApplyViewport(0, 0, 640, 480);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLRenderDriverTest, BlendCacheSkipsRepeatsUntilTheSurfaceIsMadeCurrentAgain) {
  driver->ApplyBlend(BLEND_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  // glDisable goes past the driver. The cached mode makes the repeated ApplyBlend send nothing
  // until MakeGraphicsCurrent empties the cache.
  glDisable(GL_BLEND);  // behind the cache's back
  driver->ApplyBlend(BLEND_ALPHA);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "a repeated mode issues no OpenGL call";
  MakeGraphicsCurrent(graphics);
  driver->ApplyBlend(BLEND_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "making the surface current empties the cache";
}

// Point counts grow with size: 12 for 10 x 10, 80 for 100 x 60, the same for a negative width, and
// capped at kMaxEllipsePoints for huge radii.
TEST_F(GLRenderDriverTest, EllipsePointCounts) {
  struct Case {
    float w, h;
    int32_t points;
  } cases[] = {{10, 10, 12},
               {100, 60, 80},
               {-100, 60, 80},
               {1e30f, 1e30f, TGLRenderDriver::kMaxEllipsePoints},
               {3e38f, 3e38f, TGLRenderDriver::kMaxEllipsePoints}};
  driver->ApplyColor(255, 255, 255);
  for (const Case& c : cases) {
    driver->FillEllipse(0, 0, c.w, c.h, 200, 200);
    EXPECT_EQ(driver->LastPolygonPoints(), c.points) << c.w << " x " << c.h;
  }
  // Radii that are not numbers draw nothing at all.
  driver->ClearBuffer();
  // After these NaN and infinite widths the count still reads kMaxEllipsePoints, and (100, 105),
  // inside the box they name, stays dark.
  driver->FillEllipse(0, 0, std::nanf(""), 10, 100, 100);
  driver->FillEllipse(0, 0, std::numeric_limits<float>::infinity(), 10, 100, 100);
  EXPECT_EQ(driver->LastPolygonPoints(), TGLRenderDriver::kMaxEllipsePoints);
  EXPECT_EQ(Pixel(100, 105).r, 0);
  // A drawn ellipse fills its box: lit inside, dark at the corners.
  driver->FillEllipse(0, 0, 100, 60, 200, 200);
  EXPECT_EQ(Pixel(250, 230).r, 255);
  EXPECT_EQ(Pixel(201, 201).r, 0);
}

TEST_F(GLRenderDriverTest, BlitPlacesTheTopLeftCornerAndReadBackIsTopRowFirst) {
  // Each pixel encodes its place, red 40x + 10 and green 60y + 5, so a misplaced or flipped blit
  // shows up in the values read back.
  TPixmapRef p = NewPixmap(4, 3, PF_RGBA8888, 4);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* q = p->PixelAddress(x, y);
      q[0] = static_cast<uint8_t>(40 * x + 10), q[1] = static_cast<uint8_t>(60 * y + 5), q[2] = 77,
      q[3] = 255;
    }
  }
  driver->ApplyBlend(BLEND_ALPHA);
  driver->BlitPixmap(p, 10, 20);
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the blend mode in force comes back";
  // Read from (9, 19), one pixel wider on each side: the 4 x 3 picture sits at offsets 1 to 4 and
  // 1 to 3, framed by black.
  TPixmapRef back = driver->ReadPixels(9, 19, 6, 5);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
      const TRgba got = At(back, x, y);
      if (inside) {
        EXPECT_RGB_NEAR(got, 40 * (x - 1) + 10, 60 * (y - 1) + 5, 77, 0);
      } else {
        EXPECT_RGB_NEAR(got, 0, 0, 0, 0);
      }
    }
  }
  // A pixmap in another format is converted; sides of 0 or less read nothing.
  TPixmapRef rgb = NewPixmap(2, 2, PF_RGB888, 4);
  // Rows of 2 pixels at 3 bytes each, hence 6 bytes per memset.
  for (int32_t y = 0; y < 2; ++y) std::memset(rgb->PixelAddress(0, y), 200, 6);
  driver->BlitPixmap(rgb, 100, 100);
  EXPECT_RGB_NEAR(Pixel(101, 101), 200, 200, 200, 0);
  // A zero or negative side yields no pixmap.
  EXPECT_EQ(driver->ReadPixels(0, 0, 0, 5), nullptr);
  EXPECT_EQ(driver->ReadPixels(0, 0, 5, -1), nullptr);
}

// The texture a frame of its own was given, read back whole.
TPixmapRef TextureOf(const TGLTextureFrame& frame, int32_t level = 0) {
  // Binds the frame's texture directly and reads the size of the requested level; a size of 0
  // means that level does not exist. The pack row length is set to the pitch in pixels, so rows
  // land where the pixmap expects them, and it is reset to 0 for later reads.
  glBindTexture(GL_TEXTURE_2D, frame.texture);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  if (w == 0 || h == 0) return nullptr;
  TPixmapRef t = NewPixmap(w, h, PF_RGBA8888, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, t->pitch / 4);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  return t;
}

TEST_F(GLRenderDriverTest, TextureSizesPaddingAndLevels) {
  // Pages are off, so each frame gets a texture of its own. Sides round up to powers of two: 640 x
  // 480 goes to 1024 x 512, with uMax 640 / 1024 = 0.625 and vMax 480 / 512 = 0.9375. With flags 4
  // the chain has 11 levels as the width halves from 1024 to 1, so level 9 is 2 x 1 and level 10
  // is 1 x 1.
  driver->SetTexturePages(false);
  struct Case {
    int32_t w, h, flags;
    int32_t tw, th;
    float uMax, vMax;
    int32_t levels;
  } cases[] = {
      {640, 480, 2, 1024, 512, 0.625f, 0.9375f, 1},
      {256, 256, 0, 256, 256, 1.0f, 1.0f, 1},
      {1, 1, 0, 1, 1, 1.0f, 1.0f, 1},
      {0, 0, 0, 1, 1, 1.0f, 1.0f, 1},  // no pixels: one transparent texel
      {640, 480, 4, 1024, 512, 0.625f, 0.9375f, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
    // Zero sides pass no pixmap at all.
    TPixmapRef p = c.w ? NewPixmap(c.w, c.h, PF_RGBA8888, 4) : nullptr;
    if (p) {
      for (int32_t y = 0; y < c.h; ++y) {
        for (int32_t x = 0; x < c.w; ++x) {
          uint8_t* q = p->PixelAddress(x, y);
          // Red and green hold the texel's x and y, truncated to a byte, so padding copies can be
          // traced to their source.
          q[0] = static_cast<uint8_t>(x), q[1] = static_cast<uint8_t>(y), q[2] = 9, q[3] = 255;
        }
      }
    }
    auto frame = std::dynamic_pointer_cast<TGLTextureFrame>(driver->CreateFrame(p, c.flags));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->uMin, 0.0f);
    EXPECT_EQ(frame->vMin, 0.0f);
    EXPECT_FLOAT_EQ(frame->uMax, c.uMax);
    EXPECT_FLOAT_EQ(frame->vMax, c.vMax);
    EXPECT_EQ(frame->sequence, GraphicsSequence());
    TPixmapRef t = TextureOf(*frame);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, c.tw);
    EXPECT_EQ(t->height, c.th);
    if (c.levels > 1) {
      TPixmapRef last = TextureOf(*frame, c.levels - 1);
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->width * last->height, 1) << "the chain ends at 1 x 1";
      TPixmapRef before = TextureOf(*frame, c.levels - 2);
      EXPECT_EQ(before->width, 2);
      EXPECT_EQ(before->height, 1);
    }
    if (!p) {
      EXPECT_EQ(At(t, 0, 0).a, 0);
    } else if (c.w < c.tw) {
      // One texel past the picture repeats its last column and row, and the corner (w, h) copies
      // (w - 1, h - 1): for 640 x 480 that is red 639 & 255 = 127 and green 479 & 255 = 223. Past
      // that one-texel border everything is transparent.
      const int32_t w = c.w, h = c.h;
      for (int32_t y : {0, h / 2, h - 1}) EXPECT_EQ(At(t, w, y).r, At(t, w - 1, y).r) << y;
      for (int32_t x : {0, w / 2, w - 1}) EXPECT_EQ(At(t, x, h).g, At(t, x, h - 1).g) << x;
      EXPECT_EQ(At(t, w, h).r, (w - 1) & 255);
      EXPECT_EQ(At(t, w, h).g, (h - 1) & 255);
      EXPECT_EQ(At(t, w + 1, 0).a, 0) << "the rest is transparent black";
      EXPECT_EQ(At(t, 0, h + 1).a, 0);
      EXPECT_EQ(At(t, c.tw - 1, c.th - 1).a, 0);
    }
    MakeGraphicsCurrent(graphics);  // the queries above bound textures behind the cache
  }
}

TEST_F(GLRenderDriverTest, AbsurdSizesAreFittedNotFatal) {
  // Wider than any texture may be: both sides halve until the proxy accepts, then resample.
  TPixmapRef wide = Solid(70000, 1, 10, 200, 30);
  auto frame = std::dynamic_pointer_cast<TGLTextureFrame>(driver->CreateFrame(wide, 2));
  ASSERT_NE(frame, nullptr);
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  TPixmapRef t = TextureOf(*frame);
  EXPECT_LE(t->width, most);
  EXPECT_FLOAT_EQ(frame->uMax, 1.0f) << "resampled to fill the fitted size";
  MakeGraphicsCurrent(graphics);
  // White leaves the texels unchanged, so the pixel must show the picture's own colour.
  driver->ApplyColor(255, 255, 255);
  frame->DrawQuad(0, 0, 100, 10, 0, 0);
  EXPECT_RGB_NEAR(Pixel(50, 5), 10, 200, 30, 1);
}

// A 1 x 1 and a 16384 x 1 picture from PNG files, made into images and drawn stretched: the
// single pixel fills its rectangle, and the wide one shows its two ends where they belong.
TEST_F(GLRenderDriverTest, OneByOneAndSixteenThousandByOneImagesDraw) {
  // Static storage keeps the bytes whose address goes to RegisterEmbeddedData alive for the rest
  // of the run.
  static fixtures::Bytes files[2];
  fixtures::PngPicture dot;
  dot.width = dot.height = 1;
  // sample gives channel c at (x, y); the single pixel is (250, 120, 40).
  dot.sample = [](int, int, int c) { return uint32_t(c == 0 ? 250 : c == 1 ? 120 : 40); };
  files[0] = fixtures::EncodePng(dot);
  // Green for the first 512 columns, blue for the last 512, red between.
  fixtures::PngPicture wide;
  wide.width = 16384;
  wide.height = 1;
  wide.sample = [](int x, int, int c) {
    const int part = x < 512 ? 1 : x >= 16384 - 512 ? 2 : 0;
    return uint32_t(c == part ? 255 : 0);
  };
  files[1] = fixtures::EncodePng(wide);
  RegisterEmbeddedData("gl_render_driver_test/dot.png", files[0].data(), int64_t(files[0].size()));
  RegisterEmbeddedData("gl_render_driver_test/wide.png", files[1].data(), int64_t(files[1].size()));
  // The incbin:: prefix loads the data registered under the same name.
  TImageRef dotImage = LoadImageFile("incbin::gl_render_driver_test/dot.png", 0);
  TImageRef wideImage = LoadImageFile("incbin::gl_render_driver_test/wide.png", 0);
  ASSERT_NE(dotImage, nullptr);
  ASSERT_NE(wideImage, nullptr);
  EXPECT_EQ(ImagePixelWidth(wideImage), 16384);
  EXPECT_EQ(ImagePixelHeight(wideImage), 1);
  SetBlendMode(BLEND_SOLID);
  SetDrawColor(255, 255, 255);
  DrawImageStretched(dotImage, 10, 10, 20, 20, 0);
  DrawImageStretched(wideImage, 0, 100, 640, 10, 0);  // 25.6 columns to a pixel
  // The 20 x 20 rectangle at (10, 10) ends at 29; (30, 30) lies outside it.
  EXPECT_RGB_NEAR(Pixel(10, 10), 250, 120, 40, 1);
  EXPECT_RGB_NEAR(Pixel(29, 29), 250, 120, 40, 1);
  EXPECT_RGB_NEAR(Pixel(30, 30), 0, 0, 0, 0);
  // 512 columns at 25.6 to a pixel fill 20 pixels, so x 0 to 19 are green and 620 to 639 blue. Row
  // 110 lies below the 10-pixel strip.
  EXPECT_RGB_NEAR(Pixel(0, 105), 0, 255, 0, 1);
  EXPECT_RGB_NEAR(Pixel(18, 105), 0, 255, 0, 1);
  EXPECT_RGB_NEAR(Pixel(320, 105), 255, 0, 0, 1);
  EXPECT_RGB_NEAR(Pixel(621, 105), 0, 0, 255, 1);
  EXPECT_RGB_NEAR(Pixel(639, 105), 0, 0, 255, 1);
  EXPECT_RGB_NEAR(Pixel(320, 110), 0, 0, 0, 0);
}

TEST_F(GLRenderDriverTest, FilteredWideTextureHasNoDarkFringe) {
  Open(1024, 768, 32);  // full screen, so a 1.5x magnification fits
  // The 640 x 480 picture sits in a padded 1024 x 512 texture and is drawn 1.5 times larger, to
  // 960 x 720. The last row and column must keep the picture's colour, so filtering must not mix
  // in the padding; (960, 100) and (100, 720) lie outside the quad.
  auto frame = driver->CreateFrame(Solid(640, 480, 200, 100, 50), 2);
  driver->ApplyColor(255, 255, 255);
  frame->DrawQuad(0, 0, 960, 720, 0, 0);
  for (int32_t y : {0, 360, 718, 719}) {
    for (int32_t x : {0, 480, 958, 959}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_RGB_NEAR(Pixel(x, y), 200, 100, 50, 1);
    }
  }
  EXPECT_RGB_NEAR(Pixel(960, 100), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(100, 720), 0, 0, 0, 0);
}

TEST_F(GLRenderDriverTest, TexturedQuadsKeepTheirOrderColourAndState) {
  // Red, 8 x 8, is stretched to 20 x 20; green overlaps it from x 10, and the blue fill covers (0,
  // 0) to (5, 5) over both. Pure red modulated by (255, 128, 255) stays (255, 0, 0).
  auto red = driver->CreateFrame(Solid(8, 8, 255, 0, 0), 0);
  auto green = driver->CreateFrame(Solid(100, 100, 0, 255, 0), 0);
  driver->ApplyBlend(BLEND_SOLID);
  driver->ApplyColor(255, 255, 255);
  red->DrawQuad(0, 0, 20, 20, 0, 0);
  green->DrawQuad(0, 0, 20, 20, 10, 0);  // over the right half of red
  driver->ApplyColor(0, 0, 255);
  driver->FillQuad(0, 0, 5, 5, 0, 0);  // untextured, over both
  driver->ApplyColor(255, 128, 255);
  red->DrawQuad(0, 0, 5, 5, 40, 0);     // modulated by the colour
  // With this matrix the 10 x 4 quad at (60, 0) runs down from y 0 to 10, with its 4-pixel height
  // to the left, x 56 to 60, as the last three pixels check.
  driver->ApplyTransform(0, -1, 1, 0);  // rotated 90 degrees: x goes down
  red->DrawQuad(0, 0, 10, 4, 60, 0);
  EXPECT_RGB_NEAR(Pixel(2, 2), 0, 0, 255, 0);
  EXPECT_RGB_NEAR(Pixel(7, 10), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(15, 10), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(Pixel(42, 2), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(58, 8), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(58, 12), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(62, 8), 0, 0, 0, 0);
}

// Mask mode drops what has an alpha below one half. The driver leaves the test out where
// nothing can fail it; whatever it leaves out, the pixels must be those of the test.
TEST_F(GLRenderDriverTest, MaskModeDropsExactlyWhatFailsTheAlphaTest) {
  struct Case {
    const char* what;
    TPixmapRef picture;
    int32_t flags;
    bool opaque;
  } cases[] = {
      {"opaque", Solid(16, 16, 200, 100, 50), 0, true},
      {"opaque, filling its mipmapped texture", Solid(16, 16, 200, 100, 50), 6, true},
      {"opaque, not filling its mipmapped texture", Solid(10, 10, 200, 100, 50), 6, false},
      {"one texel at 254", Solid(16, 16, 200, 100, 50), 0, false},
      {"without alpha", Solid(16, 16, 200, 100, 50)->ToFormat(PF_RGB888), 0, true},
      {"large, on a texture of its own", Solid(100, 80, 200, 100, 50), 2, true},
  };
  // One texel at alpha 254 makes the whole frame count as not opaque.
  cases[3].picture->PixelAddress(15, 15)[3] = 254;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // opaque is settled when the frame is made: a picture that leaves padding in its mipmapped
    // texture is expected not opaque, while one with no alpha channel is.
    auto frame = std::static_pointer_cast<TGLTextureFrame>(driver->CreateFrame(c.picture, c.flags));
    EXPECT_EQ(frame->opaque, c.opaque);
  }

  auto opaque = driver->CreateFrame(Solid(16, 16, 200, 100, 50), 0);
  TPixmapRef holed = Solid(16, 16, 50, 200, 100);
  holed->PixelAddress(4, 4)[3] = 100;  // below one half: dropped
  holed->PixelAddress(5, 4)[3] = 128;  // at one half: kept
  auto withHole = driver->CreateFrame(holed, 0);
  driver->ApplyColor(255, 255, 255);
  driver->ApplyBlend(BLEND_MASK);
  driver->ApplyAlpha(1);
  opaque->DrawQuad(0, 0, 16, 16, 0, 0);
  driver->ApplyAlpha(0.4f);
  opaque->DrawQuad(0, 0, 16, 16, 20, 0);  // fails everywhere
  driver->ApplyAlpha(1);
  opaque->DrawQuad(0, 0, 16, 16, 40, 0);
  // Drawn over the opaque frame at x 40: where withHole drops its texel (4, 4) the frame below
  // shows through, while (5, 4) at alpha 128 covers it.
  withHole->DrawQuad(0, 0, 16, 16, 40, 0);
  driver->ApplyAlpha(0.4f);
  driver->FillQuad(60, 0, 70, 10, 0, 0);  // untextured, fails
  driver->ApplyAlpha(0.6f);
  driver->FillQuad(80, 0, 90, 10, 0, 0);  // untextured, passes
  EXPECT_RGB_NEAR(Pixel(8, 8), 200, 100, 50, 0);
  EXPECT_RGB_NEAR(Pixel(28, 8), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(44, 4), 200, 100, 50, 0);
  EXPECT_RGB_NEAR(Pixel(45, 4), 50, 200, 100, 0);
  EXPECT_RGB_NEAR(Pixel(48, 8), 50, 200, 100, 0);
  EXPECT_RGB_NEAR(Pixel(65, 5), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(Pixel(85, 5), 255, 255, 255, 0);
}

// A filtered frame drawn texel for pixel shows its texels as they are, however the driver gets
// there; moved by half a pixel or scaled, the same frame is filtered again: mixed greys
// between its black and white columns.
TEST_F(GLRenderDriverTest, FilteredFramesDrawnTexelForPixelShowTheirTexels) {
  // Columns alternate black and white, so any filtering that mixes neighbours produces greys.
  TPixmapRef stripes = NewPixmap(100, 4, PF_RGBA8888, 4);
  for (int32_t x = 0; x < 100; ++x) {
    for (int32_t y = 0; y < 4; ++y) stripes->PutPixelARGB(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  }
  auto frame = driver->CreateFrame(stripes, 2);
  struct Step {
    const char* what;
    float x0, width, tx;
    bool texels;  // each pixel its texel; otherwise some pixels are greys
  } steps[] = {
      {"texel for pixel", 0, 100, 10, true},
      {"half a pixel to the right", 0, 100, 10.5f, false},
      {"texel for pixel again", 0, 100, 10, true},
      {"twice as wide", 0, 200, 10, false},
      {"from a whole corner through the quad's own origin", 3, 100, 7, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The strip is refilled with blue on each step, so earlier steps leave nothing behind.
    driver->ApplyBlend(BLEND_SOLID);
    driver->ApplyColor(0, 0, 255);
    driver->FillQuad(0, 20, 300, 30, 0, 0);
    driver->ApplyColor(255, 255, 255);
    frame->DrawQuad(step.x0, 0, step.x0 + step.width, 4, step.tx, 20);
    // Row 21 from x 20 to 79 lies inside the quad, which covers rows 20 to 23 and starts at x0 +
    // tx.
    const TPixmapRef row = driver->ReadPixels(20, 21, 60, 1);
    bool texels = true, greys = false;
    for (int32_t x = 0; x < 60; ++x) {
      const TRgba p = At(row, x, 0);
      // The expected texel counts pixel x + 20 from the quad's left edge x0 + tx, with odd columns
      // white. In the last step the edge is 3 + 7 = 10, a whole pixel, so no filtering shows.
      const int texel = (x + 20 - static_cast<int>(step.x0 + step.tx)) % 2 ? 255 : 0;
      texels = texels && p.r == texel && p.g == texel && p.b == texel;
      greys = greys || (p.r != 0 && p.r != 255);
    }
    EXPECT_EQ(texels, step.texels);
    EXPECT_EQ(greys, !step.texels);
  }
}

// A small picture with smooth colour ramps and a soft round edge, like a glyph's.
TPixmapRef RampPicture(int32_t w, int32_t h, int32_t seed) {
  // Red ramps across and green down, and blue is seed * 40. Alpha is a soft disc: (0.5 - distance
  // from the centre) * 6, clamped, is opaque within about 0.33 of the centre in unit coordinates
  // and clear from 0.5 out.
  TPixmapRef p = NewPixmap(w, h, PF_RGBA8888, 4);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
      const float edge = std::clamp((0.5f - std::sqrt(dx * dx + dy * dy)) * 6.0f, 0.0f, 1.0f);
      uint8_t* q = p->PixelAddress(x, y);
      q[0] = static_cast<uint8_t>(255 * (x + 1) / w);
      q[1] = static_cast<uint8_t>(255 * (y + 1) / h);
      q[2] = static_cast<uint8_t>(seed * 40);
      q[3] = static_cast<uint8_t>(255 * edge);
    }
  }
  return p;
}

// The same scene of small frames, drawn once with frames from shared pages and once with a
// texture per frame, at 1:1, magnified and rotated, and minified (where mipmaps count).
TEST_F(GLRenderDriverTest, SmallFramesOnPagesDrawAsOnTexturesOfTheirOwn) {
  struct Picture {
    int32_t w, h, flags;
  } pictures[] = {{1, 1, 2},   {3, 7, 0},   {16, 16, 2}, {20, 24, 6}, {33, 17, 2},
                  {40, 40, 6}, {64, 64, 2}, {64, 5, 6},  {13, 29, 6}, {24, 31, 0},
                  {5, 64, 2},  {31, 31, 6}, {48, 20, 6}, {2, 2, 6},   {60, 45, 2}};
  // Builds the frames with paging on or off, then draws each one three times on a 5-column grid of
  // 125 x 155 cells. The three draws are: at 1:1; rotated by 0.3 + 0.1 i radians and scaled 2.3
  // about its centre, tinted at alpha 0.8; and shrunk to 0.37 x 0.45 at fractional positions,
  // where mipmaps take part.
  auto draw = [&](bool pages) {
    driver->SetTexturePages(pages);
    std::vector<TImageFrameRef> frames;
    int32_t seed = 0;
    for (const Picture& p : pictures) {
      frames.push_back(driver->CreateFrame(RampPicture(p.w, p.h, seed++), p.flags));
    }
    auto* first = dynamic_cast<TGLTextureFrame*>(frames[2].get());
    // frames[2], the 16 x 16 one, must be on a page exactly when pages are on.
    EXPECT_EQ(first->page != nullptr, pages);
    driver->ApplyBlend(BLEND_SOLID);
    driver->ApplyClearColor(30, 60, 90);
    driver->ClearBuffer();
    driver->ApplyBlend(BLEND_ALPHA);
    for (size_t i = 0; i < frames.size(); ++i) {
      const Picture& p = pictures[i];
      const float col = static_cast<float>(i % 5) * 125, row = static_cast<float>(i / 5) * 155;
      driver->ApplyColor(255, 255, 255);
      driver->ApplyAlpha(1);
      driver->ApplyTransform(1, 0, 0, 1);
      frames[i]->DrawQuad(0, 0, p.w, p.h, col + 2, row + 2);
      const float a = 0.3f + 0.1f * i, c = 2.3f * std::cos(a), s = 2.3f * std::sin(a);
      driver->ApplyTransform(c, -s, s, c);
      driver->ApplyColor(255, 200, 160);
      driver->ApplyAlpha(0.8f);
      frames[i]->DrawQuad(-p.w / 2.0f, -p.h / 2.0f, p.w / 2.0f, p.h / 2.0f, col + 80, row + 50);
      driver->ApplyTransform(0.37f, 0, 0, 0.45f);
      frames[i]->DrawQuad(0, 0, p.w, p.h, col + 10.3f, row + 110.6f);
    }
    return driver->ReadPixels(0, 0, 640, 480);
  };
  TPixmapRef paged = draw(true);
  TPixmapRef own = draw(false);
  int32_t differing = 0, worst = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const uint8_t* a = paged->PixelAddress(x, y);
      const uint8_t* b = own->PixelAddress(x, y);
      int32_t d = 0;
      // A pixel's difference is its largest red, green or blue difference; 1 % of 640 x 480 is
      // 3072 pixels.
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a[k] - b[k]));
      if (d) ++differing;
      worst = std::max(worst, d);
    }
  }
  EXPECT_LE(differing, 640 * 480 / 100) << "at most 1 % of the pixels differ";
  EXPECT_LE(worst, 4) << "and those by a few levels (" << differing << " differ)";
  // Both numbers are written into the test's report.
  RecordProperty("differing", differing);
  RecordProperty("worst", worst);
  // And the scene is not empty: the drawn frames cover a good part of the screen.
  int32_t covered = 0;
  for (int32_t y = 0; y < 480; ++y) {
    // A pixel counts as covered when its blue differs from the clear colour's 90; 5 % of the
    // screen is 15360 pixels.
    for (int32_t x = 0; x < 640; ++x) covered += At(own, x, y).b != 90;
  }
  EXPECT_GT(covered, 640 * 480 / 20);
}

TEST_F(GLRenderDriverTest, PagesShareOneTextureAndGiveBackTheirCells) {
  // Frames with flags 6 share one page texture; the frame with flags 2 goes to another.
  auto a =
      std::dynamic_pointer_cast<TGLTextureFrame>(driver->CreateFrame(Solid(20, 30, 1, 2, 3), 6));
  auto b =
      std::dynamic_pointer_cast<TGLTextureFrame>(driver->CreateFrame(Solid(9, 25, 1, 2, 3), 6));
  auto other =
      std::dynamic_pointer_cast<TGLTextureFrame>(driver->CreateFrame(Solid(9, 25, 1, 2, 3), 2));
  ASSERT_TRUE(a->page && b->page && other->page);
  EXPECT_EQ(a->texture, b->texture) << "same filtering and side class";
  EXPECT_NE(a->texture, other->texture) << "mipmapped and plain frames keep apart";
  const int32_t cell = b->cell;
  // Releasing b frees its cell, and the next frame with the same flags is expected to take that
  // cell.
  b.reset();
  auto c =
      std::dynamic_pointer_cast<TGLTextureFrame>(driver->CreateFrame(Solid(30, 30, 1, 2, 3), 6));
  EXPECT_EQ(c->texture, a->texture);
  EXPECT_EQ(c->cell, cell) << "a freed cell is used again";
}

}  // namespace
