// The sample loader registry and LoadSampleBuffer.
#include "audio/samples/sample_loader.h"

#include "audio/samples/ogg_loader.h"
#include "audio/samples/wav_loader.h"
#include "runtime/module_init.h"
#include "runtime/registry_walk.h"
#include "runtime/runtime_error.h"

TSampleLoaderRef SampleLoaders;

TSampleBufferRef TSampleLoader::LoadSample(TStream& stream) {
  AbstractMethod();
}

TSampleLoaderRef AddSampleLoader(TSampleLoaderRef loader) {
  loader->next = SampleLoaders;
  SampleLoaders = loader;
  return loader;
}

namespace {

// Shared with the pixmap decoders: the walk (rewind before each loader, a stream error means
// "not this format", the first buffer wins) and closing the opened stream on every way out.
// Our own: a stream that cannot tell its position raises "Stream is not seekable" (after
// being closed) instead of giving null.
TSampleBufferRef LoadAndClose(const TStreamRef& stream) {
  if (!stream) return nullptr;
  return CloseAfter(*stream, [&] {
    const int64_t start = stream->Pos();
    if (start < 0) RuntimeError("Stream is not seekable");
    return FirstAcceptedFrom(SampleLoaders, *stream, start,
                             [&](TSampleLoader& loader) { return loader.LoadSample(*stream); });
  });
}

}  // namespace

TSampleBufferRef LoadSampleBuffer(const std::string& source) {
  return LoadAndClose(OpenStream(source));
}

TSampleBufferRef LoadSampleBuffer(const TStreamRef& source) {
  // A view, so that closing it leaves the caller's stream open.
  return source ? LoadAndClose(OpenStream(source)) : nullptr;
}

void InitAudioLoaders() {
  static bool done = false;
  if (!FirstInit(done)) return;
  InitRuntime();
  AddSampleLoader(std::make_shared<TOggSampleLoader>());
  AddSampleLoader(std::make_shared<TWavSampleLoader>());
}
