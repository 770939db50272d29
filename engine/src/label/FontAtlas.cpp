/*
 * Renders font glyphs on demand into pages of 8-bit coverage and supplies the metrics, kerning and
 * textures that go with them. The cache keeps one atlas per path, face and rounded size, while
 * atlases of one file and face share a single open TTF_Font. Size is a state of that shared font,
 * so select() has to run before the font is measured or rendered. Fonts open lazily through
 * isUsable(), and a purge returns an atlas to its unopened state without destroying it.
 */
#include "label/FontAtlasImpl.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "label/Utf8.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

namespace engine {

namespace {

const char* const TAG = "Label";
const char* const SYSTEM_CJK_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc";
const char* const SYSTEM_CJK_FAMILY = "Noto Sans CJK SC";

// Counts render attempts over all atlases, failed ones included.
unsigned g_rasterised = 0;

// Never destroyed: atlases may outlive static destruction order (labels in leaked scenes).
std::map<std::string, FontAtlas*>& atlases() {
    static auto* m = new std::map<std::string, FontAtlas*>();
    return *m;
}

bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() == 0) return true;
    logTagged(TAG, "TTF_Init failed: %s", TTF_GetError());
    return false;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The face of the system collection whose family is Simplified Chinese; -1 when there is none.
int systemCjkFace() {
    // -2 means not looked up yet. The search runs once per process, and a failed one is remembered
    // as -1 too.
    static int face = -2;
    if (face != -2) return face;
    face = -1;
    if (!fileExists(SYSTEM_CJK_FONT) || !ensureTtf()) return face;
    TTF_Font* f = TTF_OpenFontIndex(SYSTEM_CJK_FONT, 12, 0);
    if (!f) return face;
    // Face 0 is opened just to learn how many faces the collection holds.
    long faces = TTF_FontFaces(f);
    TTF_CloseFont(f);
    for (long i = 0; i < faces && face < 0; ++i) {
        TTF_Font* g = TTF_OpenFontIndex(SYSTEM_CJK_FONT, 12, i);
        if (!g) continue;
        const char* family = TTF_FontFaceFamilyName(g);
        if (family && std::strcmp(family, SYSTEM_CJK_FAMILY) == 0) face = int(i);
        TTF_CloseFont(g);
    }
    return face;
}

} // namespace

// Lives in a std::map, whose nodes do not move, so Impl::shared stays valid while other faces are
// added. users counts the Impls holding it; the last one closes the font.
struct FontAtlas::Impl::SharedFace {
    TTF_Font* font = nullptr;
    int size = 0; // the size set on it last
    int users = 0;
};

namespace {

std::map<std::string, FontAtlas::Impl::SharedFace>& sharedFaces() {
    static auto* m = new std::map<std::string, FontAtlas::Impl::SharedFace>();
    return *m;
}

// The size is left out, unlike in the atlas key: sizes 12 and 24 of "a.ttf" both use "a.ttf#0".
std::string faceKey(const std::string& path, int face) {
    return path + "#" + std::to_string(face);
}

// Rows a page grows by: a page holds what its glyphs need, not a whole square.
constexpr int PAGE_ROWS_STEP = 64;

} // namespace

// ---- Impl -------------------------------------------------------------------

FontAtlas::Impl::~Impl() {
    clear();
}

void FontAtlas::Impl::clear() {
    for (auto& p : pages)
        if (p.texture) p.texture->release();
    pages.clear();
    glyphs.clear();
    penX = penY = rowHeight = 0;
    // Must run before sharedKey is cleared, since the key finds the entry to erase. The entry is
    // gone afterwards, hence the null pointers below.
    if (shared && --shared->users == 0) {
        TTF_CloseFont(shared->font);
        sharedFaces().erase(sharedKey);
    }
    shared = nullptr;
    sharedKey.clear();
    font = nullptr;
    // Lets a font that failed to open be tried again after a purge.
    failed = false;
}

bool FontAtlas::Impl::open(FontAtlas& atlas) {
    if (font) return true;
    if (failed) return false;
    // Set in advance so that every early return leaves it set: a bad font is tried and logged
    // once, not for each label. Success resets it below.
    failed = true;
    if (!ensureTtf()) return false;
    auto& faces = sharedFaces();
    const std::string key = faceKey(atlas._path, atlas._face);
    auto it = faces.find(key);
    if (it == faces.end()) {
        // Read through the file, not mapped: FreeType's reads of scattered glyphs
        // would keep whole stretches of a mapped font resident.
        SDL_RWops* rw = SDL_RWFromFile(atlas._path.c_str(), "rb");
        // The argument 1 hands rw over to SDL_ttf, which closes it on failure as well, so it is
        // not closed here.
        TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, atlas._size, atlas._face) : nullptr;
        if (!f) {
            logTagged(TAG, "cannot open font %s (face %d, size %d): %s", atlas._path.c_str(), atlas._face,
                      atlas._size, rw ? TTF_GetError() : SDL_GetError());
            return false;
        }
        it = faces.emplace(key, SharedFace{f, atlas._size, 0}).first;
    }
    shared = &it->second;
    sharedKey = key;
    ++shared->users;
    font = shared->font;
    size = atlas._size;
    // A face that was already open may still carry another atlas's size; the heights read below
    // would then belong to that size.
    select();
    failed = false;
    height = TTF_FontHeight(font);
    ascent = TTF_FontAscent(font);
    lineSkip = TTF_FontLineSkip(font);
    return true;
}

void FontAtlas::Impl::select() {
    // If setting the size fails, shared->size keeps its old value, so the next call tries again.
    if (!shared || shared->size == size) return;
    if (TTF_SetFontSize(shared->font, size) == 0)
        shared->size = size;
    else
        logTagged(TAG, "cannot set font size %d: %s", size, TTF_GetError());
}

// A failed query is cached as an all-zero glyph: it takes no width, and bitmap() treats it as
// blank. The returned reference survives later insertions, because unordered_map does not move its
// elements, but not clear().
const FontAtlas::Impl::Glyph& FontAtlas::Impl::metrics(char32_t ch) {
    auto it = glyphs.find(ch);
    if (it != glyphs.end()) return it->second;
    select();
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (font && TTF_GlyphMetrics32(font, Uint32(ch), &minx, &maxx, &miny, &maxy, &advance) == 0) {
        g.advance = advance;
        g.minx = minx;
        g.maxx = maxx;
    }
    return glyphs.emplace(ch, g).first->second;
}

int FontAtlas::Impl::kerning(char32_t prev, char32_t ch) {
    // A prev of 0 marks the start of a line, where there is no pair to kern.
    if (!font || !prev) return 0;
    select();
    return TTF_GetFontKerningSizeGlyphs32(font, Uint32(prev), Uint32(ch));
}

// Measures the line as one string, so the result is SDL_ttf's own width rather than a sum of
// advances. Errors give 0.
int FontAtlas::Impl::measure(const std::u32string& line) {
    if (!font || line.empty()) return 0;
    std::string utf8;
    for (char32_t c : line)
        detail::appendUtf8(utf8, c);
    int w = 0, h = 0;
    select();
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

const FontAtlas::Impl::Glyph& FontAtlas::Impl::bitmap(FontAtlas& atlas, char32_t ch) {
    // The cached entry is filled in place, so later metrics() calls return the same glyph with its
    // cell.
    Glyph& g = const_cast<Glyph&>(metrics(ch));
    if (g.page != NO_BITMAP || !font) return g;
    // Blank glyphs (spaces) only move the pen.
    if (g.maxx <= g.minx) {
        g.page = EMPTY;
        return g;
    }

    select();
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, Uint32(ch), SDL_Color{255, 255, 255, 255});
    ++atlas._rendered;
    ++g_rasterised;
    if (!s) {
        // Not retried for every label.
        g.page = EMPTY;
        return g;
    }
    SDL_Surface* conv = s;
    // In this format, alpha is the top byte of each 32-bit pixel, which the copy loop relies on.
    // If the conversion fails, the cell gets zero size and compose() skips it.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888)
        conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    int w = std::min(conv ? conv->w : 0, PAGE_SIZE), h = std::min(conv ? conv->h : 0, PAGE_SIZE);

    // Glyphs fill a page in rows from left to right. At penX 1000 a glyph 30 wide would end at
    // 1030, past 1024, so a new row starts below the tallest glyph of the current one.
    if (pages.empty() || penX + w > PAGE_SIZE) {
        penX = 0;
        penY += rowHeight + PADDING;
        rowHeight = 0;
    }
    // Only the last page is ever filled; space left on earlier pages stays unused.
    if (pages.empty() || penY + h > PAGE_SIZE) {
        pages.emplace_back();
        penX = penY = rowHeight = 0;
    }
    Page& page = pages.back();
    if (penY + h > page.rows) {
        // Rounds up to a multiple of 64: penY 60 and h 20 need 80 rows and get 128.
        int rows = std::min(PAGE_SIZE, (penY + h + PAGE_ROWS_STEP - 1) / PAGE_ROWS_STEP * PAGE_ROWS_STEP);
        // Grown into a buffer of the new size (a vector's own growth would double it).
        std::vector<uint8_t> grown(size_t(PAGE_SIZE) * size_t(rows), 0);
        // The width is fixed, so old pixels keep their offsets and the cells already handed out
        // stay correct.
        std::copy(page.alpha.begin(), page.alpha.end(), grown.begin());
        page.alpha.swap(grown);
        page.rows = rows;
    }
    g.page = int(pages.size() - 1);
    g.x = penX;
    g.y = penY;
    g.w = w;
    g.h = h;
    // The surface starts at the ink's left edge when the glyph reaches left of its pen.
    g.offsetX = std::min(0, g.minx);
    if (conv) {
        SDL_LockSurface(conv);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) +
                                                                size_t(y) * size_t(conv->pitch));
            uint8_t* dst = &page.alpha[size_t(penY + y) * PAGE_SIZE + size_t(penX)];
            for (int x = 0; x < w; ++x)
                dst[x] = uint8_t(row[x] >> 24);
        }
        SDL_UnlockSurface(conv);
        if (conv != s) SDL_FreeSurface(conv);
    }
    SDL_FreeSurface(s);
    // Tells getPageTexture() that its texture is out of date.
    ++page.version;
    penX += w + PADDING;
    rowHeight = std::max(rowHeight, h);
    return g;
}

// ---- FontAtlas --------------------------------------------------------------

FontAtlas::FontAtlas(const std::string& path, int face, int size)
    : _path(path), _face(face), _size(size), _impl(std::make_unique<Impl>()) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
FontAtlas::~FontAtlas() = default;

bool FontAtlas::isUsable() {
    return _impl->open(*this);
}

float FontAtlas::getFontLineSkip() {
    return isUsable() ? float(_impl->lineSkip) : 0.f;
}

float FontAtlas::getLineHeight() {
    // A height of 0 or less means the font's own line skip.
    return _lineHeight > 0 ? _lineHeight : getFontLineSkip();
}

void FontAtlas::setLineHeight(float h) {
    _lineHeight = h;
}

size_t FontAtlas::getCachedGlyphCount() const {
    size_t n = 0;
    // Blank and failed glyphs are EMPTY and count as cached; those with metrics alone do not.
    for (auto& [ch, g] : _impl->glyphs)
        if (g.page != Impl::NO_BITMAP) ++n;
    return n;
}

size_t FontAtlas::getPageCount() const {
    return _impl->pages.size();
}

Texture2D* FontAtlas::getPageTexture(size_t index) {
    if (index >= _impl->pages.size()) return nullptr;
    Impl::Page& p = _impl->pages[index];
    // A new page has version 1 and synced 0, so its first request uploads. Several glyphs added
    // between two requests cost one upload.
    if (p.synced != p.version || !p.texture) {
        const int n = Impl::PAGE_SIZE, rows = p.rows;
        // White with coverage as alpha, so that a tint gives the text its colour.
        std::vector<uint8_t> rgba(size_t(n) * size_t(rows) * 4, 255);
        for (size_t i = 0; i < p.alpha.size(); ++i)
            rgba[i * 4 + 3] = p.alpha[i];
        if (!p.texture) {
            p.texture = Texture2D::createWithRGBA(rgba.data(), n, rows);
            p.texture->retain();
        } else {
            // The same texture object takes the grown page, so pointers to it stay valid.
            p.texture->updatePixels(rgba.data(), n, rows);
        }
        p.synced = p.version;
    }
    return p.texture;
}

void FontAtlas::purge() {
    _impl->clear();
}

// ---- FontAtlasCache ---------------------------------------------------------

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config) {
    // Sizes are rounded to whole numbers, at least 1: 17.6 shares the atlas of 18.
    int size = std::max(1, int(std::lround(config.fontSize)));
    std::string path, name = config.fontFilePath;
    int face = 0;
    if (!name.empty()) path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
        int sc = systemCjkFace();
        static std::set<std::string> warned;
        if (sc >= 0) {
            path = SYSTEM_CJK_FONT;
            face = sc;
            if (warned.insert(name).second)
                logTagged(TAG, "font \"%s\" not found, using %s (face %d)", name.c_str(), SYSTEM_CJK_FONT,
                          face);
        } else {
            // The unresolved name still gets an atlas, so the result is never null; callers check
            // isUsable() to learn whether it opens.
            path = name;
            if (warned.insert(name).second) logTagged(TAG, "font \"%s\" not found", name.c_str());
        }
    }
    // Built from the resolved path, so different names that end at one file share an atlas.
    std::string key = path + "#" + std::to_string(face) + "@" + std::to_string(size);
    auto& m = atlases();
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    auto* atlas = new FontAtlas(path, face, size);
    m.emplace(key, atlas);
    return atlas;
}

// The atlas objects stay, so labels keep valid pointers, but their glyphs, pages and textures go.
// Each atlas reopens on its next isUsable().
void FontAtlasCache::purgeCachedData() {
    for (auto& [key, atlas] : atlases())
        atlas->purge();
}

unsigned FontAtlasCache::getRasterisationCount() {
    return g_rasterised;
}

} // namespace engine
