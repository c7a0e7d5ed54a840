// The mixer backend over the mixer service.
#include "audio/sound/mixer_backend.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "audio/mixer/game_service.h"

namespace {

// value x scale truncated toward zero, held within [low, high]; NaN gives 0.
int64_t ToFixed(float value, double scale, int64_t low, int64_t high) {
  // Truncates before any checks, so ToFixed16(1.5f) gives 6144, 10.0f gives 40960 and is held at
  // 32767, and -0.0003f gives -1.2288 and so -1; an infinity lands on whichever end it passes.
  const double scaled = std::trunc(double(value) * scale);
  // A NaN fails both bound checks below, so without this test it would reach the int64_t cast.
  if (std::isnan(scaled)) return 0;
  if (scaled <= double(low)) return low;
  if (scaled >= double(high)) return high;
  return int64_t(scaled);
}

// 1.0 maps to 4096, so the 16-bit range covers roughly -8.0 to just under 8.0.
int16_t ToFixed16(float value) {
  return int16_t(ToFixed(value, 4096.0, -32768, 32767));
}

}  // namespace

TSoundClipRef TMixerBackend::CreateSoundClip(const TSampleBufferRef& sample, int32_t flags) {
  // A null sample returns null before the mixer is touched.
  if (!sample) return nullptr;
  TSampleBufferRef source = sample;
  // The mixer reads little-endian words.
  if (source->format == FormatMono16BE) source = source->Convert(FormatMono16LE);
  if (source->format == FormatStereo16BE) source = source->Convert(FormatStereo16LE);
  // A format with no channel count stops here, before bits divides by it.
  const int32_t channels = SampleChannels(source->format);
  if (channels == 0) return nullptr;
  // Bits per sample; for example a 4-byte stereo frame gives 4 x 8 / 2 = 16.
  const int32_t bits = SampleFrameBytes(source->format) * 8 / channels;
  pcmdata* pcm =
      CreatePcm(source->length, bits, channels, source->hz, source->samples, flags != 0 ? 1 : 0);
  if (!pcm) return nullptr;
  return TMixerSoundClip::Wrap(pcm);
}

// The mixer answers 0 when it has no free handle, and no channel is made then.
TAudioChannelRef TMixerBackend::OpenChannel() {
  const int32_t handle = NewHandle();
  if (handle == 0) return nullptr;
  return TMixerChannel::Wrap(handle);
}

TMixerSoundClip::~TMixerSoundClip() {
  // Releases the one pcm reference this clip took over in Wrap.
  ReleasePcm(pcm);
}

std::shared_ptr<TMixerSoundClip> TMixerSoundClip::Wrap(pcmdata* pcm) {
  auto clip = std::make_shared<TMixerSoundClip>();
  clip->pcm = pcm;
  return clip;
}

TAudioChannelRef TMixerSoundClip::Start(const TAudioChannelRef& channel) {
  return Play(channel, 0);
}

TAudioChannelRef TMixerSoundClip::StartPaused(const TAudioChannelRef& channel) {
  return Play(channel, 1);
}

TAudioChannelRef TMixerSoundClip::Play(const TAudioChannelRef& channel, int32_t paused) {
  int32_t handle = 0;
  if (channel) {
    // A channel of another backend, such as the silent base channel, fails this cast, and nothing
    // plays.
    auto mixer_channel = std::dynamic_pointer_cast<TMixerChannel>(channel);
    if (!mixer_channel) return nullptr;
    handle = mixer_channel->handle;
  }
  // The result is the handle the sound plays on; 0 means it plays on none.
  const int32_t result = PlayPcm(pcm, paused, handle);
  if (result == 0) return nullptr;
  // The caller's channel is returned rather than wrapped again, because a second wrapper of the
  // same handle would release it a second time when destroyed.
  if (channel && handle == result) return channel;
  return TMixerChannel::Wrap(result);
}

TMixerChannel::~TMixerChannel() {
  ReleaseHandle(handle);
}

std::shared_ptr<TMixerChannel> TMixerChannel::Wrap(int32_t handle) {
  auto channel = std::make_shared<TMixerChannel>();
  channel->handle = handle;
  return channel;
}

void TMixerChannel::Halt() {
  StopHandle(handle);
}
void TMixerChannel::SetPaused(int32_t paused) {
  PauseHandle(handle, paused);
}
void TMixerChannel::SetGain(float gain) {
  SetHandleVolume(handle, ToFixed16(gain));
}
void TMixerChannel::SetBalance(float pan) {
  SetHandlePan(handle, ToFixed16(pan));
}
void TMixerChannel::SetSurround(float depth) {
  SetHandleDepth(handle, ToFixed16(depth));
}

void TMixerChannel::SetSpeed(float rate) {
  // The speed scale is 65536 per 1.0, held within the full int32_t range.
  SetHandleRate(handle, int32_t(ToFixed(rate, 65536.0, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max())));
}

int32_t TMixerChannel::IsPlaying() {
  // Status values of 1 or below read as not playing.
  return HandleStatus(handle) > 1 ? 1 : 0;
}

namespace {

// Repeated opens register the exit action only once.
bool exit_action_registered = false;

void CloseMixerAtExit() {
  CloseMixer();
}

}  // namespace

int32_t OpenMixerBackend(TWaveOutputDeviceRef output) {
  // With no output given, OpenMixer chooses its own device.
  const int32_t result = output ? OpenMixer(std::move(output)) : OpenMixer();
  // Any non-zero result from the mixer fails before the backend is changed.
  if (result != 0) return -1;
  // The mixing thread must be stopped before the process tears down what it uses.
  if (!exit_action_registered) {
    exit_action_registered = true;
    std::atexit(CloseMixerAtExit);
  }
  SetAudioBackend(std::make_shared<TMixerBackend>());
  return 0;
}

void CloseMixerBackend() {
  // Closes the mixer first, then puts a new silent backend in place.
  CloseMixer();
  SetAudioBackend(nullptr);
}
