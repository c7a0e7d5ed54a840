// The BMP decoder: file and info headers, palettes, bit fields, row order.
#include "graphics/pictures/bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Compression codes the decoder accepts: plain rows, or rows whose channels sit under explicit
// masks. Every other code is declined further down.
enum : uint32_t { kRgb = 0, kBitFields = 3 };
// The file header is followed directly by the info header, whose first four bytes give its own
// size.
constexpr int32_t kFileHeaderSize = 14;

// One channel of a bit-field pixel, scaled to 8 bits.
struct TField {
  // A mask of 0 marks the channel as absent, and Get then returns its fallback.
  uint32_t mask = 0;
  // The mask's lowest set bit. For the 5-5-5 red mask 0x7C00, shift is 10 and max is 31.
  int shift = 0;
  uint32_t max = 0;

  // Left at its defaults for a zero mask, so no shift is ever taken by 32 and no division by a
  // zero max can happen.
  explicit TField(uint32_t m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  // Scales the channel to 0..255, rounding to nearest. For 5-bit value 16: (16 * 255 + 15) / 31 =
  // 132. The 64-bit product keeps a 32-bit wide channel times 255 from wrapping.
  uint8_t Get(uint32_t pixel, uint8_t absent) const {
    if (!mask) return absent;
    return static_cast<uint8_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) /
                                max);
  }
};

}  // namespace

// The stream may hold the bitmap at any position. The data offset and the length check count from
// start, not from the stream's beginning.
TPixmapRef TBmpDecoder::Decode(const TStreamRef& stream) {
  const int64_t start = stream->Pos();
  uint8_t file[kFileHeaderSize] = {};
  if (stream->ReadBytes(file, kFileHeaderSize) != kFileHeaderSize) return nullptr;
  if (file[0] != 'B' || file[1] != 'M') return nullptr;
  // Bytes 10..13 of the file header give where the pixel rows begin, counted from the file's first
  // byte.
  const uint32_t dataOffset = LoadLe32(file + 10);

  // Sized for the longest accepted header (124 bytes). Shorter headers leave the rest zero.
  uint8_t info[124] = {};
  if (stream->ReadBytes(info, 4) != 4) return nullptr;
  const uint32_t infoSize = LoadLe32(info);
  if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 &&
      infoSize != 124) {
    return nullptr;
  }
  // Only the exact sizes above reach this point, so infoSize - 4 is small and positive.
  if (stream->ReadBytes(info + 4, infoSize - 4) != infoSize - 4) return nullptr;

  int64_t width, height;
  uint32_t bitCount, compression = kRgb, colorsUsed = 0;
  int32_t paletteEntryBytes = 4;
  // The 12-byte core header has unsigned 16-bit sides, no compression field and three-byte palette
  // entries.
  if (infoSize == 12) {
    width = LoadLe16(info + 4);
    height = LoadLe16(info + 6);
    if (LoadLe16(info + 8) != 1) return nullptr;
    bitCount = LoadLe16(info + 10);
    paletteEntryBytes = 3;
  } else {
    // Signed here: a negative height means the rows are stored top row first. A negative width is
    // refused later by PixmapFits.
    width = static_cast<int32_t>(LoadLe32(info + 4));
    height = static_cast<int32_t>(LoadLe32(info + 8));
    // The plane count must be 1.
    if (LoadLe16(info + 12) != 1) return nullptr;
    bitCount = LoadLe16(info + 14);
    compression = LoadLe32(info + 16);
    colorsUsed = LoadLe32(info + 32);
  }
  // Pixel data may not begin inside the headers. This also keeps the palette-room subtraction
  // further down from going below zero.
  if (dataOffset < kFileHeaderSize + infoSize) return nullptr;
  const bool topDown = height < 0;
  if (topDown) height = -height;

  // Channel masks: from the header when it is long enough, else right after it.
  TField red, green, blue, alpha;
  // Headers of 52 bytes or more carry the masks at offset 40, and 56 or more also carry an alpha
  // mask at 52. A 40-byte header is followed by three masks instead.
  if (compression == kBitFields) {
    if (bitCount != 16 && bitCount != 32) return nullptr;
    uint8_t masks[12];
    const uint8_t* m = info + 40;
    if (infoSize == 40) {
      if (stream->ReadBytes(masks, 12) != 12) return nullptr;
      m = masks;
    }
    red = TField(LoadLe32(m));
    green = TField(LoadLe32(m + 4));
    blue = TField(LoadLe32(m + 8));
    if (infoSize >= 56) alpha = TField(LoadLe32(info + 52));
    if (!red.mask && !green.mask && !blue.mask) return nullptr;
  } else if (compression == kRgb) {
    // Plain 16-bit pixels are 5-5-5 with the top bit unused.
    if (bitCount == 16) {
      red = TField(0x7C00);
      green = TField(0x03E0);
      blue = TField(0x001F);
    }
  } else {
    return nullptr;
  }

  const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
  if (!paletted && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  // Every format other than 32 bits, palettes included, is expanded to three bytes in B, G, R
  // order.
  const int32_t format = bitCount == 32 ? PF_BGRA8888 : PF_BGR888;
  // Refuses sides of 0 or less, and any size whose pixmap would pass 2^31 bytes. A height of -2^31
  // becomes 2^31 after negation and is refused here.
  if (!PixmapFits(width, height, format)) return nullptr;

  // The palette as B, G, R for all 256 indices; indices past its end are black.
  uint8_t palette[256 * 3] = {};
  if (paletted) {
    // 2, 16 or 256 entries at most. A colorsUsed of 0, or one above that limit, means the full
    // count.
    const uint32_t most = 1u << bitCount;
    uint32_t entries = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
    // Short palettes are common where the header leaves the count implicit: the data offset
    // says how many entries are really there.
    entries =
        std::min<uint32_t>(entries, (dataOffset - kFileHeaderSize - infoSize) / paletteEntryBytes);
    // Each entry is read raw and only its first three bytes (B, G, R) are kept. The fourth byte of
    // a 4-byte entry is dropped.
    std::vector<uint8_t> raw(entries * paletteEntryBytes);
    if (stream->ReadBytes(raw.data(), static_cast<int64_t>(raw.size())) !=
        static_cast<int64_t>(raw.size())) {
      return nullptr;
    }
    for (uint32_t i = 0; i < entries; ++i)
      std::memcpy(palette + i * 3, &raw[i * paletteEntryBytes], 3);
  }

  // Rows are padded to whole 32-bit words. For example, 3 pixels at 24 bits take 72 bits, which
  // gives (72 + 31) / 32 * 4 = 12 bytes, of which 9 are used.
  const int64_t stride = (width * bitCount + 31) / 32 * 4;
  // A stream too short for the rows it claims is declined before a pixmap is allocated.
  const std::optional<int64_t> left = BytesLeft(*stream, start);
  // The check only applies when BytesLeft can tell the stream's length. Otherwise a short stream
  // fails on a row read below.
  if (left && *left < dataOffset + stride * height) return nullptr;
  if (stream->Seek(start + dataOffset) != start + dataOffset) return nullptr;

  TPixmapRef pixmap =
      TPixmap::New(static_cast<int32_t>(width), static_cast<int32_t>(height), format, 4);
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  bool anyAlpha = false;
  // File row i lands at i when stored top row first, or at height - 1 - i when stored bottom row
  // first, as most bitmaps are.
  for (int64_t i = 0; i < height; ++i) {
    if (stream->ReadBytes(row.data(), stride) != stride) return nullptr;
    uint8_t* out = pixmap->PixelAddress(0, static_cast<int32_t>(topDown ? i : height - 1 - i));
    const uint8_t* in = row.data();
    for (int64_t x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
        case 4:
        case 8: {
          const int64_t bit = x * bitCount;
          // Pixels are packed starting from a byte's high bits. At 4 bits, x = 0 shifts by 4 and
          // takes the high nibble, while x = 1 shifts by 0 and takes the low one.
          const uint32_t index = (in[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
          std::memcpy(out, palette + index * 3, 3);
          out += 3;
          break;
        }
        case 16: {
          const uint32_t v = LoadLe16(in + x * 2);
          out[0] = blue.Get(v, 0);
          out[1] = green.Get(v, 0);
          out[2] = red.Get(v, 0);
          out += 3;
          break;
        }
        case 24:
          // Stored B, G, R, matching BGR888, so the pixel is copied unchanged.
          std::memcpy(out, in + x * 3, 3);
          out += 3;
          break;
        case 32: {
          const uint8_t* p = in + x * 4;
          // Plain 32-bit pixels are already B, G, R plus a fourth byte, which is copied as alpha
          // for now.
          if (compression == kRgb) {
            std::memcpy(out, p, 4);
          } else {
            const uint32_t v = LoadLe32(p);
            out[0] = blue.Get(v, 0);
            out[1] = green.Get(v, 0);
            out[2] = red.Get(v, 0);
            // Without an alpha mask the pixel counts as opaque.
            out[3] = alpha.Get(v, 255);
          }
          // Any nonzero fourth byte means the file does carry alpha, and keeps the fix-up below
          // from running.
          anyAlpha |= out[3] != 0;
          out += 4;
          break;
        }
      }
    }
  }
  // Most 32-bit bitmaps leave the fourth byte 0 and mean it as padding, not as transparency.
  if (bitCount == 32 && !anyAlpha) {
    // No pixel had nonzero alpha, so the whole picture is made opaque.
    for (int32_t y = 0; y < pixmap->height; ++y) {
      uint8_t* p = pixmap->PixelAddress(0, y);
      for (int32_t x = 0; x < pixmap->width; ++x) p[x * 4 + 3] = 255;
    }
  }
  return pixmap;
}
