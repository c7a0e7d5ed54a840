// The SDL wave output adapter: SDL's audio device and callback over the mixer's looping
// buffer, the choice of the sound server, and the mixing thread, which also brings a lost
// device back.
#include "audio/output/sdl_wave_output.h"

#include <SDL.h>
#include <glob.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/process.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t FrameBytes = 4;
// One mixer fragment per callback: 512 frames, 11.6 ms.
constexpr int32_t CallbackFrames = 512;
// What the game asks of a PulseAudio server (PipeWire's included): a buffer of 40 ms. With
// SDL's own of 9 ms the thread that feeds the server has to be scheduled within that window
// every time, and a game that keeps both cores busy drawing misses it many times a minute.
constexpr const char* PulseLatencyMs = "40";
// The most the position is taken to lag behind the callback. The mixer keeps 3072 frames
// mixed ahead of the position (more after an underrun): at least two callbacks stay ready.
constexpr int64_t MaxHeldFrames = 2048;
// A callback that has not come for this long is a device that has gone, whatever SDL says.
constexpr auto SilenceLimit = std::chrono::milliseconds(500);
constexpr auto ReopenPeriod = std::chrono::seconds(1);

struct TDriver {
  const char* name;
  bool server;
};

// PulseAudio first (PipeWire desktops serve it too), then PipeWire's own protocol, then the
// sound card directly. SDL by itself stops at the first driver that initialises, so ALSA
// would be taken (and fail to open) on a PipeWire desktop without pipewire-pulse.
constexpr TDriver Drivers[] = {{"pulseaudio", true}, {"pipewire", true}, {"alsa", false}};

// ALSA is worth a try only with a sound card to play on: without one its default device can
// only lead to the servers already tried, and failing it fills standard error.
bool HasPlaybackCard() {
  glob_t found{};
  const bool any = glob("/dev/snd/pcmC*D*p", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Milliseconds of the server-side buffer that libpulse will ask for, 0 when unknown.
int64_t PulseLatency() {
  const char* value = std::getenv("PULSE_LATENCY_MSEC");
  if (value == nullptr) return 0;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && ms > 0 && ms < 10000 ? ms : 0;
}

// The threads that mix and hand the server its sound have the server's deadline, a few
// periods: they ask for real-time scheduling, as the server's own threads have it, directly
// where the system allows (the audio group's rtprio limit, root), else through rtkit, else the
// lowest nice value. Each does a bounded piece of work and waits, so they cannot starve the
// game. (SDL's calls here, unlike SDL_SetThreadPriority, read no hint, which the game thread
// may be setting meanwhile.)
void MakeRealtime(pid_t thread) {
  sched_param param{};
  param.sched_priority = 10;
  if (sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) return;
  if (SDL_LinuxSetThreadPriorityAndPolicy(thread, SDL_THREAD_PRIORITY_TIME_CRITICAL,
                                          SCHED_RR) == 0) {
    return;
  }
  SDL_LinuxSetThreadPriorityAndPolicy(thread, SDL_THREAD_PRIORITY_TIME_CRITICAL, SCHED_OTHER);
}

void SDLCALL AudioCallback(void* self, Uint8* stream, int length) {
  static_cast<TSdlWaveOutput*>(self)->Fill(stream, length);
}

}  // namespace

TSdlWaveOutput::~TSdlWaveOutput() {
  Close();
}

bool TSdlWaveOutput::Open(const uint8_t* buffer, int32_t bytes) {
  if (HasOutput()) return false;
  // libpulse reads the buffer it asks the server for from here; a player's own setting stays.
  // Set once, on the game thread at start-up, before the threads that could read it.
  setenv("PULSE_LATENCY_MSEC", PulseLatencyMs, 0);
  pulse_latency_ = PulseLatency();
  driver_named_ = std::getenv("SDL_AUDIODRIVER") != nullptr;
  buffer_ = buffer;
  bytes_ = bytes;
  played_.store(0);
  published_.store(0);
  playing_.store(false);
  return OpenDevice(false);
}

bool TSdlWaveOutput::OpenDevice(bool servers_only) {
  TDriver chosen[std::size(Drivers)];
  size_t count = 0;
  if (driver_named_) {
    // The player (or a test) named the driver: SDL's choice, and no other.
    chosen[count++] = {nullptr, true};
  } else {
    const bool card = !servers_only && HasPlaybackCard();
    for (const TDriver& driver : Drivers) {
      if (driver.server || card) chosen[count++] = driver;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (SDL_AudioInit(chosen[i].name) != 0) continue;
    SDL_AudioSpec want{};
    want.freq = Rate;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = CallbackFrames;
    want.callback = AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware wants another format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      SDL_AudioQuit();
      continue;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    const bool pulse = std::strcmp(name, "pulseaudio") == 0;
    device_is_server_ = pulse || std::strcmp(name, "pipewire") == 0;
    watch_silence_ = device_is_server_ || std::strcmp(name, "alsa") == 0;
    // SDL keeps up to one callback's worth in hand while the device drains what it has (half
    // of it on average); PulseAudio then holds the buffer asked for, PipeWire and ALSA about
    // one period. Whatever a player's own setting makes the server hold beyond MaxHeldFrames
    // only adds latency: the mixer's lead over the callback has to stay two callbacks long.
    int64_t held = 0;
    if (watch_silence_) held = pulse ? have.samples / 2 : have.samples;
    if (pulse) held += pulse_latency_ * Rate / 1000;
    held_ = std::min(held, MaxHeldFrames) * FrameBytes;
    last_fill_.store(NowNs(), std::memory_order_relaxed);
    return true;
  }
  return false;
}

void TSdlWaveOutput::CloseDevice() {
  if (device_ == 0) return;
  // Waits for SDL's audio thread to end: no callback runs after this.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_AudioQuit();
}

bool TSdlWaveOutput::Play() {
  if (!HasOutput()) return false;
  playing_.store(true, std::memory_order_release);
  if (lost_) {
    StandInFromNow();
    return true;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

int64_t TSdlWaveOutput::Position() {
  if (!HasOutput()) return -1;
  return std::max<int64_t>(0, played_.load(std::memory_order_acquire) - held_);
}

void TSdlWaveOutput::Publish(int64_t bytes) {
  published_.store(bytes, std::memory_order_release);
}

void TSdlWaveOutput::Reset() {
  if (!HasOutput()) return;
  // The lock waits for a running callback, so none reads the buffer after this returns.
  if (device_ != 0) SDL_LockAudioDevice(device_);
  playing_.store(false, std::memory_order_relaxed);
  played_.store(0, std::memory_order_relaxed);
  published_.store(0, std::memory_order_relaxed);
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void TSdlWaveOutput::Close() {
  StopTicks();
  CloseDevice();
  lost_ = false;
}

void TSdlWaveOutput::Fill(uint8_t* stream, int32_t length) {
  static thread_local const pid_t thread = gettid();
  callback_thread_.store(thread, std::memory_order_relaxed);
  last_fill_.store(NowNs(), std::memory_order_relaxed);
  if (!playing_.load(std::memory_order_acquire)) {
    std::memset(stream, 0, size_t(length));
    return;
  }
  const int64_t position = played_.load(std::memory_order_relaxed);
  // Only what the mixer has published may be read; the rest of the request is an underrun.
  const int64_t ready =
      std::clamp<int64_t>(published_.load(std::memory_order_acquire) - position, 0, length);
  int64_t done = 0;
  while (done < ready) {
    const int64_t at = (position + done) % bytes_;
    const int64_t chunk = std::min<int64_t>(ready - done, bytes_ - at);
    std::memcpy(stream + done, buffer_ + at, size_t(chunk));
    done += chunk;
  }
  std::memset(stream + done, 0, size_t(length - done));
  // Release: the mixer may overwrite what was read here once it sees the new position.
  played_.store(position + length, std::memory_order_release);
}

void TSdlWaveOutput::Watch() {
  const auto now = TClock::now();
  // SDL gives the threads it makes for a device a low nice value, and PipeWire's stream calls
  // back from a thread of its own at normal priority: a game busy drawing on both cores delays
  // either past the server's deadline now and then.
  const pid_t thread = callback_thread_.load(std::memory_order_relaxed);
  if (thread != raised_thread_) {
    raised_thread_ = thread;
    if (watch_silence_) MakeRealtime(thread);
  }
  if (device_ != 0) {
    // SDL marks a device whose server went away as stopped and then calls back from a timer
    // of its own; PipeWire's stream just stops calling.
    const bool stopped = SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    const bool silent = watch_silence_ &&
                        NowNs() - last_fill_.load(std::memory_order_relaxed) >
                            std::chrono::nanoseconds(SilenceLimit).count();
    if (!stopped && !silent) return;
    CloseDevice();
    lost_ = true;
    StandInFromNow();
    next_attempt_ = now + ReopenPeriod;
    return;
  }
  if (!lost_) return;
  if (playing_.load(std::memory_order_relaxed)) {
    const int64_t frames =
        std::chrono::duration_cast<std::chrono::microseconds>(now - stand_in_from_).count() *
        Rate / 1000000;
    played_.store(stand_in_played_ + frames * FrameBytes, std::memory_order_release);
  }
  if (now < next_attempt_) return;
  next_attempt_ = now + ReopenPeriod;
  if (!OpenDevice(device_is_server_)) {
    // A failed attempt can take a while (a server being looked for); the clock skips that
    // time, or the mixer would take the jump for an underrun and go silent for a while more.
    StandInFromNow();
    return;
  }
  // The new device fills the server's buffer at once, as much as it holds before the speaker.
  // It starts that much further back, in sound mixed for the clock and never heard: read from
  // where the clock stood, the fill would take all the mixer's lead and more, an underrun.
  lost_ = false;
  played_.store(std::max<int64_t>(0, played_.load(std::memory_order_relaxed) - held_),
                std::memory_order_release);
  SDL_PauseAudioDevice(device_, 0);
}

void TSdlWaveOutput::StandInFromNow() {
  stand_in_from_ = TClock::now();
  stand_in_played_ = played_.load(std::memory_order_relaxed);
}

bool TSdlWaveOutput::StartTicks(std::function<void()> tick) {
  StopTicks();
  ticking_.store(true);
  try {
    ticker_ = std::thread([this, tick = std::move(tick)] {
      // A stack overflow while mixing is reported like one on the main thread.
      TThreadSignalStack signal_stack;
      // The mixer has to keep ahead of the device while the game keeps both cores busy
      // drawing: where the system allows it, this thread goes first, as the one that hands
      // the sound to the server does. A pass mixes 512 frames and waits for the next tick.
      MakeRealtime(gettid());
      constexpr auto period = std::chrono::milliseconds(5);
      auto next = TClock::now();
      while (ticking_.load(std::memory_order_acquire)) {
        next += period;
        std::this_thread::sleep_until(next);
        Watch();
        tick();
        // After a long stall (a debugger, a suspended process) go on from now instead of
        // firing the missed ticks in a burst.
        const auto now = TClock::now();
        if (now - next > 20 * period) next = now;
      }
    });
  } catch (const std::system_error&) {
    ticking_.store(false);
    return false;
  }
  return true;
}

void TSdlWaveOutput::StopTicks() {
  ticking_.store(false, std::memory_order_release);
  if (ticker_.joinable()) ticker_.join();
}
