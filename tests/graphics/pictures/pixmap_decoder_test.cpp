// The decoder registry, and the table of bad files that must all come out as null.
#include "graphics/pictures/pixmap_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "graphics/pictures/bmp_decoder.h"
#include "graphics/pictures/jpeg_decoder.h"
#include "graphics/pictures/picture_fixtures.h"
#include "graphics/pictures/png_decoder.h"
#include "graphics/pictures/tga_decoder.h"
#include "runtime/runtime_error.h"
#include "support/memory_limits.h"

namespace {

using fixtures::Appended;
using fixtures::Bytes;
using fixtures::Patched;

// A decoder that records where it found the stream, reads a little, and answers as told.
class TProbeDecoder : public TPixmapDecoder {
 public:
  // kNothing returns null and kPixmap a 1 x 1 PF_I8 pixmap. kStreamError throws TStreamError, and
  // kOtherError goes through RuntimeError, which OtherErrorsPropagate expects to throw a
  // TRuntimeError carrying its text.
  enum Answer { kNothing, kPixmap, kStreamError, kOtherError };
  TProbeDecoder(std::vector<std::string>* log, std::string name, Answer answer)
      : log_(log), name_(std::move(name)), answer_(answer) {}
  TPixmapRef Decode(const TStreamRef& stream) override {
    // Records "name@position" on entry, so tests can check which decoders were asked and where
    // each found the stream.
    log_->push_back(name_ + "@" + std::to_string(stream->Pos()));
    uint8_t scratch[3];
    // Moves the stream on by three bytes, so a registry that did not put the position back before
    // the next decoder would show it in that decoder's log entry.
    stream->Read(scratch, 3);
    switch (answer_) {
      case kPixmap:
        return NewPixmap(1, 1, PF_I8, 4);
      case kStreamError:
        throw TStreamError("Error reading from stream");
      case kOtherError:
        RuntimeError("Decoder exploded");
      default:
        return nullptr;
    }
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  Answer answer_;
};

// Runs each test on a registry of its own and puts the real one back afterwards.
class PixmapRegistryTest : public ::testing::Test {
 protected:
  // InitPixmaps builds the real list first so saved_ can be inspected. The list is then emptied so
  // that Add builds a list of probes alone.
  void SetUp() override {
    InitPixmaps();
    saved_ = pixmapDecoders;
    pixmapDecoders = nullptr;
  }
  // Puts the real list back so that later tests calling InitPixmaps or LoadPixmapFrom still find
  // it.
  void TearDown() override { pixmapDecoders = saved_; }
  // As the tests below show, the decoder added last is asked first, so the tests add probes in
  // reverse order of asking.
  void Add(const std::string& name, TProbeDecoder::Answer answer) {
    AddPixmapDecoder(std::make_shared<TProbeDecoder>(&log_, name, answer));
  }

  std::vector<std::string> log_;
  TPixmapDecoderRef saved_;
};

TEST_F(PixmapRegistryTest, InitialisedRegistryAsksTgaPngJpegBmpInThatOrder) {
  std::vector<std::string> order;
  // Follows the next links from the head, which is the first decoder asked.
  for (TPixmapDecoderRef d = saved_; d; d = d->next) {
    if (std::dynamic_pointer_cast<TTgaDecoder>(d))
      order.push_back("TGA");
    else if (std::dynamic_pointer_cast<TPngDecoder>(d))
      order.push_back("PNG");
    else if (std::dynamic_pointer_cast<TJpegDecoder>(d))
      order.push_back("JPEG");
    else if (std::dynamic_pointer_cast<TBmpDecoder>(d))
      order.push_back("BMP");
    else
      order.push_back("other");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"TGA", "PNG", "JPEG", "BMP"}));
}

// "first" returns nothing and "middle" returns a pixmap, so "last" is never asked. Both logged
// position 5 although "first" had read three bytes.
TEST_F(PixmapRegistryTest, EachDecoderStartsWhereTheStreamWasAndTheFirstPixmapWins) {
  Add("last", TProbeDecoder::kPixmap);
  Add("middle", TProbeDecoder::kPixmap);
  Add("first", TProbeDecoder::kNothing);
  auto stream = fixtures::Memory(Bytes(32, 0));
  stream->Seek(5);
  EXPECT_TRUE(LoadPixmapFrom(stream));
  EXPECT_EQ(log_, (std::vector<std::string>{"first@5", "middle@5"}));
}

// The stream error thrown by "first" is treated as a refusal, and "second" is still asked, which
// gives two log entries.
TEST_F(PixmapRegistryTest, AStreamErrorMeansNotThisDecoder) {
  Add("second", TProbeDecoder::kPixmap);
  Add("first", TProbeDecoder::kStreamError);
  EXPECT_TRUE(LoadPixmapFrom(fixtures::Memory(Bytes(8, 0))));
  EXPECT_EQ(log_.size(), 2u);
}

// Any other error leaves LoadPixmapFrom at once, so "second" is never asked and only one entry is
// logged.
TEST_F(PixmapRegistryTest, OtherErrorsPropagate) {
  Add("second", TProbeDecoder::kPixmap);
  Add("first", TProbeDecoder::kOtherError);
  try {
    LoadPixmapFrom(fixtures::Memory(Bytes(8, 0)));
    ADD_FAILURE() << "no error";
  } catch (const TRuntimeError& error) {
    EXPECT_EQ(error.Text(), "Decoder exploded");
  }
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(PixmapRegistryTest, NoDecoderNoSourceOrNoPositionGiveNull) {
  Add("only", TProbeDecoder::kNothing);
  // The only probe is asked here and declines, which makes the one log entry that the check on the
  // nopos source later expects.
  EXPECT_FALSE(LoadPixmapFrom(fixtures::Memory(Bytes(8, 0))));
  EXPECT_FALSE(LoadPixmapFrom("/nonexistent-directory/picture.png"));
  // A null stream gives null without asking any decoder.
  EXPECT_FALSE(LoadPixmapFrom(TStreamRef()));

  // A source whose stream cannot say where it is: closed again, and no decoder asked.
  class TNoPosition : public fixtures::FailingStream {
   public:
    // Good for all eight bytes, so the only failure is Pos answering -1.
    TNoPosition() : FailingStream(Bytes(8, 0), 8) {}
    int64_t Pos() override { return -1; }
    void Close() override { ++closed; }
    int closed = 0;
  };
  auto stream = std::make_shared<TNoPosition>();
  // The protocol hands back the same stream each time, so the test can count how often it was
  // closed.
  RegisterStreamProtocol("nopos", [stream](const std::string&, bool, bool) { return stream; });
  EXPECT_FALSE(LoadPixmapFrom("nopos::x"));
  // The stream was opened by LoadPixmapFrom itself, so it must be closed exactly once even though
  // no decoder ran, and the log still holds only the entry from the call on the memory stream.
  EXPECT_EQ(stream->closed, 1);
  EXPECT_EQ(log_.size(), 1u);
}

TEST(PixmapDecoderTest, ACallersStreamStaysOpenAfterLoading) {
  InitPixmaps();
  const std::string path = ::testing::TempDir() + "pixmap_open_stream.png";
  const Bytes png = fixtures::SmallPng();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);

  // This stream is opened by the caller, so LoadPixmapFrom must leave it open.
  TStreamRef stream = ReadStream(path);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(LoadPixmapFrom(stream));
  EXPECT_NE(stream->Pos(), -1) << "the caller's file was closed";
  // Bytes 1 to 3 of the PNG signature spell "PNG", which shows the stream still reads from the
  // file.
  EXPECT_EQ(stream->Seek(1), 1);
  uint8_t letters[3] = {};
  EXPECT_EQ(stream->Read(letters, 3), 3);
  EXPECT_EQ(std::string(letters, letters + 3), "PNG");
  // A stream no decoder takes is left open too.
  TStreamRef text = ReadStream(path);
  // Only the last four bytes of the file remain, which no decoder takes.
  text->Seek(png.size() - 4);
  EXPECT_FALSE(LoadPixmapFrom(text));
  EXPECT_NE(text->Pos(), -1);
  stream->Close();
  text->Close();
  std::remove(path.c_str());
}

// ---- bad files

Bytes Garbage(size_t n) {
  // A fixed-seed linear congruential generator, so the garbage is the same on every run. Each byte
  // is bits 16 to 23 of the state.
  Bytes g(n);
  uint32_t h = 12345;
  for (auto& b : g) {
    h = h * 1103515245u + 12345u;
    b = static_cast<uint8_t>(h >> 16);
  }
  return g;
}

struct BadFile {
  std::string name;
  Bytes bytes;
};

// Offset of the first 0xFF followed by the given marker byte, or 0 when there is none. 0xC0 is the
// baseline frame header and 0xDA is the start of scan.
size_t FindMarker(const Bytes& jpeg, uint8_t marker) {
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
  }
  return 0;
}

// Small files whose headers claim about 2 GB of pixels that their data cannot supply.
std::vector<BadFile> Bombs() {
  std::vector<BadFile> files;
  // 26000 x 26000 RGB pixels come to about 2 GB, yet the file holds the data for 64 x 64 only.
  // WithPngSize fixes the header checksum, so only the claim is wrong.
  files.push_back({"PNG bomb: a 64 x 64 picture whose header claims 26000 x 26000",
                   fixtures::WithPngSize(fixtures::SmallPng(64, 64), 26000, 26000)});
  // One block of data for 31215 x 63997 grey pixels: corrupt from the first row on.
  const Bytes grey = fixtures::EncodeJpeg(8, 8, 1, fixtures::SmoothSamples(8, 8, 1));
  // The frame header holds a two-byte length and a precision byte after the marker, so offset 5 is
  // the big-endian height. 0xF9FD is 63997 and 0x79EF is 31215, about 2 GB of one-byte grey
  // pixels.
  files.push_back({"JPEG bomb: an 8 x 8 picture whose frame claims 31215 x 63997",
                   Patched(grey, FindMarker(grey, 0xC0) + 5, {0xF9, 0xFD, 0x79, 0xEF})});
  return files;
}

std::vector<BadFile> BadFiles() {
  std::vector<BadFile> files = Bombs();
  const Bytes png = fixtures::SmallPng(64, 64);
  // A PNG is an 8-byte signature followed by chunks, each with a 4-byte length, a 4-byte type, its
  // data and a 4-byte checksum. So IHDR spans bytes 8 to 32, and IDAT's checksum starts at idat +
  // 8 + idatLength.
  const size_t idat = fixtures::FindChunk(png, "IDAT"), iend = fixtures::FindChunk(png, "IEND");
  const size_t idatLength = fixtures::GetBe32(&png[idat]);
  const Bytes signature(png.begin(), png.begin() + 8);
  files.push_back({"empty file", {}});
  files.push_back({"PNG: wrong signature", Patched(png, 1, {'p'})});
  files.push_back({"PNG: truncated inside the signature", fixtures::Truncated(png, 5)});
  // Offset 20 falls inside the IHDR data, while 33 is just past its checksum, so no image data
  // follows.
  files.push_back({"PNG: truncated inside the header", fixtures::Truncated(png, 20)});
  files.push_back({"PNG: truncated after the header", fixtures::Truncated(png, 33)});
  files.push_back({"PNG: truncated inside the image data",
                   fixtures::Truncated(png, idat + 8 + idatLength / 2)});
  files.push_back({"PNG: no end chunk", fixtures::Truncated(png, iend)});
  // Byte 29 is the first byte of the IHDR checksum, which comes after 8 + 4 + 4 + 13 bytes.
  files.push_back(
      {"PNG: flipped header checksum", Patched(png, 29, {static_cast<uint8_t>(png[29] ^ 0x01)})});
  files.push_back({"PNG: flipped data checksum",
                   Patched(png, idat + 8 + idatLength,
                           {static_cast<uint8_t>(png[idat + 8 + idatLength] ^ 0x80)})});
  files.push_back(
      {"PNG: corrupt compressed data", Patched(png, idat + 8 + 10, {0xFF, 0xFF, 0xFF, 0xFF})});
  files.push_back(
      {"PNG: header claims 100000 x 100000", fixtures::WithPngSize(png, 100000, 100000)});
  files.push_back({"PNG: header claims 0 x 16", fixtures::WithPngSize(png, 0, 16)});
  files.push_back({"PNG: garbage after the signature", Appended(signature, Garbage(300))});

  const Bytes jpeg = fixtures::EncodeJpeg(32, 32, 3, fixtures::SmoothSamples(32, 32, 3));
  const size_t sof = FindMarker(jpeg, 0xC0);
  const size_t sos = FindMarker(jpeg, 0xDA);
  // Thirty bytes end inside the tables that come before the frame.
  files.push_back({"JPEG: truncated inside the header", fixtures::Truncated(jpeg, 30)});
  files.push_back({"JPEG: truncated inside the image data",
                   fixtures::Truncated(jpeg, sos + (jpeg.size() - sos) / 2)});
  // Drops the final two bytes, the end-of-image marker libjpeg writes.
  files.push_back({"JPEG: no end marker", fixtures::Truncated(jpeg, jpeg.size() - 2)});
  files.push_back({"JPEG: garbage after the start marker", Appended({0xFF, 0xD8}, Garbage(300))});
  files.push_back(
      {"JPEG: bogus marker in the image data", Patched(jpeg, sos + 40, {0xFF, 0xC5, 0x00, 0x00})});
  files.push_back(
      {"JPEG: frame claims 65000 x 65000", Patched(jpeg, sof + 5, {0xFD, 0xE8, 0xFD, 0xE8})});
  files.push_back({"JPEG: frame claims 0 x 0", Patched(jpeg, sof + 5, {0, 0, 0, 0})});

  Bytes tgaPixels(4 * 4 * 3, 0x40);
  // The 18-byte header has the colour map type at offset 1, the image type at 2, the width at 12
  // and the bits per pixel at 16. Type 2 is uncompressed true colour, here 4 x 4 at 24 bits.
  const Bytes tga = Appended(fixtures::TgaHeader(2, 4, 4, 24, 0), tgaPixels);
  files.push_back({"TGA: header only", fixtures::TgaHeader(2, 4, 4, 24, 0)});
  // Keeps 20 of the 48 pixel bytes.
  files.push_back({"TGA: truncated image data", fixtures::Truncated(tga, 18 + 20)});
  files.push_back({"TGA: greyscale type 3", Patched(tga, 2, {3})});
  files.push_back({"TGA: 8-bit true colour", Patched(tga, 16, {8})});
  files.push_back({"TGA: width 0", Patched(tga, 12, {0, 0})});
  // 5000 is 0x1388, stored low byte first.
  files.push_back({"TGA: width 5000", Patched(tga, 12, {0x88, 0x13})});
  files.push_back({"TGA: true colour with a colour map", Patched(tga, 1, {1})});
  files.push_back({"TGA: colour-mapped without a map",
                   Appended(fixtures::TgaHeader(1, 2, 2, 8, 0), Bytes(4, 0))});
  files.push_back({"TGA: run-length data ends early",
                   Appended(fixtures::TgaHeader(10, 100, 100, 32, 8), {0xFF, 1, 2, 3, 4, 0x05})});

  // Two 24-bit pixels take 6 bytes, padded to 8 per row. In the header the data offset is at 10,
  // the info header size at 14, the width at 18, the height at 22, the bits per pixel at 28 and
  // the compression at 30.
  const Bytes bmp = fixtures::Bmp(2, 2, 24, {Bytes(8, 0x22), Bytes(8, 0x33)});
  files.push_back({"BMP: signature only", {'B', 'M'}});
  files.push_back({"BMP: truncated info header", fixtures::Truncated(bmp, 30)});
  files.push_back({"BMP: truncated rows", fixtures::Truncated(bmp, bmp.size() - 3)});
  // Compression 1 is BMP's 8-bit run-length coding.
  files.push_back({"BMP: run-length compressed", Patched(bmp, 30, {1})});
  files.push_back({"BMP: 2 bits per pixel", Patched(bmp, 28, {2})});
  files.push_back({"BMP: height 0", Patched(bmp, 22, {0, 0, 0, 0})});
  files.push_back({"BMP: claims 100000 x 100000",
                   Patched(bmp, 18, {0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00})});
  files.push_back({"BMP: unknown info header size", Patched(bmp, 14, {64})});
  // A data offset of 20 points inside the 54 bytes of headers.
  files.push_back({"BMP: data offset inside the header", Patched(bmp, 10, {20})});
  files.push_back({"BMP: garbage after the signature", Appended({'B', 'M'}, Garbage(300))});
  return files;
}

// With the real decoders registered, every bad file must come back as null from the whole chain,
// not just from the decoder it was made for.
TEST(PixmapDecoderTest, BadFilesGiveNullWithoutCrashing) {
  InitPixmaps();
  for (const BadFile& file : BadFiles()) {
    SCOPED_TRACE(file.name);
    auto stream = fixtures::Memory(file.bytes);
    EXPECT_FALSE(LoadPixmapFrom(stream));
  }
}

// The bombs again, in a process that cannot map much more than it has: a decoder that
// allocated the claimed pixels before finding the data missing fails there.
TEST(PixmapDecoderDeathTest, BombsAreRefusedBeforeTheirPixelsAreAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  // Skipped under AddressSanitizer, which reserves large regions of address space of its own.
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  // The threadsafe style re-runs the test binary for the child, so the limit set inside it cannot
  // affect the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const BadFile& file : Bombs()) {
    SCOPED_TRACE(file.name);
    EXPECT_EXIT(
        {
          InitPixmaps();
          LimitAddressSpaceToMore(512);
          try {
            // Exit code 0 means refused, and 1 means a pixmap was wrongly returned. Code 2, with a
            // message on stderr, means the claimed pixels were allocated before the data ran out.
            std::exit(LoadPixmapFrom(fixtures::Memory(file.bytes)) ? 1 : 0);
          } catch (const std::bad_alloc&) {
            std::fputs("allocated the claimed pixels", stderr);
            std::exit(2);
          }
        },
        ::testing::ExitedWithCode(0), "");
  }
#endif
}

// The most compressible pictures of the game's screen size stay within what their files can
// hold, so the bomb checks refuse none of them.
TEST(PixmapDecoderTest, UniformScreenSizedPicturesLoad) {
  InitPixmaps();
  // All-zero 1024 x 768 pixmaps, saved as PNG at compression level 9, give files far smaller than
  // their pixels. A size check that compared claimed pixels with file length too strictly would
  // refuse them.
  for (int32_t format : {PF_I8, PF_RGBA8888}) {
    TPixmapRef blank = NewPixmap(1024, 768, format, 4);
    std::fill_n(blank->pixels, size_t(blank->pitch) * blank->height, uint8_t{0});
    auto file = TMemoryStream::Growing();
    ASSERT_EQ(SavePixmapPng(blank, file, 9), 1);
    EXPECT_TRUE(LoadPixmapFrom(fixtures::Memory(file->Bytes()))) << format;
  }
  // The same check for 16-bit RGBA, with eight bytes per pixel.
  fixtures::PngPicture deep;
  deep.width = 1024;
  deep.height = 768;
  deep.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  deep.bitDepth = 16;
  deep.sample = [](int, int, int) { return 0u; };
  EXPECT_TRUE(LoadPixmapFrom(fixtures::Memory(fixtures::EncodePng(deep))));
  // All-black grey and colour JPEGs of the same size, the most compressible case for that decoder.
  for (int components : {1, 3}) {
    const Bytes black(size_t{1024} * 768 * components, 0);
    EXPECT_TRUE(
        LoadPixmapFrom(fixtures::Memory(fixtures::EncodeJpeg(1024, 768, components, black))))
        << components;
  }
}

// The narrowest picture and one as wide as the largest texture, through every decoder: every
// pixel arrives where it belongs, and the TGA decoder refuses a side over its 4096 limit.
TEST(PixmapDecoderTest, OneByOneAndSixteenThousandByOnePicturesLoad) {
  InitPixmaps();
  // A colour that tells columns apart: red and green count x up, blue is constant.
  auto rgb = [](int x) { return std::array<uint8_t, 3>{uint8_t(x), uint8_t(x >> 8), 0x5A}; };
  for (const int width : {1, 16384}) {
    SCOPED_TRACE(width);
    fixtures::PngPicture png;
    png.width = width;
    png.height = 1;
    png.sample = [&](int x, int, int c) { return uint32_t(rgb(x)[c]); };
    Bytes bgr;  // BMP and TGA rows are B, G, R; a BMP row is padded to 4 bytes
    for (int x = 0; x < width; ++x) bgr.insert(bgr.end(), {rgb(x)[2], rgb(x)[1], rgb(x)[0]});
    Bytes bmpRow = bgr;
    // Rounds the row up to a multiple of 4: a 1-pixel row of 3 bytes becomes 4.
    bmpRow.resize((bgr.size() + 3) / 4 * 4, 0);
    const Bytes uniform = {200, 100, 50};
    // JPEG is lossy, so it gets one uniform colour, checked within 3 levels.
    Bytes jpegSamples;
    for (int x = 0; x < width; ++x)
      jpegSamples.insert(jpegSamples.end(), uniform.begin(), uniform.end());
    const struct Case {
      const char* name;
      Bytes file;
      bool lossy;
    } cases[] = {
        {"PNG", fixtures::EncodePng(png), false},
        {"BMP", fixtures::Bmp(width, 1, 24, {bmpRow}), false},
        {"TGA", Appended(fixtures::TgaHeader(2, width, 1, 24, 0), bgr), false},
        {"JPEG", fixtures::EncodeJpeg(width, 1, 3, jpegSamples), true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TPixmapRef p = LoadPixmapFrom(fixtures::Memory(c.file));
      // At width 16384 the TGA decoder must return null, and the pixel checks are skipped for it.
      if (std::string(c.name) == "TGA" && width > 4096) {
        EXPECT_FALSE(p) << "wider than the TGA decoder's limit";
        continue;
      }
      ASSERT_TRUE(p);
      ASSERT_EQ(p->width, width);
      ASSERT_EQ(p->height, 1);
      int wrong = 0, first_wrong = -1;
      for (int x = 0; x < width; ++x) {
        const uint32_t argb = p->GetPixelARGB(x, 0);
        bool ok;
        if (c.lossy) {
          ok = std::abs(int(argb >> 16 & 255) - uniform[0]) <= 3 &&
               std::abs(int(argb >> 8 & 255) - uniform[1]) <= 3 &&
               std::abs(int(argb & 255) - uniform[2]) <= 3;
        } else {
          const auto [r, g, b] = rgb(x);
          ok = argb == (0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
        // Counts every wrong column but keeps only the first one for the failure message.
        if (!ok && wrong++ == 0) first_wrong = x;
      }
      EXPECT_EQ(wrong, 0) << "first at x = " << first_wrong << ": "
                          << (first_wrong >= 0 ? fixtures::ArgbText(p->GetPixelARGB(first_wrong, 0))
                                               : "");
    }
  }
}

TEST(PixmapDecoderTest, TheGoodFilesBehindTheBadOnesLoad) {
  // So that the bad-file table fails for the damage done, not for a fixture nobody can read.
  InitPixmaps();
  const Bytes good[] = {
      fixtures::SmallPng(64, 64),
      fixtures::EncodeJpeg(32, 32, 3, fixtures::SmoothSamples(32, 32, 3)),
      fixtures::EncodeJpeg(8, 8, 1, fixtures::SmoothSamples(8, 8, 1)),
      Appended(fixtures::TgaHeader(2, 4, 4, 24, 0), Bytes(4 * 4 * 3, 0x40)),
      fixtures::Bmp(2, 2, 24, {Bytes(8, 0x22), Bytes(8, 0x33)}),
  };
  // Every undamaged source of the bad-file table must load through the real registry.
  for (const Bytes& bytes : good) EXPECT_TRUE(LoadPixmapFrom(fixtures::Memory(bytes)));
}

}  // namespace
