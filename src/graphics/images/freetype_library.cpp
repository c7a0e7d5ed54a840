// FreeType library instances over a counting allocator.
#include "graphics/images/freetype_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <cstddef>
#include <cstdlib>

namespace {

// Each block starts with its size, in a header as large as malloc's alignment so that the
// block FreeType gets is aligned as malloc's would be.
constexpr size_t kHeader = alignof(std::max_align_t);

size_t& BlockSize(void* header) {
  return *static_cast<size_t*>(header);
}

void* HeaderOf(void* block) {
  return static_cast<char*>(block) - kHeader;
}

void* BlockOf(void* header) {
  return static_cast<char*>(header) + kHeader;
}

}  // namespace

TFreeTypeLibrary::TFreeTypeLibrary(int64_t budget)
    : memory_(std::make_unique<FT_MemoryRec_>()), budget_(budget) {
  memory_->user = this;
  memory_->alloc = Allocate;
  memory_->free = Free;
  memory_->realloc = Reallocate;
}

std::unique_ptr<TFreeTypeLibrary> TFreeTypeLibrary::Open(int64_t budget) {
  std::unique_ptr<TFreeTypeLibrary> library(new TFreeTypeLibrary(budget));
  if (FT_New_Library(library->memory_.get(), &library->library_)) {
    library->library_ = nullptr;
    return nullptr;
  }
  // What FT_Init_FreeType does beyond making the instance: every driver and renderer built into
  // FreeType, and the properties a user may set for them in FREETYPE_PROPERTIES.
  FT_Add_Default_Modules(library->library_);
  FT_Set_Default_Properties(library->library_);
  return library;
}

TFreeTypeLibrary::~TFreeTypeLibrary() {
  if (library_) FT_Done_Library(library_);
}

bool TFreeTypeLibrary::Take(int64_t more) {
  if (more > budget_ - held_) {
    ++refused_;
    return false;
  }
  held_ += more;
  if (held_ > peak_) peak_ = held_;
  return true;
}

void* TFreeTypeLibrary::Allocate(FT_Memory memory, long size) {
  auto* self = static_cast<TFreeTypeLibrary*>(memory->user);
  if (size <= 0 || !self->Take(size)) return nullptr;
  void* header = std::malloc(kHeader + static_cast<size_t>(size));
  if (!header) {
    self->held_ -= size;
    return nullptr;
  }
  BlockSize(header) = static_cast<size_t>(size);
  return BlockOf(header);
}

void TFreeTypeLibrary::Free(FT_Memory memory, void* block) {
  if (!block) return;
  auto* self = static_cast<TFreeTypeLibrary*>(memory->user);
  void* header = HeaderOf(block);
  self->held_ -= static_cast<int64_t>(BlockSize(header));
  std::free(header);
}

// FreeType passes the block's current size, but the header's own record is what was counted.
void* TFreeTypeLibrary::Reallocate(FT_Memory memory, long /*current*/, long wanted, void* block) {
  if (!block) return Allocate(memory, wanted);
  auto* self = static_cast<TFreeTypeLibrary*>(memory->user);
  void* header = HeaderOf(block);
  const int64_t had = static_cast<int64_t>(BlockSize(header));
  if (wanted <= 0 || !self->Take(wanted - had)) return nullptr;
  void* moved = std::realloc(header, kHeader + static_cast<size_t>(wanted));
  if (!moved) {
    // The old block stays FreeType's, at its old size.
    self->held_ -= wanted - had;
    return nullptr;
  }
  BlockSize(moved) = static_cast<size_t>(wanted);
  return BlockOf(moved);
}
