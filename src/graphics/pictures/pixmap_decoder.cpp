// The pixmap decoder registry and LoadPixmapFrom.
#include "graphics/pictures/pixmap_decoder.h"

#include "graphics/pictures/bmp_decoder.h"
#include "graphics/pictures/jpeg_decoder.h"
#include "graphics/pictures/png_decoder.h"
#include "graphics/pictures/tga_decoder.h"
#include "runtime/module_init.h"
#include "runtime/registry_walk.h"
#include "runtime/runtime_error.h"

TPixmapDecoderRef pixmapDecoders;

TPixmapRef TPixmapDecoder::Decode(const TStreamRef& stream) {
  AbstractMethod();
}

TPixmapDecoderRef AddPixmapDecoder(TPixmapDecoderRef decoder) {
  decoder->next = pixmapDecoders;
  pixmapDecoders = decoder;
  return decoder;
}

namespace {

// Shared with the sound loaders: the walk (rewind before each decoder, a stream error means
// "not this format", the first pixmap wins) and closing the opened stream on every way out.
// Our own: a stream that cannot tell its position is closed and gives no pixmap; nothing is
// raised, as a missing picture is simply not shown.
TPixmapRef LoadFromOpened(const TStreamRef& stream) {
  if (!stream) return nullptr;
  const int64_t start = stream->Pos();
  return CloseAfter(*stream, [&]() -> TPixmapRef {
    if (start == -1) return nullptr;
    return FirstAcceptedFrom(pixmapDecoders, *stream, start,
                             [&](TPixmapDecoder& decoder) { return decoder.Decode(stream); });
  });
}

}  // namespace

TPixmapRef LoadPixmapFrom(const std::string& source) {
  return LoadFromOpened(ReadStream(source));
}

TPixmapRef LoadPixmapFrom(const TStreamRef& source) {
  return LoadFromOpened(OpenStream(source));
}

void InitPixmaps() {
  static bool done = false;
  if (!FirstInit(done)) return;
  InitRuntime();
  AddPixmapDecoder(std::make_shared<TBmpDecoder>());
  AddPixmapDecoder(std::make_shared<TJpegDecoder>());
  AddPixmapDecoder(std::make_shared<TPngDecoder>());
  AddPixmapDecoder(std::make_shared<TTgaDecoder>());
}
