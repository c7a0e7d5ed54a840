// What FreeType holds for one face: each font opened at 32 pixels and every glyph of it loaded,
// with the most its library held at once and the time taken. The fonts are the ones found on
// the machine among the families people use (Liberation, DejaVu, Noto, Noto CJK, URW), or the
// files named on the command line.
//   bench_font_memory [--budget MB] [font files...]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <glob.h>

#include "graphics/images/truetype_face.h"
#include "runtime/module_init.h"

namespace {

std::vector<std::string> Found(const char* pattern) {
  std::vector<std::string> paths;
  glob_t found{};
  if (glob(pattern, 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return paths;
}

std::vector<std::string> UsualFonts() {
  const char* patterns[] = {
      "/usr/share/fonts/truetype/liberation2/*.ttf", "/usr/share/fonts/truetype/dejavu/*.ttf",
      "/usr/share/fonts/truetype/noto/*.ttf",        "/usr/share/fonts/opentype/noto/*.tt[cf]",
      "/usr/share/fonts/opentype/urw-base35/*.otf",  "/usr/share/fonts/X11/Type1/*.pfb",
  };
  std::vector<std::string> all;
  for (const char* p : patterns) {
    for (std::string& f : Found(p)) all.push_back(std::move(f));
  }
  return all;
}

double Mb(int64_t bytes) {
  return static_cast<double>(bytes) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  InitRuntime();
  int64_t budget = TFreeTypeLibrary::kDefaultBudget;
  std::vector<std::string> fonts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc) {
      budget = std::atoll(argv[++i]) << 20;
    } else {
      fonts.emplace_back(argv[i]);
    }
  }
  if (fonts.empty()) fonts = UsualFonts();

  std::printf("budget %.0f MB; each font at 32 px, every glyph loaded\n", Mb(budget));
  std::printf("%-44s %8s %9s %9s %9s %8s %9s\n", "font", "glyphs", "open MB", "peak MB",
              "refused", "empty", "ms");
  double worst = 0;
  std::string worstFont;
  for (const std::string& path : fonts) {
    const auto start = std::chrono::steady_clock::now();
    TTrueTypeFaceRef face = TTrueTypeFace::Open(path, 32, 0, budget);
    if (!face) {
      std::printf("%-44s did not open\n", path.substr(path.rfind('/') + 1).c_str());
      continue;
    }
    const int64_t opened = face->freetype->Peak();
    int32_t empty = 0;
    for (int32_t g = 0; g < face->GlyphCount(); ++g) {
      TFaceGlyphRef glyph = face->GlyphAt(g);
      // Dropped at once: the pixmaps are the face cache's, not FreeType's, and a CJK font's
      // would fill memory with nothing to learn from.
      face->glyphs[g] = nullptr;
      if (!glyph->GlyphPixmap() && glyph->Advance() == 0) ++empty;
    }
    const double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    const int64_t peak = face->freetype->Peak();
    std::printf("%-44s %8d %9.2f %9.2f %9lld %8d %9.0f\n",
                path.substr(path.rfind('/') + 1).c_str(), face->GlyphCount(), Mb(opened),
                Mb(peak), static_cast<long long>(face->freetype->Refused()), empty, ms);
    if (Mb(peak) > worst) {
      worst = Mb(peak);
      worstFont = path;
    }
  }
  std::printf("most held by one face: %.2f MB (%s)\n", worst, worstFont.c_str());
  return 0;
}
