// The letter-fight round at its hardest, run as the game runs it under an X display
// (Xvfb :N -screen 0 1024x768x24): the real start-up to the menu's first presented frame, Enter
// to the round's first presented frame, the round's first 10 s (where every letter and digit is
// drawn for the first time), then the round from 140 s on at score 3000 (a wave of 3
// letters every frame) with a player typing a character a second: 10 s to fill the screen,
// then the 30 s to the round's end measured, update (spawning, sorting, typing) and drawing
// (moving and drawing every sprite, the HUD) timed apart from presenting. Last, the letter
// list's Sort after one insertion at growing lengths, which must stay close to linear.
//
// Every measured frame is traced: its update, draw and present times, what it asked of the
// render driver (draw calls, frames made, texels written, switches to the shared context), the
// main thread's allocations and the times the system took the CPU from it. The slowest 1 % are
// listed with that trace, and again for an empty frame loop (clear and present alone) after the
// round, which shows how uneven the machine itself is.
//
// Usage: bench_round_bench [GAME_DIR]  (GAME_DIR holds the game's assets: build/bin)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "audio/audio_module.h"
#include "framework/framework_module.h"
#include "framework/sprite.h"
#include "framework/state_manager.h"
#include "game/letter_fight_state.h"
#include "game/letter_sprite.h"
#include "game/menu_state.h"
#include "graphics/display/graphics.h"
#include "graphics/drawing/draw_graphics.h"
#include "graphics/drawing/gl_render_driver.h"
#include "graphics/graphics_module.h"
#include "graphics/images/glyph_font.h"
#include "runtime/module_init.h"
#include "system/event.h"
#include "system/random.h"
#include "system/system_driver.h"

// Allocations made by the thread that runs the frames.
thread_local int64_t allocationsMade = 0;

void* operator new(std::size_t size) {
  ++allocationsMade;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct TStats {
  std::vector<double> samples;
  void Add(double ms) { samples.push_back(ms); }
  void Print(const char* name) {
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples) sum += s;
    auto at = [&](double q) { return samples[static_cast<size_t>(q * (samples.size() - 1))]; };
    std::printf("  %-26s mean %6.2f ms  median %6.2f  p95 %6.2f  max %6.2f\n", name,
                sum / samples.size(), at(0.5), at(0.95), samples.back());
  }
};

// What one frame spent and asked for.
struct TFrameTrace {
  double at = 0;  // seconds since the measuring began
  double update = 0, draw = 0, present = 0, whole = 0;
  int64_t drawCalls = 0, framesMade = 0, texels = 0, switches = 0, allocations = 0;
  long preempted = 0;  // involuntary context switches of the main thread
  long faults = 0;     // its page faults (fresh memory touched)
  int letters = 0;
};

struct TTraceMark {
  TGLDriverCounts counts;
  int64_t allocations;
  long preempted;
  long faults;
  static TTraceMark Now() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {GLRenderDriver()->Counts(), allocationsMade, usage.ru_nivcsw,
            usage.ru_minflt + usage.ru_majflt};
  }
  void Into(const TTraceMark& later, TFrameTrace& trace) const {
    trace.drawCalls = later.counts.drawCalls - counts.drawCalls;
    trace.framesMade = later.counts.framesMade - counts.framesMade;
    trace.texels = later.counts.texelsWritten - counts.texelsWritten;
    trace.switches = later.counts.contextSwitches - counts.contextSwitches;
    trace.allocations = later.allocations - allocations;
    trace.preempted = later.preempted - preempted;
    trace.faults = later.faults - faults;
  }
};

// The median, the 99th percentile and the worst of the whole frames, then the slowest 1 %
// (at least 5) with what they did, slowest first.
void PrintTrace(const char* name, std::vector<TFrameTrace> frames) {
  if (frames.empty()) return;
  std::sort(frames.begin(), frames.end(),
            [](const TFrameTrace& a, const TFrameTrace& b) { return a.whole < b.whole; });
  const double median = frames[(frames.size() - 1) / 2].whole;
  const double p99 = frames[static_cast<size_t>(0.99 * (frames.size() - 1))].whole;
  const double worst = frames.back().whole;
  int64_t allocs = 0, switches = 0, made = 0;
  long preempted = 0, faults = 0;
  for (const TFrameTrace& f : frames) {
    allocs += f.allocations;
    switches += f.switches;
    made += f.framesMade;
    preempted += f.preempted;
    faults += f.faults;
  }
  std::printf(
      "%s: %zu frames, median %.2f ms, p99 %.2f ms (%.2fx), worst %.2f ms (%.2fx); per frame "
      "%.1f allocations, %.3f context switches, %.3f frames made, %.2f preemptions, %.0f page "
      "faults\n",
      name, frames.size(), median, p99, p99 / median, worst, worst / median,
      static_cast<double>(allocs) / frames.size(), static_cast<double>(switches) / frames.size(),
      static_cast<double>(made) / frames.size(), static_cast<double>(preempted) / frames.size(),
      static_cast<double>(faults) / frames.size());
  std::printf("  %7s %7s %7s %7s %7s %5s %5s %8s %5s %6s %5s %6s %7s\n", "at s", "whole", "update",
              "draw", "present", "calls", "made", "texels", "ctx", "allocs", "preem", "faults",
              "letters");
  const size_t shown = std::max<size_t>(5, frames.size() / 100);
  for (size_t i = 0; i < shown && i < frames.size(); ++i) {
    const TFrameTrace& f = frames[frames.size() - 1 - i];
    std::printf("  %7.2f %7.2f %7.2f %7.2f %7.2f %5lld %5lld %8lld %5lld %6lld %5ld %6ld %7d\n",
                f.at, f.whole, f.update, f.draw, f.present, static_cast<long long>(f.drawCalls),
                static_cast<long long>(f.framesMade), static_cast<long long>(f.texels),
                static_cast<long long>(f.switches), static_cast<long long>(f.allocations),
                f.preempted, f.faults, f.letters);
  }
}

// One frame as the game runs it, timed and traced; at counts from since.
TFrameTrace TimedFrame(TStateManager& manager, const TLetterFightState& round,
                       Clock::time_point since) {
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  const TTraceMark mark = TTraceMark::Now();
  auto t0 = Clock::now();
  ClearScreen();
  manager.HandleEvents();
  manager.Update();
  auto t1 = Clock::now();
  manager.Draw();
  auto t2 = Clock::now();
  FlipScreen(0);
  auto t3 = Clock::now();
  TFrameTrace trace;
  mark.Into(TTraceMark::Now(), trace);
  trace.at = ms(since, t0) / 1000;
  trace.update = ms(t0, t1);
  trace.draw = ms(t1, t2);
  trace.present = ms(t2, t3);
  trace.whole = ms(t0, t3);
  trace.letters = round.letters->Count() + round.fallingLetters->Count();
  return trace;
}

void Frame(TStateManager& manager) {
  ClearScreen();
  manager.HandleEvents();
  manager.Update();
  manager.Draw();
  FlipScreen(0);
}

// The list's Sort after appending one letter to a sorted list of n, as every spawned letter
// is sorted in: nanoseconds per call.
double SortAfterInsertNs(int n) {
  TSpriteList list;
  SetRandomSeed(0);
  for (int i = 0; i < n; ++i) {
    std::make_shared<TLetterSprite>()->Create(list)->speed =
        static_cast<float>(RandomFloat(1.0, 5.25));
  }
  list.Sort();
  const int rounds = 2000;
  auto t = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    auto letter = std::make_shared<TLetterSprite>()->Create(list);
    letter->speed = static_cast<float>(RandomFloat(1.0, 5.25));
    list.Sort();
    list.First()->RemoveFromList();  // keep the length
  }
  return MsSince(t) * 1e6 / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? argv[1] : "build/bin";
  std::filesystem::current_path(dir);

  // Start-up as the game does it, to its first presented menu frame.
  InitRuntime();
  InitFramework();
  InitGraphics();
  InitAudio();
  auto opening = Clock::now();
  if (!OpenGraphics(1024, 768, 32, 85, 0)) {
    std::fprintf(stderr, "round_bench: cannot open the screen (is DISPLAY set?)\n");
    return 1;
  }
  double openMs = MsSince(opening);
  TSprite::SetVirtualScale(ScreenWidth() / 1024.0f, ScreenHeight() / 768.0f);
  UseFont(LoadFontFile("arial.ttf", 32, FontStyleSmooth));
  TStateManager manager;
  manager.ChangeState(std::make_shared<TMenuState>());
  Frame(manager);
  double firstMenuMs = MsSince(kStart);
  std::printf("start to first menu frame: %.0f ms (of which OpenGraphics %.0f ms)\n", firstMenuMs,
              openMs);

  // Enter on LETTER FIGHT: what the menu does, then the round's first frame.
  auto enter = Clock::now();
  auto round = std::make_shared<TLetterFightState>();
  manager.ChangeState(round);
  Frame(manager);
  std::printf("Enter to first round frame: %.0f ms\n", MsSince(enter));

  // The round's first seconds, typed at as below.
  const char16_t* typing = u"ETAOINSHRDLUCMFWYPVBGKQJXZ";
  int typed = 0;
  auto nextKey = Clock::now();
  std::vector<TFrameTrace> firstSeconds;
  const auto openingStart = Clock::now();
  while (MsSince(openingStart) < 10000) {
    if (Clock::now() >= nextKey) {
      DispatchEvent(MakeEvent(kEventKeyChar, nullptr, typing[typed++ % 26]));
      nextKey += std::chrono::milliseconds(1000);
    }
    firstSeconds.push_back(TimedFrame(manager, *round, openingStart));
  }
  PrintTrace("round's first 10 s", firstSeconds);

  // At its hardest: 140 s in (whatever the first seconds took), 3000 points.
  round->score = 3000;
  round->roundTimer->startTime =
      static_cast<int32_t>(static_cast<uint32_t>(Milliseconds()) - 140000u);
  TStats update, draw, flip, frame;
  std::vector<int> letterCounts, fallingCounts;
  std::vector<TFrameTrace> traces;
  bool measuring = false;
  auto measured = Clock::now();
  while (manager.IsRunning()) {
    if (!measuring && round->roundTimer->ElapsedSeconds() >= 150) {
      measuring = true;
      measured = Clock::now();
    }
    if (Clock::now() >= nextKey) {
      DispatchEvent(MakeEvent(kEventKeyChar, nullptr, typing[typed++ % 26]));
      nextKey += std::chrono::milliseconds(1000);
    }
    const TFrameTrace trace = TimedFrame(manager, *round, measured);
    if (!measuring) continue;
    update.Add(trace.update);
    draw.Add(trace.draw);
    flip.Add(trace.present);
    frame.Add(trace.whole);
    letterCounts.push_back(round->letters->Count());
    fallingCounts.push_back(round->fallingLetters->Count());
    traces.push_back(trace);
  }
  double seconds = MsSince(measured) / 1000;
  auto mean = [](const std::vector<int>& v) {
    double s = 0;
    for (int x : v) s += x;
    return v.empty() ? 0 : s / v.size();
  };
  std::printf(
      "hardest 30 s (150 s to the end, score %d at the end): %zu frames in %.1f s, %.1f fps\n",
      round->score, frame.samples.size(), seconds, frame.samples.size() / seconds);
  std::printf("  letters in flight: mean %.0f, max %d; falling: mean %.0f, max %d\n",
              mean(letterCounts), *std::max_element(letterCounts.begin(), letterCounts.end()),
              mean(fallingCounts), *std::max_element(fallingCounts.begin(), fallingCounts.end()));
  update.Print("update (spawn, sort, type)");
  draw.Print("draw (move, sprites, HUD)");
  flip.Print("present");
  frame.Print("whole frame");
  PrintTrace("round trace", traces);

  // The same machine, the round's music still playing, with nothing drawn: what is left is
  // the machine's own unevenness.
  std::vector<TFrameTrace> idle;
  const auto idleStart = Clock::now();
  while (MsSince(idleStart) < 10000) {
    const TTraceMark mark = TTraceMark::Now();
    auto t0 = Clock::now();
    ClearScreen();
    auto t1 = Clock::now();
    FlipScreen(0);
    auto t2 = Clock::now();
    TFrameTrace trace;
    mark.Into(TTraceMark::Now(), trace);
    trace.at = std::chrono::duration<double>(t0 - idleStart).count();
    trace.draw = std::chrono::duration<double, std::milli>(t1 - t0).count();
    trace.present = std::chrono::duration<double, std::milli>(t2 - t1).count();
    trace.whole = trace.draw + trace.present;
    idle.push_back(trace);
  }
  PrintTrace("empty frame loop", idle);

  std::printf("Sort after one insertion:\n");
  for (int n : {250, 500, 1000, 2000, 4000}) {
    double ns = SortAfterInsertNs(n);
    std::printf("  %5d letters: %8.0f ns, %.2f ns per letter\n", n, ns, ns / n);
  }
  return 0;
}
