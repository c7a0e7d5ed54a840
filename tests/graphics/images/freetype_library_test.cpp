// The FreeType library over a counting allocator: what it counts, and faces and glyphs that
// FreeType cannot finish within the budget.
#include "graphics/images/freetype_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics_module.h"
#include "graphics/images/font_fixtures.h"
#include "graphics/images/truetype_face.h"
#include "runtime/stream.h"

namespace {

const char* const kSans = fixtures::kSansPath;

// Every block FreeType took for a face and its glyphs comes back when the face is done, through
// allocations, growths and shrinks of every size a real font makes it do.
TEST(FreeTypeLibraryTest, CountsEveryByteBackWhenTheFaceIsDone) {
  InitGraphics();
  std::vector<uint8_t> sans = LoadBytes(kSans);
  ASSERT_FALSE(sans.empty()) << "fonts-liberation2 is needed";
  auto library = TFreeTypeLibrary::Open();
  ASSERT_NE(library, nullptr);
  const int64_t bare = library->Held();
  EXPECT_GT(bare, 0);

  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library->Handle(), sans.data(), FT_Long(sans.size()), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
  for (FT_UInt g = 1; g < FT_UInt(face->num_glyphs); g += 7) FT_Load_Glyph(face, g, FT_LOAD_RENDER);
  EXPECT_GT(library->Peak(), bare);
  EXPECT_EQ(library->Refused(), 0);
  FT_Done_Face(face);
  EXPECT_EQ(library->Held(), bare);
}

// Budgets from too small to open the face up to the default: a face either does not open or
// opens and gives each glyph as the default budget gives it, or empty; FreeType never holds
// more than the budget, and nothing crashes or leaks on the way (the sanitizer suites run this).
TEST(FreeTypeLibraryTest, AFaceWithinEveryBudgetOpensRightOrNotAtAll) {
  InitGraphics();
  auto reference = TTrueTypeFace::Open(kSans, 32, 0);
  ASSERT_NE(reference, nullptr) << "fonts-liberation2 is needed";
  const std::u16string text = u"LETTER FIGHT 0123456789 @&";
  int32_t opened = 0, refused = 0;
  for (int64_t budget : {int64_t{1} << 10, int64_t{8} << 10, int64_t{24} << 10,
                         int64_t{40} << 10, int64_t{64} << 10, int64_t{96} << 10,
                         int64_t{256} << 10, TFreeTypeLibrary::kDefaultBudget}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    auto face = TTrueTypeFace::Open(kSans, 32, 0, budget);
    if (!face) continue;
    ++opened;
    for (char16_t c : text) {
      const int32_t index = face->GlyphIndexOf(c);
      ASSERT_EQ(index, reference->GlyphIndexOf(c));
      TFaceGlyphRef got = face->GlyphAt(index);
      TFaceGlyphRef want = reference->GlyphAt(index);
      ASSERT_NE(got, nullptr);
      TPixmapRef pixmap = got->GlyphPixmap();
      if (!pixmap && got->Advance() == 0) continue;  // refused on the way
      EXPECT_EQ(got->Advance(), want->Advance()) << char(c);
      TPixmapRef expected = want->GlyphPixmap();
      ASSERT_EQ(pixmap == nullptr, expected == nullptr) << char(c);
      if (!pixmap) continue;
      ASSERT_EQ(pixmap->width, expected->width);
      ASSERT_EQ(pixmap->height, expected->height);
      for (int32_t y = 0; y < pixmap->height; ++y) {
        ASSERT_EQ(std::memcmp(pixmap->PixelAddress(0, y), expected->PixelAddress(0, y),
                              size_t(pixmap->width)),
                  0)
            << char(c) << " row " << y;
      }
    }
    EXPECT_LE(face->freetype->Peak(), budget);
    refused += face->freetype->Refused() > 0;
  }
  // The table has to reach both sides: faces that open, and budgets that refuse something.
  EXPECT_GT(opened, 1);
  EXPECT_GT(refused, 0);
}

// The composite bomb loaded straight through FreeType, as the face would load a kind of glyph
// nothing counts before: FreeType's walk through 16^6 components is cut off at the budget, the
// load fails, nothing past the budget was held, and all of it comes back.
TEST(FreeTypeLibraryTest, ABombGlyphStopsAtTheBudget) {
  InitGraphics();
  std::vector<uint8_t> bomb = LoadBytes(fixtures::CompositeBombPath());
  ASSERT_FALSE(bomb.empty());
  const int64_t budget = int64_t{2} << 20;
  auto library = TFreeTypeLibrary::Open(budget);
  ASSERT_NE(library, nullptr);
  const int64_t bare = library->Held();
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library->Handle(), bomb.data(), FT_Long(bomb.size()), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
  const FT_UInt g = FT_Get_Char_Index(face, 'A');
  ASSERT_NE(g, 0u);
  EXPECT_NE(FT_Load_Glyph(face, g, FT_LOAD_RENDER), 0);
  EXPECT_GT(library->Refused(), 0);
  EXPECT_LE(library->Peak(), budget);
  FT_Done_Face(face);
  EXPECT_EQ(library->Held(), bare);
}

}  // namespace
