// Frames per second of the round's heaviest frame: a 1024 x 768 background stretched over the
// screen, N letters (one capital each from the 32-pixel TrueType font at scale 1.2, blend 3,
// various colours, alphas, angles and places) and a HUD line, presented at once. Drawn through
// the 2D state and the OpenGL render driver (glyphs on shared texture pages, and again with one
// texture per glyph), and, as the peer, through SDL2's own renderer on its OpenGL back end with
// the same glyph pixmaps as SDL textures. Also the limit: clearing and presenting alone, and the
// ceiling: the same scene as the fewest OpenGL calls can draw it, every glyph in one atlas, the
// background drawn solid and, being drawn texel for pixel, nearest; the letters and the HUD in
// one draw call.
//
// Run under an X display (Xvfb :N -screen 0 1024x768x24):
//   bench_letter_frame [--shots=DIR] [seconds] [N...]
// Each renderer runs twice, in two passes, and keeps its better rate. --shots writes one frame of
// each renderer at the last N as PNG files, to compare them.
// The peer calls SDL directly: it is the yardstick, not part of the system.
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/display/graphics.h"
#include "graphics/drawing/draw_graphics.h"
#include "graphics/drawing/gl_render_driver.h"
#include "graphics/graphics_module.h"
#include "graphics/images/glyph_font.h"
#include "graphics/images/image.h"
#include "graphics/pictures/png_decoder.h"
#include "system/sdl_system_driver.h"
#include "system/system_driver.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kScale = 1.2f;
const char* const kFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char16_t* const kHud = u"SCORE: 1234      TIME: 97      LETTERS: 1000";

using Clock = std::chrono::steady_clock;

// One flying or tumbling letter; the same list for every renderer.
struct TLetter {
  char16_t character;
  float x, y, angle, alpha;
  int red, green, blue;
};

std::vector<TLetter> MakeLetters(int count) {
  std::vector<TLetter> letters;
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int i = 0; i < count; ++i) {
    TLetter l;
    l.character = static_cast<char16_t>('A' + next(26));
    l.x = static_cast<float>(next(kWidth - 40));
    l.y = static_cast<float>(next(kHeight - 40));
    // A third of them tumble.
    l.angle = next(3) == 0 ? static_cast<float>(next(360)) : 0.0f;
    l.alpha = 0.3f + static_cast<float>(next(70)) / 100.0f;
    l.red = 128 + next(128), l.green = 128 + next(128), l.blue = 128 + next(128);
    letters.push_back(l);
  }
  return letters;
}

// A background that looks like one: a vertical gradient with some stripes, opaque.
TPixmapRef MakeBackground() {
  TPixmapRef p = NewPixmap(kWidth, kHeight, PF_RGBA8888, 4);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = p->PixelAddress(0, y);
    for (int x = 0; x < kWidth; ++x) {
      const int stripe = ((x + y) / 32) % 2 ? 12 : 0;
      row[4 * x + 0] = static_cast<uint8_t>(20 + stripe);
      row[4 * x + 1] = static_cast<uint8_t>(30 + y * 80 / kHeight + stripe);
      row[4 * x + 2] = static_cast<uint8_t>(60 + y * 120 / kHeight);
      row[4 * x + 3] = 255;
    }
  }
  return p;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs frame() for about `seconds` after a short warm-up; frames per second.
template <typename Frame>
double Measure(double seconds, Frame frame) {
  for (int i = 0; i < 10; ++i) frame();
  const auto start = Clock::now();
  int frames = 0;
  while (Seconds(start) < seconds) {
    frame();
    ++frames;
  }
  return frames / Seconds(start);
}

// ---- The system's path

struct TOwnPath {
  TImageRef background;
  TGlyphFontRef font;

  bool Open(bool pages) {
    GLRenderDriver()->SetTexturePages(pages);
    // The game's call, but without the refresh measurement.
    if (!OpenGraphics(kWidth, kHeight, 32, 0, 0)) return false;
    return true;
  }

  void Frame(const std::vector<TLetter>& letters, const std::string& shot = "") {
    PollSystem();
    ClearScreen();
    SetDrawTransform(0, 1, 1);
    SetDrawAlpha(1);
    SetDrawColor(255, 255, 255);
    SetBlendMode(BLEND_SOLID);
    DrawImageStretched(background, 0, 0, kWidth, kHeight, 0);
    UseFont(font);
    SetBlendMode(BLEND_ALPHA);
    for (const TLetter& l : letters) {
      SetDrawColor(l.red, l.green, l.blue);
      SetDrawAlpha(l.alpha);
      SetDrawTransform(l.angle, kScale, kScale);
      DrawTextAt(std::u16string(1, l.character), l.x, l.y);
    }
    SetDrawTransform(0, 1, 1);
    SetDrawAlpha(1);
    SetDrawColor(255, 255, 0);
    DrawTextAt(kHud, 10, 10);
    if (!shot.empty()) SavePixmapPng(CapturePixmap(0, 0, kWidth, kHeight), shot, 6);
    FlipScreen(0);
  }
};

// ---- The ceiling: one atlas, one draw call for the text

struct TCeiling {
  struct TCell {
    bool drawn = false;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int w = 0, h = 0, offsetX = 0, offsetY = 0;
    float advance = 0;
  };
  struct TVertex {
    float x, y, u, v;
    uint8_t rgba[4];
  };
  static constexpr int kAtlas = 1024, kCell = 64, kGutter = 8;
  GLuint atlas = 0, background = 0;
  std::vector<TCell> cells;  // by character code 0..127
  std::vector<TVertex> vertices;

  // On the context OpenGraphics made: the same glyph pixmaps and filters as the game's text
  // (linear, mipmapped).
  void Open(const TPixmapRef& backgroundPixels, const TGlyphFontRef& font) {
    TPixmapRef sheet = NewPixmap(kAtlas, kAtlas, PF_RGBA8888, 4);
    std::memset(sheet->pixels, 0, static_cast<size_t>(sheet->pitch) * kAtlas);
    cells.resize(128);
    const int perRow = kAtlas / kCell;
    for (int c = 32; c < 128; ++c) {
      const int32_t index = font->GlyphIndexOf(c);
      if (index < 0) continue;
      TImageGlyphRef g = font->GlyphAt(index);
      TCell& cell = cells[c];
      cell.advance = g->advance;
      cell.offsetX = g->offsetX;
      cell.offsetY = g->offsetY;
      if (!g->image) continue;
      TPixmapRef rgba = g->image->pixmaps[0]->ToFormat(PF_RGBA8888);
      const int x = (c % perRow) * kCell + kGutter, y = (c / perRow) * kCell + kGutter;
      sheet->PasteFrom(rgba, x, y);
      cell.drawn = true;
      cell.w = rgba->width;
      cell.h = rgba->height;
      cell.u0 = static_cast<float>(x) / kAtlas;
      cell.v0 = static_cast<float>(y) / kAtlas;
      cell.u1 = static_cast<float>(x + cell.w) / kAtlas;
      cell.v1 = static_cast<float>(y + cell.h) / kAtlas;
    }
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, 0x8191 /* GL_GENERATE_MIPMAP */, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlas, kAtlas, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sheet->pixels);

    TPixmapRef padded = NewPixmap(kWidth, 1024, PF_RGBA8888, 4);
    padded->PasteFrom(backgroundPixels, 0, 0);
    glGenTextures(1, &background);
    glBindTexture(GL_TEXTURE_2D, background);
    // Drawn texel for pixel, nearest gives the pixels linear filtering would, for less.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 padded->pixels);
  }

  void Close() {
    glDeleteTextures(1, &atlas);
    glDeleteTextures(1, &background);
  }

  // A string's quads as the game lays them out: offsets turned and cut to whole pixels, upright
  // glyphs on the pixel grid.
  void Text(const std::u16string& text, float x, float y, float scale, float angle,
            const uint8_t rgba[4]) {
    const double radians = angle * M_PI / 180.0;
    const float c = static_cast<float>(std::cos(radians)) * scale,
                s = static_cast<float>(std::sin(radians)) * scale;
    for (char16_t ch : text) {
      if (ch >= 128) continue;
      const TCell& g = cells[ch];
      if (g.drawn) {
        const float dx = std::trunc(g.offsetX * c - g.offsetY * s);
        const float dy = std::trunc(g.offsetX * s + g.offsetY * c);
        float tx = x + dx, ty = y + dy, w = static_cast<float>(g.w), h = static_cast<float>(g.h);
        if (s == 0) {
          tx = std::floor(tx + 0.5f);
          ty = std::floor(ty + 0.5f);
          w = std::floor(w * c + 0.5f) / c;
          h = std::floor(h * c + 0.5f) / c;
        }
        const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
        const float us[4] = {g.u0, g.u1, g.u1, g.u0}, vs[4] = {g.v0, g.v0, g.v1, g.v1};
        for (int i = 0; i < 4; ++i) {
          TVertex v{xs[i] * c - ys[i] * s + tx, xs[i] * s + ys[i] * c + ty, us[i], vs[i], {}};
          std::memcpy(v.rgba, rgba, 4);
          vertices.push_back(v);
        }
      }
      x += g.advance * c;
      y += g.advance * s;
    }
  }

  void Frame(const std::vector<TLetter>& letters, const std::string& shot = "") {
    PollSystem();
    ClearScreen();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, background);
    const float vMax = static_cast<float>(kHeight) / 1024;
    const TVertex quad[4] = {{0, 0, 0, 0, {255, 255, 255, 255}},
                             {kWidth, 0, 1, 0, {255, 255, 255, 255}},
                             {kWidth, kHeight, 1, vMax, {255, 255, 255, 255}},
                             {0, kHeight, 0, vMax, {255, 255, 255, 255}}};
    glVertexPointer(2, GL_FLOAT, sizeof(TVertex), &quad[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TVertex), &quad[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TVertex), quad[0].rgba);
    glDrawArrays(GL_QUADS, 0, 4);

    vertices.clear();
    for (const TLetter& l : letters) {
      const uint8_t rgba[4] = {static_cast<uint8_t>(l.red), static_cast<uint8_t>(l.green),
                               static_cast<uint8_t>(l.blue), static_cast<uint8_t>(l.alpha * 255)};
      Text(std::u16string(1, l.character), l.x, l.y, kScale, l.angle, rgba);
    }
    const uint8_t yellow[4] = {255, 255, 0, 255};
    Text(kHud, 10, 10, 1, 0, yellow);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glVertexPointer(2, GL_FLOAT, sizeof(TVertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TVertex), &vertices[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TVertex), vertices[0].rgba);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size()));
    if (!shot.empty()) SavePixmapPng(CapturePixmap(0, 0, kWidth, kHeight), shot, 6);
    FlipScreen(0);
  }
};

// ---- The peer: SDL_Renderer on OpenGL

struct TPeer {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* background = nullptr;
  struct TGlyph {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0, offsetX = 0, offsetY = 0;
    float advance = 0;
  };
  std::vector<TGlyph> glyphs;  // by character code 0..127

  static SDL_Texture* Upload(SDL_Renderer* r, const TPixmapRef& rgba) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                       rgba->width, rgba->height);
    if (t) SDL_UpdateTexture(t, nullptr, rgba->pixels, rgba->pitch);
    return t;
  }

  bool Open(const TPixmapRef& backgroundPixels, const TGlyphFontRef& font) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // The same filtering as the system's: linear (the background and the smooth font are
    // filtered).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window = SDL_CreateWindow("peer", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return false;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    std::printf("peer renderer: %s\n", info.name);
    background = Upload(renderer, backgroundPixels);
    SDL_SetTextureBlendMode(background, SDL_BLENDMODE_NONE);
    glyphs.resize(128);
    for (int c = 32; c < 128; ++c) {
      const int32_t index = font->GlyphIndexOf(c);
      if (index < 0) continue;
      TImageGlyphRef g = font->GlyphAt(index);
      TGlyph& out = glyphs[c];
      out.advance = g->advance;
      out.offsetX = g->offsetX;
      out.offsetY = g->offsetY;
      if (!g->image) continue;
      // The glyph's own A8 pixmap, as white with its coverage as alpha.
      TPixmapRef rgba = g->image->pixmaps[0]->ToFormat(PF_RGBA8888);
      out.texture = Upload(renderer, rgba);
      out.w = rgba->width;
      out.h = rgba->height;
      SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    }
    return true;
  }

  void Close() {
    for (TGlyph& g : glyphs) {
      if (g.texture) SDL_DestroyTexture(g.texture);
    }
    glyphs.clear();
    if (background) SDL_DestroyTexture(background);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  // A string from pen position (x, y), scaled and turned about the pen as the system does.
  void Text(const std::u16string& text, float x, float y, float scale, float angle) {
    const double radians = angle * M_PI / 180.0;
    const float c = static_cast<float>(std::cos(radians)),
                s = static_cast<float>(std::sin(radians));
    for (char16_t ch : text) {
      if (ch >= 128) continue;
      const TGlyph& g = glyphs[ch];
      if (g.texture) {
        // Offsets turn and scale with the text, cut to whole pixels.
        const float ox = g.offsetX * scale, oy = g.offsetY * scale;
        const float dx = std::trunc(ox * c - oy * s), dy = std::trunc(ox * s + oy * c);
        // SDL turns about a point of the destination rectangle: put the rectangle where the
        // unturned glyph would be and turn it about its own top-left corner.
        SDL_FRect dst{x + dx, y + dy, g.w * scale, g.h * scale};
        SDL_FPoint centre{0, 0};
        SDL_RenderCopyExF(renderer, g.texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
      }
      x += g.advance * scale * c;
      y += g.advance * scale * s;
    }
  }

  void Frame(const std::vector<TLetter>& letters, const std::string& shot = "") {
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, background, nullptr, nullptr);
    for (const TLetter& l : letters) {
      SDL_Texture* t = glyphs[l.character].texture;
      SDL_SetTextureColorMod(t, static_cast<uint8_t>(l.red), static_cast<uint8_t>(l.green),
                             static_cast<uint8_t>(l.blue));
      SDL_SetTextureAlphaMod(t, static_cast<uint8_t>(l.alpha * 255));
      Text(std::u16string(1, l.character), l.x, l.y, kScale, l.angle);
    }
    for (char16_t ch : std::u16string(kHud)) {
      if (ch < 128 && glyphs[ch].texture) {
        SDL_SetTextureColorMod(glyphs[ch].texture, 255, 255, 0);
        SDL_SetTextureAlphaMod(glyphs[ch].texture, 255);
      }
    }
    Text(kHud, 10, 10, 1, 0);
    if (!shot.empty()) {
      TPixmapRef p = NewPixmap(kWidth, kHeight, PF_RGBA8888, 4);
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, p->pixels, p->pitch);
      SavePixmapPng(p, shot, 6);
    }
    SDL_RenderPresent(renderer);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  int first = 1;
  if (argc > 1 && std::string(argv[1]).rfind("--shots=", 0) == 0) {
    shots = std::string(argv[1]).substr(8);
    first = 2;
  }
  const double seconds = argc > first ? std::atof(argv[first]) : 3.0;
  std::vector<int> counts;
  for (int i = first + 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {250, 1000};

  InitGraphics();
  SetSystemDriver(std::make_shared<TNativeSystemDriver>());
  const TPixmapRef backgroundPixels = MakeBackground();

  TOwnPath own;
  // The game's background flags (masked and filtered) and its font (32 pixels, smooth).
  own.background =
      TImage::FromSource(backgroundPixels, ImageFlagMasked | ImageFlagFiltered, 0, 0, 0);
  own.font = LoadFontFile(kFont, 32, FontStyleSmooth);
  if (!own.font) {
    std::fprintf(stderr, "no font at %s\n", kFont);
    return 1;
  }

  struct TRow {
    int n;
    double pages, ownTextures, peer, ceiling;
  };
  std::vector<TRow> rows;
  for (int n : counts) rows.push_back({n, 0, 0, 0, 0});

  // Every renderer runs in each of two passes and keeps its best rate: a pass the machine
  // disturbed then weighs on no column more than on another.
  double limit = 0, peerLimit = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (bool pages : {true, false}) {
      if (!own.Open(pages)) {
        std::fprintf(stderr, "cannot open graphics (is DISPLAY set?)\n");
        return 1;
      }
      if (pages) {
        limit = std::max(limit, Measure(seconds, [] {
                           ClearScreen();
                           FlipScreen(0);
                         }));
      }
      for (TRow& row : rows) {
        const std::vector<TLetter> letters = MakeLetters(row.n);
        const double fps = Measure(seconds, [&] { own.Frame(letters); });
        double& best = pages ? row.pages : row.ownTextures;
        best = std::max(best, fps);
        if (pass == 0 && !shots.empty() && &row == &rows.back()) {
          own.Frame(letters, shots + (pages ? "/own_pages.png" : "/own_textures.png"));
        }
      }
      CloseAppGraphics();
    }
    GLRenderDriver()->SetTexturePages(true);

    // The ceiling draws on the context the system's path opens, around the driver: nothing else
    // draws through the driver until it is closed again.
    if (!own.Open(true)) return 1;
    TCeiling ceiling;
    ceiling.Open(backgroundPixels, own.font);
    for (TRow& row : rows) {
      const std::vector<TLetter> letters = MakeLetters(row.n);
      row.ceiling = std::max(row.ceiling, Measure(seconds, [&] { ceiling.Frame(letters); }));
      if (pass == 0 && !shots.empty() && &row == &rows.back())
        ceiling.Frame(letters, shots + "/ceiling.png");
    }
    ceiling.Close();
    CloseAppGraphics();

    TPeer peer;
    if (!peer.Open(backgroundPixels, own.font)) {
      std::fprintf(stderr, "peer: %s\n", SDL_GetError());
      return 1;
    }
    peerLimit = std::max(peerLimit, Measure(seconds, [&] {
                           SDL_RenderClear(peer.renderer);
                           SDL_RenderPresent(peer.renderer);
                         }));
    for (TRow& row : rows) {
      const std::vector<TLetter> letters = MakeLetters(row.n);
      row.peer = std::max(row.peer, Measure(seconds, [&] { peer.Frame(letters); }));
      if (pass == 0 && !shots.empty() && &row == &rows.back())
        peer.Frame(letters, shots + "/peer.png");
    }
    peer.Close();
  }

  std::printf("clear + present alone: %.0f fps (peer %.0f fps)\n", limit, peerLimit);
  std::printf("%6s %10s %16s %13s %12s %13s %16s\n", "N", "pages fps", "own-texture fps",
              "SDL peer fps", "ceiling fps", "pages / peer", "pages / ceiling");
  for (const TRow& row : rows) {
    std::printf("%6d %10.1f %16.1f %13.1f %12.1f %13.2f %16.2f\n", row.n, row.pages,
                row.ownTextures, row.peer, row.ceiling, row.peer > 0 ? row.pages / row.peer : 0.0,
                row.ceiling > 0 ? row.pages / row.ceiling : 0.0);
  }
  return 0;
}
