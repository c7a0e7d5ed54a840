// A FreeType library instance whose memory is counted and held to a budget.
#pragma once

#include <cstdint>
#include <memory>

struct FT_LibraryRec_;
struct FT_MemoryRec_;

// FreeType sizes much of what it allocates by the font's own numbers (a composite glyph's
// component count, a strike's declared picture size), and a few hundred bytes of font can ask
// for gigabytes before anything can be measured. Every allocation of this instance is counted,
// and one that would take what it holds past the budget is refused: FreeType then fails the
// face or the glyph it was working on with an out-of-memory error, and frees what it had.
class TFreeTypeLibrary {
 public:
  // What one face of the fonts people use holds at most, with room to spare: see the font
  // memory benchmark.
  static constexpr int64_t kDefaultBudget = int64_t{16} << 20;

  // A library with FreeType's default modules and properties; null when FreeType cannot start
  // within the budget.
  static std::unique_ptr<TFreeTypeLibrary> Open(int64_t budget = kDefaultBudget);
  // Done with the library. Every face opened with it must be done first.
  ~TFreeTypeLibrary();
  TFreeTypeLibrary(const TFreeTypeLibrary&) = delete;
  TFreeTypeLibrary& operator=(const TFreeTypeLibrary&) = delete;

  FT_LibraryRec_* Handle() const { return library_; }
  // Bytes FreeType holds now, the most it has held, and how many allocations were refused.
  int64_t Held() const { return held_; }
  int64_t Peak() const { return peak_; }
  int64_t Refused() const { return refused_; }

 private:
  explicit TFreeTypeLibrary(int64_t budget);
  static void* Allocate(FT_MemoryRec_* memory, long size);
  static void Free(FT_MemoryRec_* memory, void* block);
  static void* Reallocate(FT_MemoryRec_* memory, long current, long wanted, void* block);
  // Whether `more` bytes fit in what is left, counting them when they do.
  bool Take(int64_t more);

  std::unique_ptr<FT_MemoryRec_> memory_;
  FT_LibraryRec_* library_ = nullptr;
  int64_t budget_;
  int64_t held_ = 0;
  int64_t peak_ = 0;
  int64_t refused_ = 0;
};
