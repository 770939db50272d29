#include "label/FontAtlasImpl.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "label/Utf8.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

const char* const TAG = "Label";
const char* const SYSTEM_CJK_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc";
const char* const SYSTEM_CJK_FAMILY = "Noto Sans CJK SC";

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
    static int face = -2;
    if (face != -2) return face;
    face = -1;
    if (!fileExists(SYSTEM_CJK_FONT) || !ensureTtf()) return face;
    TTF_Font* f = TTF_OpenFontIndex(SYSTEM_CJK_FONT, 12, 0);
    if (!f) return face;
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

// Font files are mapped once per path and shared by every size: FreeType then
// reads glyphs from memory instead of seeking and reading the file for each one.
struct MappedFont {
    void* data = nullptr;
    size_t size = 0;
    int users = 0;
};

std::map<std::string, MappedFont>& mappedFonts() {
    static auto* m = new std::map<std::string, MappedFont>();
    return *m;
}

const MappedFont* mapFont(const std::string& path) {
    auto& m = mappedFonts();
    auto it = m.find(path);
    if (it != m.end()) {
        ++it->second.users;
        return &it->second;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    void* data = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    MappedFont& f = m[path];
    f.data = data;
    f.size = size_t(st.st_size);
    f.users = 1;
    return &f;
}

void unmapFont(const std::string& path) {
    auto& m = mappedFonts();
    auto it = m.find(path);
    if (it == m.end() || --it->second.users > 0) return;
    ::munmap(it->second.data, it->second.size);
    m.erase(it);
}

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
    if (font) TTF_CloseFont(font);
    font = nullptr;
    if (!mapped.empty()) unmapFont(mapped);
    mapped.clear();
    failed = false;
}

bool FontAtlas::Impl::open(FontAtlas& atlas) {
    if (font) return true;
    if (failed) return false;
    failed = true;
    if (!ensureTtf()) return false;
    if (const MappedFont* m = mapFont(atlas._path)) {
        mapped = atlas._path;
        font = TTF_OpenFontIndexRW(SDL_RWFromConstMem(m->data, int(m->size)), 1, atlas._size, atlas._face);
    } else {
        font = TTF_OpenFontIndex(atlas._path.c_str(), atlas._size, atlas._face);
    }
    if (!font) {
        if (!mapped.empty()) unmapFont(mapped);
        mapped.clear();
        logTagged(TAG, "cannot open font %s (face %d, size %d): %s", atlas._path.c_str(), atlas._face,
                  atlas._size, TTF_GetError());
        return false;
    }
    failed = false;
    height = TTF_FontHeight(font);
    ascent = TTF_FontAscent(font);
    lineSkip = TTF_FontLineSkip(font);
    return true;
}

const FontAtlas::Impl::Glyph& FontAtlas::Impl::metrics(char32_t ch) {
    auto it = glyphs.find(ch);
    if (it != glyphs.end()) return it->second;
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
    if (!font || !prev) return 0;
    return TTF_GetFontKerningSizeGlyphs32(font, Uint32(prev), Uint32(ch));
}

int FontAtlas::Impl::measure(const std::u32string& line) {
    if (!font || line.empty()) return 0;
    std::string utf8;
    for (char32_t c : line)
        detail::appendUtf8(utf8, c);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

const FontAtlas::Impl::Glyph& FontAtlas::Impl::bitmap(FontAtlas& atlas, char32_t ch) {
    Glyph& g = const_cast<Glyph&>(metrics(ch));
    if (g.page != NO_BITMAP || !font) return g;
    // Blank glyphs (spaces) only move the pen.
    if (g.maxx <= g.minx) {
        g.page = EMPTY;
        return g;
    }

    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, Uint32(ch), SDL_Color{255, 255, 255, 255});
    ++atlas._rendered;
    ++g_rasterised;
    if (!s) {
        // Not retried for every label.
        g.page = EMPTY;
        return g;
    }
    SDL_Surface* conv = s;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888)
        conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    int w = std::min(conv ? conv->w : 0, PAGE_SIZE), h = std::min(conv ? conv->h : 0, PAGE_SIZE);

    if (pages.empty() || penX + w > PAGE_SIZE) {
        penX = 0;
        penY += rowHeight + PADDING;
        rowHeight = 0;
    }
    if (pages.empty() || penY + h > PAGE_SIZE) {
        pages.push_back(Page{std::vector<uint8_t>(size_t(PAGE_SIZE) * PAGE_SIZE, 0)});
        penX = penY = rowHeight = 0;
    }
    Page& page = pages.back();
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
    ++page.version;
    penX += w + PADDING;
    rowHeight = std::max(rowHeight, h);
    return g;
}

// ---- FontAtlas --------------------------------------------------------------

FontAtlas::FontAtlas(const std::string& path, int face, int size)
    : _path(path), _face(face), _size(size), _impl(std::make_unique<Impl>()) {}

FontAtlas::~FontAtlas() = default;

bool FontAtlas::isUsable() {
    return _impl->open(*this);
}

float FontAtlas::getFontLineSkip() {
    return isUsable() ? float(_impl->lineSkip) : 0.f;
}

float FontAtlas::getLineHeight() {
    return _lineHeight > 0 ? _lineHeight : getFontLineSkip();
}

void FontAtlas::setLineHeight(float h) {
    _lineHeight = h;
}

size_t FontAtlas::getCachedGlyphCount() const {
    size_t n = 0;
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
    if (p.synced != p.version || !p.texture) {
        const int n = Impl::PAGE_SIZE;
        std::vector<uint8_t> rgba(size_t(n) * n * 4, 255);
        for (size_t i = 0; i < p.alpha.size(); ++i)
            rgba[i * 4 + 3] = p.alpha[i];
        if (!p.texture) {
            p.texture = Texture2D::createWithRGBA(rgba.data(), n, n);
            p.texture->retain();
        } else {
            p.texture->updatePixels(rgba.data(), n, n);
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
            path = name;
            if (warned.insert(name).second) logTagged(TAG, "font \"%s\" not found", name.c_str());
        }
    }
    std::string key = path + "#" + std::to_string(face) + "@" + std::to_string(size);
    auto& m = atlases();
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    auto* atlas = new FontAtlas(path, face, size);
    m.emplace(key, atlas);
    return atlas;
}

void FontAtlasCache::purgeCachedData() {
    for (auto& [key, atlas] : atlases())
        atlas->purge();
}

unsigned FontAtlasCache::getRasterisationCount() {
    return g_rasterised;
}

} // namespace engine
