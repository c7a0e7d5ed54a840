// Start-up of the audio module.
#include "audio/audio_module.h"

#include "audio/samples/sample_loader.h"
#include "audio/sound/audio_backend.h"
#include "audio/sound/mixer_backend.h"
#include "runtime/module_init.h"
#include "system/system_module.h"

void InitAudio() {
  static bool done = false;
  if (!FirstInit(done)) return;
  InitRuntime();
  // The mixer stamps and delays its voices by the system's clock.
  InitSystem();
  InitAudioBackend();
  InitAudioLoaders();
  OpenMixerBackend();
}
