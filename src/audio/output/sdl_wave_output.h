// The SDL wave output: the mixer's looping buffer played by SDL's audio callback through the
// sound server or device the desktop has, and the 5 ms mixing thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "audio/output/wave_output_device.h"

// Plays 44100 Hz 16-bit stereo from the looping buffer. The callback copies what has been
// published, plays silence for anything beyond it (an underrun, which the mixer notices from
// the position), and counts every byte it hands to SDL.
//
// The position it reports is where the output really plays: the bytes handed to SDL less what
// SDL and the sound server hold on the way to the speaker. The server is asked for a buffer
// large enough to ride out a busy machine, and since the mixer's lead is counted from the
// speaker, that buffer lies inside the lead instead of adding to it.
//
// When the device is lost (the sound server ends or restarts) the mixing thread stands in for
// it with a clock of its own, so the mixer and its voices go on in time, and reopens a device
// about once a second until one opens; playback then goes on from the same position.
class TSdlWaveOutput : public TWaveOutputDevice {
 public:
  ~TSdlWaveOutput() override;

  bool Open(const uint8_t* buffer, int32_t bytes) override;
  bool Play() override;
  int64_t Position() override;
  void Publish(int64_t bytes) override;
  void Reset() override;
  void Close() override;
  bool StartTicks(std::function<void()> tick) override;
  void StopTicks() override;

  // Called by SDL's audio thread.
  void Fill(uint8_t* stream, int32_t length);

 private:
  using TClock = std::chrono::steady_clock;

  // Tries the drivers in their order and opens the first device that opens, paused; false when
  // none does. After a lost sound server only servers are tried: a direct hold on the sound
  // card would keep the server from coming back.
  bool OpenDevice(bool servers_only);
  void CloseDevice();
  // On the mixing thread before each tick: notices a lost device, stands in for it, reopens.
  void Watch();
  // The stand-in clock counts from here on.
  void StandInFromNow();
  // A device plays, or the clock stands in for a lost one.
  bool HasOutput() const { return device_ != 0 || lost_; }

  uint32_t device_ = 0;
  // The player named SDL's driver (SDL_AUDIODRIVER): that one only.
  bool driver_named_ = false;
  // The milliseconds libpulse asks the server to buffer.
  int64_t pulse_latency_ = 0;
  // The device open, or the one lost, is a sound server's.
  bool device_is_server_ = false;
  // A driver whose callback is driven by a real device or server can fall silent for good
  // without SDL noticing; a file or a dummy cannot.
  bool watch_silence_ = false;
  const uint8_t* buffer_ = nullptr;
  int32_t bytes_ = 0;
  std::atomic<bool> playing_{false};
  std::atomic<int64_t> played_{0};
  std::atomic<int64_t> published_{0};
  // Bytes that SDL and the server hold past the callback before they sound.
  int64_t held_ = 0;
  std::atomic<int64_t> last_fill_{0};  // steady clock of the last callback, ns
  std::atomic<int32_t> callback_thread_{0};
  int32_t raised_thread_ = 0;

  // While the device is lost: played_ advances by the clock from this point.
  bool lost_ = false;
  TClock::time_point stand_in_from_{};
  int64_t stand_in_played_ = 0;
  TClock::time_point next_attempt_{};

  std::thread ticker_;
  std::atomic<bool> ticking_{false};
};
