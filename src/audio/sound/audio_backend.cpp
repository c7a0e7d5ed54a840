// The silent backend formed by the base classes, backend selection, and the module-level
// sound and channel functions.
#include "audio/sound/audio_backend.h"

#include "audio/samples/sample_loader.h"
#include "runtime/module_init.h"

// Null until SetAudioBackend or InitAudioBackend runs; the functions below check it before asking
// it anything.
TAudioBackendRef CurrentAudioBackend;

// The base channel is the silent one: each setter does nothing and IsPlaying always reports 0.
void TAudioChannel::Halt() {}
void TAudioChannel::SetPaused(int32_t paused) {}
void TAudioChannel::SetGain(float gain) {}
void TAudioChannel::SetBalance(float pan) {}
void TAudioChannel::SetSurround(float depth) {}
void TAudioChannel::SetSpeed(float rate) {}
int32_t TAudioChannel::IsPlaying() {
  return 0;
}

// The channel passed in is ignored, and each start returns a new silent channel.
TAudioChannelRef TSoundClip::Start(const TAudioChannelRef& channel) {
  return std::make_shared<TAudioChannel>();
}

TAudioChannelRef TSoundClip::StartPaused(const TAudioChannelRef& channel) {
  return std::make_shared<TAudioChannel>();
}

// A sample that failed to load, or a missing backend, gives null before the backend is asked.
TSoundClipRef TSoundClip::FromFile(const TSampleBufferRef& sample, int32_t flags) {
  if (!sample || !CurrentAudioBackend) return nullptr;
  return CurrentAudioBackend->CreateSoundClip(sample, flags);
}

TSoundClipRef TSoundClip::FromFile(const std::string& source, int32_t flags) {
  return FromFile(LoadSampleBuffer(source), flags);
}

TSoundClipRef TSoundClip::FromFile(const TStreamRef& source, int32_t flags) {
  return FromFile(LoadSampleBuffer(source), flags);
}

// The base backend ignores the sample and flags and returns a clip that plays nothing.
TSoundClipRef TAudioBackend::CreateSoundClip(const TSampleBufferRef& sample, int32_t flags) {
  return std::make_shared<TSoundClip>();
}

TAudioChannelRef TAudioBackend::OpenChannel() {
  return std::make_shared<TAudioChannel>();
}

// A null backend selects the silent base backend, so after this call CurrentAudioBackend is not
// null.
void SetAudioBackend(TAudioBackendRef backend) {
  CurrentAudioBackend = backend ? std::move(backend) : std::make_shared<TAudioBackend>();
}

// A backend set before start-up is kept; the silent one is installed only when none was chosen.
void InitAudioBackend() {
  static bool done = false;
  if (!FirstInit(done)) return;
  InitRuntime();
  if (!CurrentAudioBackend) SetAudioBackend(nullptr);
}

TSoundClipRef LoadSoundFile(const std::string& source, int32_t flags) {
  return TSoundClip::FromFile(source, flags);
}

TSoundClipRef LoadSoundFile(const TStreamRef& source, int32_t flags) {
  return TSoundClip::FromFile(source, flags);
}

TSoundClipRef LoadSoundFile(const TSampleBufferRef& sample, int32_t flags) {
  return TSoundClip::FromFile(sample, flags);
}

// A null sound gives a null channel instead of raising.
TAudioChannelRef StartSound(const TSoundClipRef& sound, const TAudioChannelRef& channel) {
  return sound ? sound->Start(channel) : nullptr;
}

TAudioChannelRef StartSoundPaused(const TSoundClipRef& sound, const TAudioChannelRef& channel) {
  return sound ? sound->StartPaused(channel) : nullptr;
}

TAudioChannelRef NewChannel() {
  return CurrentAudioBackend ? CurrentAudioBackend->OpenChannel() : nullptr;
}

void HaltChannel(const TAudioChannelRef& channel) {
  if (channel) channel->Halt();
}

int32_t ChannelIsPlaying(const TAudioChannelRef& channel) {
  return channel ? channel->IsPlaying() : 0;
}

void SetChannelGain(const TAudioChannelRef& channel, float gain) {
  if (channel) channel->SetGain(gain);
}

void SetChannelBalance(const TAudioChannelRef& channel, float pan) {
  if (channel) channel->SetBalance(pan);
}

void SetChannelSurround(const TAudioChannelRef& channel, float depth) {
  if (channel) channel->SetSurround(depth);
}

void SetChannelSpeed(const TAudioChannelRef& channel, float rate) {
  if (channel) channel->SetSpeed(rate);
}

// Holding and continuing map onto SetPaused with 1 and 0.
void HoldChannel(const TAudioChannelRef& channel) {
  if (channel) channel->SetPaused(1);
}

void ContinueChannel(const TAudioChannelRef& channel) {
  if (channel) channel->SetPaused(0);
}
