// The face-loader registry: the loader registered last is asked first.
#include "graphics/images/font_face.h"

#include "runtime/registry_walk.h"

namespace {

TFontFaceLoaderRef fontFaceLoaders;

}  // namespace

void RegisterFontFaceLoader(const TFontFaceLoaderRef& loader) {
  // A loader already in the list (linked, or the head itself) stays where it is: linking it
  // again would make a cycle.
  if (!loader || loader->next || loader == fontFaceLoaders) return;
  loader->next = fontFaceLoaders;
  fontFaceLoaders = loader;
}

// Shared with the pixmap and sound registries: the walk from the head to the first result.
// Our own: a loader opens the source itself, so there is no stream to rewind or close, and no
// error counts as "not this format": whatever a loader raises propagates.
TFontFaceRef OpenFontFace(const std::string& source, int32_t size, int32_t style) {
  return FirstInRegistry(fontFaceLoaders, [&](TFontFaceLoader& loader) {
    return loader.OpenFace(source, size, style);
  });
}
