// Images through the recording render driver: keying, handles, strips, driver frames made once
// per graphics and rebuilt when asked, and bad input.
#include "graphics/images/image.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/drawing/draw_graphics.h"
#include "graphics/graphics_module.h"
#include "graphics/pictures/picture_fixtures.h"
#include "runtime/runtime_error.h"
#include "runtime/stream.h"
#include "support/fake_system_driver.h"
#include "support/recording_render_driver.h"

namespace {

// Registers bytes as "incbin::name"; they stay alive for the run.
std::string Embed(const std::string& name, fixtures::Bytes bytes) {
  // The vector is static and each buffer sits behind its own unique_ptr, so the pointer passed to
  // RegisterEmbeddedData stays valid for the whole run even when the vector grows.
  static std::vector<std::unique_ptr<fixtures::Bytes>> kept;
  kept.push_back(std::make_unique<fixtures::Bytes>(std::move(bytes)));
  RegisterEmbeddedData(name, kept.back()->data(), static_cast<int64_t>(kept.back()->size()));
  return "incbin::" + name;
}

// A 2 x 1 PNG: a black pixel, then a red one; with alpha, the black one is opaque.
std::string TwoPixelPng(int colorType) {
  fixtures::PngPicture p;
  p.width = 2;
  p.height = 1;
  p.colorType = colorType;
  // Called with the pixel's x, its row and a channel c: channel 3, the alpha, is always 255, and
  // channel 0 is 255 only at x == 1, so pixel 0 comes out black and pixel 1 red.
  p.sample = [](int x, int, int c) -> uint32_t {
    if (c == 3) return 255;
    return x == 1 && c == 0 ? 255 : 0;
  };
  // The colour type goes into the name so the RGB and RGBA pictures register under separate names.
  return Embed("image_test/" + std::to_string(colorType) + ".png", fixtures::EncodePng(p));
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = InstallFakeSystemDriver();
    driver = OpenRecordingGraphics();
    ASSERT_NE(driver, nullptr);
  }
  void TearDown() override {
    CloseAppGraphics();
    SelectDisplayDriver(nullptr, 0);
    // Tests switch the auto mid handle on, so it is switched off here to keep centred handles out
    // of later tests.
    SetAutoMidHandle(0);
  }

  // The pixmap the driver was given for the image's frame when it was drawn.
  TPixmapRef DrawnPixmap(const TImageRef& image, int32_t frame = 0) {
    // Draws the frame at the origin and reads the frame the last DrawQuad carried; null when that
    // quad had no frame.
    DrawImageAt(image, 0, 0, frame);
    TDrawCall quad = driver->Last("DrawQuad");
    return quad.frame ? quad.frame->pixmap : nullptr;
  }

  std::shared_ptr<TFakeSystemDriver> system_;
  TRecordingRenderDriverRef driver;
};

TEST_F(ImageTest, MaskColourKeysOnlyPicturesWithoutAlphaAndOnlyWhenMasked) {
  struct Case {
    int colorType;
    int32_t flags;
    uint32_t black;  // what the black pixel becomes
  };
  // Flags of -1 ask for the default flags, which the CreateFrame check below expects to be 3.
  const Case cases[] = {
      {PNG_COLOR_TYPE_RGB, -1, 0x00u},              // default flags 3: keyed away
      {PNG_COLOR_TYPE_RGB_ALPHA, -1, 0xFF000000u},  // own alpha: black stays black
      {PNG_COLOR_TYPE_RGB, 0, 0xFF000000u},         // flags 0 never key
      {PNG_COLOR_TYPE_RGB, ImageFlagFiltered, 0xFF000000u},
  };
  for (const Case& c : cases) {
    TImageRef image = LoadImageFile(TwoPixelPng(c.colorType), c.flags);
    ASSERT_NE(image, nullptr);
    TPixmapRef p = DrawnPixmap(image);
    ASSERT_NE(p, nullptr);
    // Only the alpha byte is compared in every case, because a keyed-away pixel's colour bytes are
    // not pinned down; the full ARGB value is checked only where the pixel stays opaque.
    EXPECT_EQ(p->GetPixelARGB(0, 0) >> 24, c.black >> 24) << c.colorType << " " << c.flags;
    if (c.black >> 24) {
      EXPECT_EQ(p->GetPixelARGB(0, 0), c.black);
    }
    // The red pixel never matches the key, so it stays opaque red in every case.
    EXPECT_EQ(p->GetPixelARGB(1, 0), 0xFFFF0000u);
    EXPECT_EQ(driver->Last("CreateFrame").Arg(0), c.flags == -1 ? 3 : c.flags);
  }
}

TEST_F(ImageTest, AutoMidHandleCentresOnHalfPixels) {
  // With the auto mid handle on, the handle is half the size: 101 gives 50.5 and 50 gives 25.
  SetAutoMidHandle(1);
  TImageRef on = CreateBlankImage(101, 50, 1, -1);
  EXPECT_EQ(on->handleX, 50.5f);
  EXPECT_EQ(on->handleY, 25.0f);
  SetAutoMidHandle(0);
  TImageRef off = CreateBlankImage(101, 50, 1, -1);
  EXPECT_EQ(off->handleX, 0.0f);
  EXPECT_EQ(off->handleY, 0.0f);
  // Flags of -1 take the module default, which is 11 here; setting the default to -1 leaves it at
  // 11, while 0 leaves only ImageFlagDynamic.
  EXPECT_EQ(off->flags, 11);
  SetDefaultImageFlags(-1);
  EXPECT_EQ(CreateBlankImage(1, 1, 1, -1)->flags, 11);
  SetDefaultImageFlags(0);
  EXPECT_EQ(CreateBlankImage(1, 1, 1, -1)->flags, ImageFlagDynamic);
}

TEST_F(ImageTest, StripCutsCellsLeftToRightThenTopToBottom) {
  // Each pixel tells the cell it is in.
  TPixmapRef sheet = NewPixmap(64, 32, PF_RGBA8888, 4);
  // Each pixel holds its cell's column in the green byte and its row in the blue byte: pixel (40,
  // 20) lies in cell (2, 1) and reads 0xFF000201.
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 64; ++x)
      sheet->PutPixelARGB(x, y, 0xFF000000u | (x / 16) << 8 | (y / 16));
  // The 64 x 32 sheet holds 4 x 2 cells of 16 x 16; starting at cell 2 and taking 6 gives cells 2
  // to 7, which run across row 0 and then wrap to column 0 of row 1.
  TImageRef strip = TImage::FromStrip(sheet, 16, 16, 2, 6, 0, 0, 0, 0);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->pixmaps.size(), 6u);
  const int cells[6][2] = {{2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}};
  for (int i = 0; i < 6; ++i) {
    // Pixel (15, 15) is the bottom-right corner of a cell, so a frame cut even one pixel off would
    // read the neighbouring cell's code.
    EXPECT_EQ(strip->pixmaps[i]->GetPixelARGB(15, 15),
              0xFF000000u | static_cast<uint32_t>(cells[i][0]) << 8 | cells[i][1])
        << i;
    // Each frame owns its copy.
    EXPECT_NE(strip->pixmaps[i]->pixels, sheet->PixelAddress(cells[i][0] * 16, cells[i][1] * 16));
  }
  // Too few cells, and sizes that would divide by zero or read out of range.
  EXPECT_EQ(TImage::FromStrip(sheet, 16, 16, 3, 6, 0, 0, 0, 0), nullptr);
  // Zero or negative cell sizes, a negative cell count and a negative first cell each give null.
  EXPECT_EQ(TImage::FromStrip(sheet, 0, 16, 0, 1, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(TImage::FromStrip(sheet, 16, 0, 0, 1, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(TImage::FromStrip(sheet, -16, 16, 0, 1, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(TImage::FromStrip(sheet, 16, 16, 0, -1, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(TImage::FromStrip(sheet, 16, 16, -1, 2, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImageStrip("incbin::no such picture", 16, 16, 0, 1, 0), nullptr);
}

TEST_F(ImageTest, DriverFrameIsMadeOncePerGraphicsAndAgainAfterReopening) {
  TImageRef image = CreateBlankImage(4, 4, 1, 0);
  DrawImageAt(image, 0, 0, 0);
  DrawImageAt(image, 5, 5, 0);
  EXPECT_EQ(driver->Count("CreateFrame"), 1);
  TPixmapRef kept = image->pixmaps[0];

  CloseAppGraphics();
  ASSERT_NE(OpenGraphics(1024, 768, 32, 0, 0), nullptr);
  driver->ClearCalls();
  DrawImageAt(image, 0, 0, 0);
  DrawImageAt(image, 0, 0, 0);
  EXPECT_EQ(driver->Count("CreateFrame"), 1);
  // The remade frame is built from the very pixmap object the image held before the graphics
  // closed.
  EXPECT_EQ(driver->Last("CreateFrame").pixmap, kept);
  EXPECT_EQ(driver->Count("DrawQuad"), 2);
}

TEST_F(ImageTest, LockingForWritingRebuildsTheTexture) {
  TImageRef image = CreateBlankImage(4, 4, 2, 0);
  DrawImageAt(image, 0, 0, 1);
  // Locking frame 1 with a last argument of 0 keeps the existing frame; with 1 the next draw makes
  // a new frame, and so does assigning a new pixmap.
  image->LockPixmap(1, 1, 0);
  DrawImageAt(image, 0, 0, 1);
  EXPECT_EQ(driver->Count("CreateFrame"), 1);
  image->LockPixmap(1, 1, 1);
  DrawImageAt(image, 0, 0, 1);
  EXPECT_EQ(driver->Count("CreateFrame"), 2);
  image->AssignPixmap(1, NewPixmap(4, 4, PF_RGBA8888, 4));
  DrawImageAt(image, 0, 0, 1);
  EXPECT_EQ(driver->Count("CreateFrame"), 3);
}

TEST_F(ImageTest, FramesOutOfRangeOrWithoutADriverAreNull) {
  TImageRef image = CreateBlankImage(4, 4, 2, 0);
  // A two-frame image has only frames 0 and 1; an AssignPixmap at -1 and a draw of frame 7 make no
  // frame at all.
  EXPECT_EQ(image->GetFrame(2), nullptr);
  EXPECT_EQ(image->GetFrame(-1), nullptr);
  EXPECT_EQ(image->LockPixmap(2, 1, 1), nullptr);
  image->AssignPixmap(-1, NewPixmap(4, 4, PF_RGBA8888, 4));
  DrawImageAt(image, 0, 0, 7);
  EXPECT_EQ(driver->Count("CreateFrame"), 0);

  // With no draw graphics bound, GetFrame gives null without reaching the driver.
  BindDrawGraphics(nullptr);
  EXPECT_EQ(image->GetFrame(0), nullptr);
  EXPECT_EQ(driver->Count("CreateFrame"), 0);
}

// A driver whose first CreateFrame fails the way the OpenGL driver does without a texture size.
class TFailingOnceDriver : public TRecordingRenderDriver {
 public:
  TImageFrameRef CreateFrame(const TPixmapRef& pixmap, int32_t flags) override {
    // The flag is cleared before the throw, so only the first call fails and every later call goes
    // to the recording driver.
    if (fail) {
      fail = false;
      throw TRuntimeError("Unable to calculate tex size");
    }
    return TRecordingRenderDriver::CreateFrame(pixmap, flags);
  }
  bool fail = true;
};

TEST(ImageFrameFailure, AFailedFrameIsTriedAgain) {
  InitGraphics();
  auto system = InstallFakeSystemDriver();
  auto driver = std::make_shared<TFailingOnceDriver>();
  SelectDisplayDriver(driver, GRAPHICS_BACKBUFFER);
  ASSERT_NE(OpenGraphics(640, 480, 0, 0, 0), nullptr);
  TImageRef image = CreateBlankImage(4, 4, 1, 0);
  // The failed frame is not kept: the second GetFrame calls the driver again and succeeds, and the
  // count of 1 shows that only this successful call reached the recording layer.
  EXPECT_THROW(image->GetFrame(0), TRuntimeError);
  EXPECT_NE(image->GetFrame(0), nullptr);
  EXPECT_EQ(driver->Count("CreateFrame"), 1);
  CloseAppGraphics();
  // The driver selection is cleared so later tests do not draw through this failing driver.
  SelectDisplayDriver(nullptr, 0);
}

TEST_F(ImageTest, CaptureKeysWithTheModuleMaskColour) {
  driver->screen = NewPixmap(4, 4, PF_RGBA8888, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      driver->screen->PutPixelARGB(x, y, x < 2 ? 0xFF102030u : 0xFF00FF00u);
  // The mask colour matches the two left columns: the masked capture turns them transparent and
  // keeps the green, while the unmasked capture leaves them opaque.
  SetImageMaskColor(0x10, 0x20, 0x30);
  TImageRef masked = TImage::New(4, 4, 1, ImageFlagMasked, 0, 0, 0);
  CaptureImage(masked, 0, 0, 0);
  ASSERT_NE(masked->pixmaps[0], nullptr);
  EXPECT_EQ(masked->pixmaps[0]->GetPixelARGB(0, 0) >> 24, 0u);
  EXPECT_EQ(masked->pixmaps[0]->GetPixelARGB(3, 0), 0xFF00FF00u);
  TImageRef plain = TImage::New(4, 4, 1, 0, 0, 0, 0);
  CaptureImage(plain, 0, 0, 0);
  EXPECT_EQ(plain->pixmaps[0]->GetPixelARGB(0, 0), 0xFF102030u);
}

TEST_F(ImageTest, SourcesThatGiveNoPictureGiveNoImage) {
  SetAutoMidHandle(1);
  // The sources are bytes that form no picture, a PNG cut to 40 bytes, an unregistered embedded
  // name, a missing path and an empty string.
  const std::string sources[] = {
      Embed("image_test/not a picture", fixtures::Bytes(64, 0x5A)),
      Embed("image_test/cut png", fixtures::Truncated(fixtures::SmallPng(), 40)),
      "incbin::image_test/missing",
      "/nonexistent/picture.png",
      "",
  };
  for (const std::string& source : sources) {
    EXPECT_EQ(LoadImageFile(source, -1), nullptr) << source;
    EXPECT_EQ(LoadImageStrip(source, 1, 1, 0, 1, -1), nullptr) << source;
  }
  // An empty pixmap reference gives no image either.
  EXPECT_EQ(TImage::FromSource(TPixmapRef(), 0, 0, 0, 0), nullptr);
}

}  // namespace
