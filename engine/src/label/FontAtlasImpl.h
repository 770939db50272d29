// What labels need from an atlas: the open font, glyph metrics (no rendering)
// and glyph bitmaps (rendered once, kept as 8-bit coverage in atlas pages).
#pragma once

#include "engine/Label.h"

#include <SDL_ttf.h>
// musl (emscripten's C library) defines PAGE_SIZE, the name of the atlas's constant.
#undef PAGE_SIZE

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct FontAtlas::Impl {
    static constexpr int PAGE_SIZE = 1024;
    // Gap between cells so a glyph drawn straight from a page does not pick up its neighbour.
    static constexpr int PADDING = 1;
    static constexpr int NO_BITMAP = -1, EMPTY = -2;

    struct Glyph {
        int advance = 0, minx = 0, maxx = 0;
        // Bitmap cell: NO_BITMAP until rendered, EMPTY for a glyph without ink.
        int page = NO_BITMAP;
        int x = 0, y = 0, w = 0, h = 0;
        // Left edge of the cell relative to the pen position.
        int offsetX = 0;
    };
    struct Page {
        // PAGE_SIZE wide, as many rows as the glyphs so far take (grown in steps).
        std::vector<uint8_t> alpha;
        int rows = 0;
        Texture2D* texture = nullptr;
        unsigned version = 1, synced = 0;
    };

    // One open face per file and face index, shared by every size: each size is
    // set on it before use (a face of this collection keeps about 2 MB of tables).
    struct SharedFace;
    SharedFace* shared = nullptr;
    std::string sharedKey;    // its key among the open faces
    TTF_Font* font = nullptr; // the shared face's font; null until open
    int size = 0;
    bool failed = false;
    int height = 0, ascent = 0, lineSkip = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<Page> pages;
    int penX = 0, penY = 0, rowHeight = 0;

    ~Impl();
    bool open(FontAtlas& atlas);
    // Metrics only: loads the outline, renders nothing.
    const Glyph& metrics(char32_t ch);
    // Renders the glyph into a page on first use.
    const Glyph& bitmap(FontAtlas& atlas, char32_t ch);
    int kerning(char32_t prev, char32_t ch);
    // Sets this atlas's size on the shared face if another size was set last.
    void select();
    int measure(const std::u32string& line);
    void clear();
};

} // namespace engine
