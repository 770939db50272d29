#include "sdl/SdlRenderer.h"
#include "sdl/Blend.h"

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

unsigned g_nextRendererId = 1;
uint64_t g_nextStamp = 1;

enum RowKind : uint8_t { CLEAR, SOLID, MIXED };

// A tint that leaves a picture's pixels as they are.
bool untinted(const Color4B& c) {
    return c.a == 255 && c.r == 255 && c.g == 255 && c.b == 255;
}

// What a Texture2D's native slot holds: the SDL texture and the renderer it belongs to.
struct NativeTexture {
    SDL_Texture* texture;
    unsigned renderer;
    std::shared_ptr<bool> rendererAlive;
    int width, height;
    // Each pixel's kind in two bits, four to a byte, row by row: what is left of
    // the pixels once the picture's own copy may be let go.
    std::vector<uint8_t> kinds;
    // The software texture's own pixels (0xAARRGGBB, or 0xAABBGGRR on a frame
    // of that order), which the renderer reads
    // when it composites into the frame itself; null elsewhere.
    const uint32_t* pixels = nullptr;
    int pitch = 0; // in pixels
    // Each row in spans of one kind, left to right (row y's are spans[rowStart[y],
    // rowStart[y + 1])); short solid or clear stretches go with the mixed ones.
    std::vector<struct Span> spans;
    std::vector<uint32_t> rowStart;
    // A source rectangle's rows in runs of one kind, by rectangle; worked out
    // once per rectangle and picture version.
    std::unordered_map<uint64_t, std::vector<struct RowRun>> runs;
    // The last frame a kept draw of the picture belongs to.
    uint64_t keptIn = 0;
    // Which upload of pixels it holds, unique over every picture.
    uint64_t stamp = 0;

    size_t stride() const { return (size_t(width) + 3) / 4; }
    RowKind kindAt(int x, int y) const {
        return RowKind((kinds[size_t(y) * stride() + size_t(x) / 4] >> (2 * (x % 4))) & 3);
    }
};

void classify(NativeTexture* n, const std::vector<uint8_t>& rgba) {
    n->kinds.assign(n->stride() * size_t(n->height), 0);
    if (rgba.size() < size_t(n->width) * size_t(n->height) * 4) {
        n->kinds.clear();
        return;
    }
    const uint8_t* a = rgba.data() + 3;
    for (int y = 0; y < n->height; ++y) {
        uint8_t* row = n->kinds.data() + size_t(y) * n->stride();
        for (int x = 0; x < n->width; ++x, a += 4) {
            RowKind k = *a == 255 ? SOLID : *a == 0 ? CLEAR : MIXED;
            row[x / 4] |= uint8_t(k << (2 * (x % 4)));
        }
    }
}

struct Span {
    uint16_t x0, x1;
    RowKind kind;
};

void makeSpans(NativeTexture* n) {
    n->spans.clear();
    n->rowStart.clear();
    if (n->kinds.empty()) return;
    n->rowStart.assign(size_t(n->height) + 1, 0);
    // Below this, a solid or clear stretch between mixed pixels is cheaper blended.
    const int kShort = 8;
    std::vector<Span> row;
    for (int y = 0; y < n->height; ++y) {
        row.clear();
        for (int x = 0; x < n->width; ++x) {
            RowKind k = n->kindAt(x, y);
            if (!row.empty() && row.back().kind == k)
                row.back().x1 = uint16_t(x + 1);
            else
                row.push_back({uint16_t(x), uint16_t(x + 1), k});
        }
        for (size_t i = 0; i < row.size(); ++i) {
            bool mixedBeside =
                (i > 0 && row[i - 1].kind == MIXED) || (i + 1 < row.size() && row[i + 1].kind == MIXED);
            if (row[i].kind != MIXED && row[i].x1 - row[i].x0 < kShort && mixedBeside) row[i].kind = MIXED;
        }
        for (const Span& sp : row) {
            if (n->spans.size() > n->rowStart[size_t(y)] && n->spans.back().kind == sp.kind)
                n->spans.back().x1 = sp.x1;
            else
                n->spans.push_back(sp);
        }
        n->rowStart[size_t(y) + 1] = uint32_t(n->spans.size());
    }
    n->spans.shrink_to_fit();
    // The spans tell the kinds from here on (a short stretch merged into a
    // mixed span is blended, which leaves a solid or clear pixel as a copy or
    // a skip would).
    std::vector<uint8_t>().swap(n->kinds);
}

// Rows [begin, end) of a source rectangle, counted from its top, all of one kind.
struct RowRun {
    int begin, end;
    RowKind kind;
};

RowKind rowKind(const NativeTexture* n, int x0, int y, int w) {
    if (n->kinds.empty()) {
        // From the row's spans: one kind only if every span it meets is of it.
        RowKind kind = CLEAR;
        bool any = false;
        for (uint32_t i = n->rowStart[size_t(y)]; i < n->rowStart[size_t(y) + 1]; ++i) {
            const Span& sp = n->spans[i];
            if (sp.x1 <= x0 || sp.x0 >= x0 + w) continue;
            if (any && sp.kind != kind) return MIXED;
            kind = sp.kind;
            any = true;
        }
        return kind;
    }
    RowKind first = n->kindAt(x0, y);
    if (first == MIXED) return MIXED;
    for (int x = x0 + 1; x < x0 + w; ++x)
        if (n->kindAt(x, y) != first) return MIXED;
    return first;
}

const std::vector<RowRun>& rowRuns(NativeTexture* n, const SDL_Rect& r) {
    uint64_t key = uint64_t(uint16_t(r.x)) | uint64_t(uint16_t(r.y)) << 16 | uint64_t(uint16_t(r.w)) << 32 |
                   uint64_t(uint16_t(r.h)) << 48;
    auto it = n->runs.find(key);
    if (it != n->runs.end()) return it->second;
    std::vector<RowRun> out;
    bool inside = r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= n->width &&
                  r.y + r.h <= n->height &&
                  (!n->kinds.empty() || n->rowStart.size() == size_t(n->height) + 1);
    if (!inside) {
        out.push_back({0, std::max(r.h, 0), MIXED});
    } else {
        for (int y = 0; y < r.h; ++y) {
            RowKind k = rowKind(n, r.x, r.y + y, r.w);
            if (!out.empty() && out.back().kind == k)
                out.back().end = y + 1;
            else
                out.push_back({y, y + 1, k});
        }
    }
    return n->runs.emplace(key, std::move(out)).first->second;
}

void deleteNative(void* p) {
    auto* n = static_cast<NativeTexture*>(p);
    // A dead renderer has already freed its textures.
    if (*n->rendererAlive) SDL_DestroyTexture(n->texture);
    delete n;
}

// The software renderer keeps pictures in its frame's own channel order, where
// SDL's blits are plain copies (no blend) or its fast per-pixel blend. Once
// uploaded, a picture's own pixels go when they can be decoded again.
void upload(NativeTexture* n, Texture2D* t, bool software, Uint32 format) {
    int w = t->getPixelsWide(), h = t->getPixelsHigh();
    const std::vector<uint8_t>& rgba = t->getRGBA();
    if (rgba.size() < size_t(w) * size_t(h) * 4) return; // the file is gone; logged when reloaded
    classify(n, rgba);
    n->stamp = g_nextStamp++;
    n->runs.clear();
    if (software) makeSpans(n);
    if (!software) {
        SDL_UpdateTexture(n->texture, nullptr, rgba.data(), w * 4);
    } else {
        std::vector<uint8_t> converted(size_t(w) * size_t(h) * 4);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, format, converted.data(), w * 4);
        SDL_UpdateTexture(n->texture, nullptr, converted.data(), w * 4);
        // A streaming software texture is a surface that locking only points at.
        void* p = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(n->texture, nullptr, &p, &pitch) == 0) {
            n->pixels = static_cast<const uint32_t*>(p);
            n->pitch = pitch / 4;
            SDL_UnlockTexture(n->texture);
        }
    }
    t->releasePixels();
}

SDL_Color toSdl(const Color4F& c) {
    auto b = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return SDL_Color{b(c.r), b(c.g), b(c.b), b(c.a)};
}

constexpr float kEps = 1e-4f;

// Float noise (63.99998 for 64) would make the software renderer truncate the
// size and take its slow scaling path.
float snap(float v) {
    float r = std::round(v);
    return std::fabs(v - r) < 1e-3f ? r : v;
}

SDL_FRect snapped(float x, float y, float w, float h) {
    return SDL_FRect{snap(x), snap(y), snap(w), snap(h)};
}

// SDL cuts a float rectangle's position and size to whole pixels separately, so
// neighbouring pieces (a nine-slice at a scale other than 1) can leave a gap
// between them. Rounding the edges instead makes neighbours share them.
// The smallest upright box around `n` (at least one) points.
struct Box {
    float x0, y0, x1, y1;
};
Box boxOf(const Vec2* p, size_t n) {
    Box b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (size_t i = 1; i < n; ++i) {
        b.x0 = std::min(b.x0, p[i].x);
        b.x1 = std::max(b.x1, p[i].x);
        b.y0 = std::min(b.y0, p[i].y);
        b.y1 = std::max(b.y1, p[i].y);
    }
    return b;
}

SDL_FRect edges(float x0, float y0, float x1, float y1) {
    float l = std::round(x0), r = std::round(x1), t = std::round(y0), b = std::round(y1);
    return SDL_FRect{l, t, r - l, b - t};
}

} // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!s) {
        logTagged("Renderer", "cannot create a %dx%d offscreen surface: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        logTagged("Renderer", "cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    out->_renderer = r;
    out->_surface = s;
    out->_software = true;
    out->_id = g_nextRendererId++;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return out;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    bool software = false;
    if (!r) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        software = true;
    }
    if (!r) {
        logTagged("Renderer", "cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    out->_renderer = r;
    out->_window = window;
    out->_software = software;
    // A frame in the other channel order (the browser's canvas): the pictures
    // follow it, so SDL's blits and the renderer's own stay plain per channel.
    SDL_Surface* frame = software ? SDL_GetWindowSurface(window) : nullptr;
    if (frame && frame->format && frame->format->format == SDL_PIXELFORMAT_BGR888)
        out->_pictureFormat = SDL_PIXELFORMAT_ABGR8888;
    out->_id = g_nextRendererId++;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // Whatever happens to the window (a new size, shown again) may leave its
    // frame without the last frame's pixels.
    SDL_AddEventWatch(onWindowEvent, out.get());
    return out;
}

int SDLCALL SdlRenderer::onWindowEvent(void* self, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT || e->type == SDL_RENDER_TARGETS_RESET ||
        e->type == SDL_RENDER_DEVICE_RESET)
        static_cast<SdlRenderer*>(self)->_lastValid = false;
    return 1;
}

SdlRenderer::~SdlRenderer() {
    if (_window) SDL_DelEventWatch(onWindowEvent, this);
    *_alive = false;
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

const char* SdlRenderer::driverName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(_renderer, &info) == 0 ? info.name : "?";
}

int SdlRenderer::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return w;
}

int SdlRenderer::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return h;
}

void SdlRenderer::updateMapping() {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(_renderer, &ow, &oh);
    GLView* view = Director::getInstance()->getOpenGLView();
    float sx = 1, sy = 1, vx = 0, vy = 0, kx = 1, ky = 1;
    if (view) {
        sx = view->getScaleX();
        sy = view->getScaleY();
        vx = view->getViewPortRect().origin.x;
        vy = view->getViewPortRect().origin.y;
        const Size& f = view->getFrameSize();
        // A high-density window has more pixels than the frame has points.
        if (f.width > 0 && f.height > 0) {
            kx = ow / f.width;
            ky = oh / f.height;
        }
    }
    _toPixels = AffineTransform{sx * kx, 0, 0, -sy * ky, vx * kx, oh - vy * ky};
    _outW = float(ow);
    _outH = float(oh);
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    if (!_ops.empty()) flushFrame();
    _drawCalls = 0;
    _calls = CallCounts{};
    updateMapping();
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clip = SDL_Rect{0, 0, int(_outW), int(_outH)};
    ++_frameNo;
    _splitFrame = false;
    _frame = _skipHidden ? frameSurface() : nullptr;
    _deferring = _frame != nullptr;
    // The fills are the frame's first draws: kept, what the pictures cover is not filled.
    // A clear is the whole frame; otherwise `r` alone.
    auto fill = [&](const SDL_Rect& r, Uint8 red, Uint8 g, Uint8 b, bool clearAll) {
        if (!_deferring) {
            SDL_SetRenderDrawColor(_renderer, red, g, b, 255);
            if (clearAll) {
                SDL_RenderClear(_renderer);
                return;
            }
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(_renderer, &r);
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
            return;
        }
        Op op;
        op.kind = Op::FILL;
        SDL_Rect whole{0, 0, _frame->w, _frame->h};
        if (!SDL_IntersectRect(&r, &whole, &op.out)) return;
        op.value = SDL_MapRGBA(_frame->format, red, g, b, 255);
        emit(op);
    };
    fill(_clip, 0, 0, 0, true);

    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        fill(_clip, clear.r, clear.g, clear.b, true);
        return;
    }
    // The letterbox viewport in pixels; drawing is clipped to it.
    const Size& d = view->getDesignResolutionSize();
    Vec2 p0 = _toPixels.apply(Vec2(0, d.height)), p1 = _toPixels.apply(Vec2(d.width, 0));
    // Each edge rounded on its own: a width rounded apart may take in one more column than
    // the frame covers, where a picture running past the design's edge would show.
    int x0 = int(std::lround(p0.x)), y0 = int(std::lround(p0.y));
    SDL_Rect clip{x0, y0, int(std::lround(p1.x)) - x0, int(std::lround(p1.y)) - y0};
    fill(clip, clear.r, clear.g, clear.b, false);
    SDL_RenderSetClipRect(_renderer, &clip);
    SDL_Rect whole = _clip;
    SDL_IntersectRect(&clip, &whole, &_clip);
}

SDL_Surface* SdlRenderer::frameSurface() {
    if (!_software || !_ownBlits) return nullptr;
    SDL_Surface* s = _surface ? _surface : SDL_GetWindowSurface(_window);
    // The pictures' channel order, four bytes a pixel.
    const Uint32 red = _pictureFormat == SDL_PIXELFORMAT_ABGR8888 ? 0xff : 0xff0000;
    if (!s || !s->format || s->format->BytesPerPixel != 4 || s->format->Rmask != red ||
        s->format->Gmask != 0xff00 || s->format->Bmask != (0xff0000 ^ 0xff ^ red) || SDL_MUSTLOCK(s))
        return nullptr;
    return s;
}

bool SdlRenderer::blitDirect(Texture2D* picture, const void* native, const SDL_Rect& s, const SDL_Rect& want,
                             const Color4B& tint) {
    const auto* n = static_cast<const NativeTexture*>(native);
    if (!n || !n->pixels) return false;
    SDL_Surface* frame = _deferring ? _frame : frameSurface();
    if (!frame) return false;
    Op op;
    op.kind = Op::DIRECT;
    op.picture = picture;
    op.native = native;
    op.src = s;
    op.dst = want;
    op.tint = tint;
    if (!SDL_IntersectRect(&want, &_clip, &op.out)) return true;
    // SDL's clipping of a scaled picture is its own, so a clipped one stays with it.
    if ((want.w != s.w || want.h != s.h) && !SDL_RectEquals(&want, &op.out)) return false;
    if (want.w == s.w && want.h == s.h && n->rowStart.size() != size_t(n->height) + 1) return false;
    emit(op);
    return true;
}

namespace {

// [lo, hi) without [c0, c1): at most two pieces, handed to `f`.
template <class F> void uncovered(int lo, int hi, int c0, int c1, F&& f) {
    if (c0 >= c1 || c1 <= lo || c0 >= hi) {
        if (lo < hi) f(lo, hi);
        return;
    }
    if (lo < c0) f(lo, c0);
    if (c1 < hi) f(c1, hi);
}

} // namespace

void SdlRenderer::runDirect(const Op& op, const Cover* cover) {
    const auto* n = static_cast<const NativeTexture*>(op.native);
    SDL_Surface* frame = _deferring ? _frame : frameSurface();
    if (!n || !n->pixels || !frame) return;
    const SDL_Rect &s = op.src, &want = op.dst, &out = op.out;
    // The blends take the tint in the pictures' channel order.
    const Color4B& tint = op.tint;
    const bool bgr = _pictureFormat == SDL_PIXELFORMAT_ABGR8888;
    const blend::Tint t{bgr ? tint.b : tint.r, tint.g, bgr ? tint.r : tint.b, tint.a};
    auto* base = static_cast<uint8_t*>(frame->pixels);
    // Queued SDL drawing lands first.
    SDL_RenderFlush(_renderer);
    if (want.w != s.w || want.h != s.h) {
        // Scaled, nearest pixel, in 16.16 steps from the middle of the first as SDL steps.
        uint32_t stepX = (uint32_t(s.w) << 16) / uint32_t(want.w),
                 stepY = (uint32_t(s.h) << 16) / uint32_t(want.h);
        uint32_t sy = stepY / 2;
        for (int y = 0; y < want.h; ++y, sy += stepY) {
            if (!redraw(want.y + y)) continue;
            const uint32_t* from = n->pixels + size_t(s.y + int(sy >> 16)) * size_t(n->pitch) + size_t(s.x);
            auto* to = reinterpret_cast<uint32_t*>(base + size_t(want.y + y) * size_t(frame->pitch)) + want.x;
            const Cover c = cover ? cover[y] : Cover{0, 0};
            uncovered(want.x, want.x + want.w, c.x0, c.x1, [&](int a, int b) {
                uint32_t i = uint32_t(a - want.x);
                blend::tintedScaled(to + i, from, b - a, stepX / 2 + i * stepX, stepX, t);
            });
        }
        return;
    }
    const int dx = want.x, dy = want.y, ox = out.x - dx, oy = out.y - dy;
    const bool asIs = untinted(tint);
    // Source column x lands on frame column x + off.
    const int off = dx - s.x, x0 = s.x + ox, x1 = x0 + out.w;
    for (int y = oy; y < oy + out.h; ++y) {
        if (!redraw(dy + y)) continue;
        const uint32_t* from = n->pixels + size_t(s.y + y) * size_t(n->pitch);
        auto* to = reinterpret_cast<uint32_t*>(base + size_t(dy + y) * size_t(frame->pitch)) + off;
        const Cover c = cover ? cover[y - oy] : Cover{0, 0};
        uncovered(x0, x1, c.x0 - off, c.x1 - off, [&](int lo, int hi) {
            for (uint32_t i = n->rowStart[size_t(s.y + y)]; i < n->rowStart[size_t(s.y + y) + 1]; ++i) {
                const Span& sp = n->spans[i];
                int a = std::max(int(sp.x0), lo), b = std::min(int(sp.x1), hi);
                if (a >= b || sp.kind == CLEAR) continue;
                if (!asIs)
                    blend::tinted(to + a, from + a, b - a, t);
                else if (sp.kind == SOLID)
                    std::memcpy(to + a, from + a, size_t(b - a) * 4);
                else
                    blend::over(to + a, from + a, b - a);
            }
        });
    }
}

void SdlRenderer::emit(Op& op) {
    if (!_deferring) {
        run(op, nullptr);
        return;
    }
    if (op.picture) op.picture->retain();
    if (op.native) {
        auto* n = static_cast<NativeTexture*>(const_cast<void*>(op.native));
        n->keptIn = _frameNo;
        op.stamp = n->stamp;
    }
    _ops.push_back(op);
}

void SdlRenderer::run(const Op& op, const Cover* cover) {
    auto mods = [&](SDL_Texture* tex, const Color4B& c) {
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_SetTextureBlendMode(tex, op.blend);
    };
    switch (op.kind) {
    case Op::FILL: {
        SDL_RenderFlush(_renderer);
        const SDL_Rect& r = op.out;
        for (int y = r.y; y < r.y + r.h; ++y) {
            if (!redraw(y)) continue;
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(_frame->pixels) +
                                                    size_t(y) * size_t(_frame->pitch));
            const Cover c = cover ? cover[y - r.y] : Cover{0, 0};
            uncovered(r.x, r.x + r.w, c.x0, c.x1,
                      [&](int a, int b) { std::fill(row + a, row + b, op.value); });
        }
        break;
    }
    case Op::DIRECT:
        runDirect(op, cover);
        break;
    case Op::COPY:
        mods(op.texture, op.tint);
        SDL_RenderCopyF(_renderer, op.texture, &op.src, &op.to);
        break;
    case Op::COPY_EX:
        mods(op.texture, op.tint);
        SDL_RenderCopyExF(_renderer, op.texture, &op.src, &op.to, op.angle, nullptr,
                          SDL_RendererFlip(op.flip));
        break;
    case Op::GEOMETRY: {
        const std::vector<SDL_Vertex>& v = _deferring ? _opVertices : _vertices;
        const std::vector<int>& ix = _deferring ? _opIndices : _indices;
        if (op.texture) mods(op.texture, Color4B(255, 255, 255, 255));
        SDL_RenderGeometry(_renderer, op.texture, v.data() + op.vertex, op.vertices, ix.data() + op.index,
                           op.indices);
        break;
    }
    case Op::FILL_RECT:
        SDL_SetRenderDrawColor(_renderer, op.tint.r, op.tint.g, op.tint.b, op.tint.a);
        SDL_RenderFillRectF(_renderer, &op.to);
        break;
    }
}

void SdlRenderer::addCover(int y, int x0, int x1) {
    Cover& c = _rowCover[size_t(y)];
    if (c.x0 >= c.x1 || x1 < c.x0 || x0 > c.x1) {
        // Apart from what is covered: the longer of the two stays.
        if (x1 - x0 > c.x1 - c.x0) c = Cover{x0, x1};
        return;
    }
    c = Cover{std::min(c.x0, x0), std::max(c.x1, x1)};
}

namespace {

bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool operator==(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

} // namespace

bool SdlRenderer::sameFrame() const {
    return _lastValid && _frame == _lastFrame.surface && _frame->pixels == _lastFrame.pixels &&
           _frame->w == _lastFrame.w && _frame->h == _lastFrame.h && _frame->pitch == _lastFrame.pitch &&
           _clip == _lastFrame.clip;
}

bool SdlRenderer::sameOp(const Op& a, const Op& b) const {
    // The pictures by the pixels they held: one gone and another made in its place differs.
    if (a.kind != b.kind || a.stamp != b.stamp || a.texture != b.texture || !(a.src == b.src) ||
        !(a.dst == b.dst) || !(a.out == b.out) || !(a.to == b.to) || !(a.tint == b.tint) ||
        a.blend != b.blend || a.angle != b.angle || a.flip != b.flip || a.value != b.value ||
        a.vertices != b.vertices || a.indices != b.indices || a.row0 != b.row0 || a.row1 != b.row1)
        return false;
    return a.kind != Op::GEOMETRY ||
           (std::equal(_opVertices.begin() + a.vertex, _opVertices.begin() + a.vertex + a.vertices,
                       _lastVertices.begin() + b.vertex, sameVertex) &&
            std::equal(_opIndices.begin() + a.index, _opIndices.begin() + a.index + a.indices,
                       _lastIndices.begin() + b.index));
}

void SdlRenderer::flushFrame() {
    // From the last draw back: what each leaves to the draws after it, then what it
    // covers itself. A pixel that a later draw copies from a solid one of its
    // picture comes out as that pixel whatever lay under it, so a draw whose
    // every pixel is covered so is left out, and adds nothing to the cover.
    _rowCover.assign(size_t(_frame ? _frame->h : 0), Cover{0, 0});
    _covered.clear();
    auto covered = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1 && x0 < x1; ++y)
            if (_rowCover[size_t(y)].x0 > x0 || _rowCover[size_t(y)].x1 < x1) return false;
        return true;
    };
    for (size_t k = _ops.size(); k-- > 0;) {
        Op& op = _ops[k];
        const SDL_Rect& r = op.out;
        if (op.kind == Op::FILL || op.kind == Op::DIRECT) {
            op.row0 = r.y, op.row1 = r.y + r.h;
            op.hidden = covered(r.x, r.x + r.w, r.y, r.y + r.h);
            if (op.hidden) continue;
            op.cover = _covered.size();
            _covered.insert(_covered.end(), _rowCover.begin() + r.y, _rowCover.begin() + r.y + r.h);
            if (op.kind == Op::FILL) {
                for (int y = r.y; y < r.y + r.h; ++y)
                    addCover(y, r.x, r.x + r.w);
                continue;
            }
            const auto* n = static_cast<const NativeTexture*>(op.native);
            if (op.dst.w != op.src.w || op.dst.h != op.src.h || !untinted(op.tint) || !n || !n->pixels)
                continue;
            const int off = op.dst.x - op.src.x, x0 = r.x - off, x1 = x0 + r.w;
            for (int y = r.y; y < r.y + r.h; ++y) {
                const int sy = op.src.y + y - op.dst.y;
                for (uint32_t i = n->rowStart[size_t(sy)]; i < n->rowStart[size_t(sy) + 1]; ++i) {
                    const Span& sp = n->spans[i];
                    int a = std::max(int(sp.x0), x0), b = std::min(int(sp.x1), x1);
                    if (a < b && sp.kind == SOLID) addCover(y, a + off, b + off);
                }
            }
            continue;
        }
        // SDL's draws: left out when every pixel they may touch is covered.
        op.row0 = std::min(std::max(int(std::floor(op.y0)) - 1, _clip.y), _clip.y + _clip.h);
        op.row1 = std::max(std::min(int(std::ceil(op.y1)) + 1, _clip.y + _clip.h), op.row0);
        op.hidden = covered(std::max(int(std::floor(op.x0)) - 1, _clip.x),
                            std::min(int(std::ceil(op.x1)) + 1, _clip.x + _clip.w), op.row0, op.row1);
    }
    // The whole frame kept over the last one's pixels: only the rows where what
    // shows differs from the last frame are drawn. The shown draws are matched
    // in order against the last frame's; a row none unmatched touches has the
    // same draws as before and comes out the same. SDL draws a draw of its own
    // whole, so the rows of one drawn at all are all drawn.
    const bool whole = _frameEnds && !_splitFrame, over = whole && sameFrame();
    const int rows = _frame ? _frame->h : 0;
    _damaged.assign(size_t(rows), over ? 0 : 1);
    auto damage = [&](const Op& op) {
        std::fill(_damaged.begin() + op.row0, _damaged.begin() + op.row1, uint8_t(1));
    };
    if (over) {
        size_t j = 0;
        for (const Op& op : _ops) {
            if (op.hidden) continue;
            // Within a few draws: the ones in between have gone.
            size_t k = j;
            while (k < _lastOps.size() && k < j + 16 && !sameOp(op, _lastOps[k]))
                ++k;
            if (k < _lastOps.size() && k < j + 16) {
                for (; j < k; ++j)
                    damage(_lastOps[j]);
                ++j;
            } else {
                damage(op);
            }
        }
        for (; j < _lastOps.size(); ++j)
            damage(_lastOps[j]);
        for (bool grew = true; grew;) {
            grew = false;
            for (const Op& op : _ops) {
                if (op.hidden || op.kind == Op::FILL || op.kind == Op::DIRECT) continue;
                auto b = _damaged.begin() + op.row0, e = _damaged.begin() + op.row1;
                if (std::find(b, e, 1) != e && std::find(b, e, 0) != e) {
                    std::fill(b, e, uint8_t(1));
                    grew = true;
                }
            }
        }
    }
    const bool same = std::find(_damaged.begin(), _damaged.end(), 1) == _damaged.end();
    for (const Op& op : _ops) {
        if (op.hidden) {
            ++_calls.hidden;
            continue;
        }
        if (op.kind == Op::FILL || op.kind == Op::DIRECT)
            run(op, _covered.data() + op.cover);
        else if (std::find(_damaged.begin() + op.row0, _damaged.begin() + op.row1, 1) !=
                 _damaged.begin() + op.row1)
            run(op, nullptr);
    }
    _calls.rows += size_t(std::count(_damaged.begin(), _damaged.end(), 1));
    _damaged.clear();
    if (same) ++_calls.unchanged;
    for (Op& op : _ops)
        if (op.picture) op.picture->release(), op.picture = nullptr;
    _lastValid = whole;
    if (!_frameEnds) _splitFrame = true;
    if (whole) {
        _lastFrame = LastFrame{_frame,
                               _frame ? _frame->pixels : nullptr,
                               _frame ? _frame->w : 0,
                               _frame ? _frame->h : 0,
                               _frame ? _frame->pitch : 0,
                               _clip};
        // What shows: the draws not left out, their polygons' points with them.
        _lastOps.clear();
        _lastVertices.clear();
        _lastIndices.clear();
        for (Op op : _ops) {
            if (op.hidden) continue;
            if (op.kind == Op::GEOMETRY) {
                _lastVertices.insert(_lastVertices.end(), _opVertices.begin() + op.vertex,
                                     _opVertices.begin() + op.vertex + op.vertices);
                _lastIndices.insert(_lastIndices.end(), _opIndices.begin() + op.index,
                                    _opIndices.begin() + op.index + op.indices);
                op.vertex = int(_lastVertices.size()) - op.vertices;
                op.index = int(_lastIndices.size()) - op.indices;
            }
            _lastOps.push_back(op);
        }
    }
    _ops.clear();
    _opVertices.clear();
    _opIndices.clear();
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* t) {
    int w = t->getPixelsWide(), h = t->getPixelsHigh();
    if (w <= 0 || h <= 0) return nullptr;
    auto* n = static_cast<NativeTexture*>(t->getNativeHandle());
    if (n && n->renderer == _id && t->getNativeVersion() == t->getVersion()) return n->texture;
    // The frame's kept draws of the picture show it as it was: they land before it changes.
    if (n && n->renderer == _id && n->keptIn == _frameNo && !_ops.empty()) flushFrame();
    if (n && n->renderer == _id && n->width == w && n->height == h) {
        // Same size: refresh the pixels in place.
        upload(n, t, _software, _pictureFormat);
        t->setNativeHandle(n, deleteNative, t->getVersion());
        return n->texture;
    }
    SDL_Texture* tex =
        SDL_CreateTexture(_renderer, _software ? _pictureFormat : Uint32(SDL_PIXELFORMAT_RGBA32),
                          _software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        logTagged("Renderer", "cannot create a %dx%d texture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto* made = new NativeTexture{tex, _id, _alive, w, h, {}, nullptr, 0, {}, {}, {}, 0, 0};
    upload(made, t, _software, _pictureFormat);
    t->setNativeHandle(made, deleteNative, t->getVersion());
    return tex;
}

void SdlRenderer::drawTexture(Texture2D* texture, const Rect& src, const Size& size,
                              const AffineTransform& toWorld, const Color4B& tint, bool flipX, bool flipY) {
    if (!texture || tint.a == 0 || size.width <= 0 || size.height <= 0) return;
    SDL_Texture* tex = textureFor(texture);
    if (!tex) return;
    ++_drawCalls;
    // SDL's draws of the picture, its modulation and blend mode set when each runs.
    auto copy = [&](Op::Kind kind, const SDL_Rect& from, const SDL_FRect& to, SDL_BlendMode mode) {
        Op op;
        op.kind = kind;
        op.picture = texture;
        op.native = texture->getNativeHandle();
        op.texture = tex;
        op.src = from;
        op.to = to;
        op.tint = tint;
        op.blend = mode;
        op.x0 = to.x, op.y0 = to.y, op.x1 = to.x + to.w, op.y1 = to.y + to.h;
        return op;
    };

    // local -> pixels; the local x axis goes to (a, b), the local y axis (up) to (c, d).
    AffineTransform f = _toPixels.concat(toWorld);
    const float w = size.width, h = size.height;
    SDL_Rect s{int(std::lround(src.origin.x)), int(std::lround(src.origin.y)),
               int(std::lround(src.size.width)), int(std::lround(src.size.height))};

    // Axis-aligned: a plain copy, mirrored through the flip flags.
    if (std::fabs(f.b) < kEps && std::fabs(f.c) < kEps) {
        float x0 = f.tx, x1 = f.tx + f.a * w;
        float y0 = f.ty + f.d * h, y1 = f.ty; // pixel y of the quad's top and bottom edges
        if (f.a < 0) {
            std::swap(x0, x1);
            flipX = !flipX;
        }
        if (f.d > 0) {
            std::swap(y0, y1);
            flipY = !flipY;
        }
        SDL_FRect d = edges(x0, y0, x1, y1);
        if (d.x >= _outW || d.y >= _outH || d.x + d.w <= 0 || d.y + d.h <= 0) return;
        auto* native = static_cast<NativeTexture*>(texture->getNativeHandle());
        const std::vector<RowRun>& runs = rowRuns(native, s);
        if (runs.size() == 1 && runs[0].kind == CLEAR) return;
        // Upright from inside the picture: composited here.
        bool inside = s.x >= 0 && s.y >= 0 && s.w > 0 && s.h > 0 && s.x + s.w <= native->width &&
                      s.y + s.h <= native->height;
        SDL_Rect want{int(d.x), int(d.y), int(d.w), int(d.h)};
        if (!flipX && !flipY && inside && want.w > 0 && want.h > 0 &&
            blitDirect(texture, native, s, want, tint)) {
            ++_calls.direct;
            return;
        }
        const bool asIs = untinted(tint);
        // Drawn pixel for pixel and untinted, a picture goes band by band: rows with
        // no transparency as plain copies, rows wholly transparent not at all.
        if (asIs && !flipX && !flipY && runs.size() > 1 && d.w == float(s.w) && d.h == float(s.h)) {
            for (const RowRun& run : runs) {
                if (run.kind == CLEAR) continue;
                SDL_Rect bs{s.x, s.y + run.begin, s.w, run.end - run.begin};
                SDL_FRect bd{d.x, d.y + float(run.begin), d.w, float(run.end - run.begin)};
                ++_calls.copy;
                Op op = copy(Op::COPY, bs, bd, run.kind == SOLID ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                emit(op);
            }
            return;
        }
        bool plain = asIs && runs.size() == 1 && runs[0].kind == SOLID;
        Op op = copy(!flipX && !flipY ? Op::COPY : Op::COPY_EX, s, d,
                     plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (!flipX && !flipY) {
            ++_calls.copy;
        } else {
            ++_calls.copyEx;
            op.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        }
        emit(op);
        return;
    }

    // Off the frame: nothing to draw.
    {
        Vec2 c[4] = {f.apply(Vec2(0, 0)), f.apply(Vec2(w, 0)), f.apply(Vec2(w, h)), f.apply(Vec2(0, h))};
        Box b = boxOf(c, 4);
        if (b.x0 >= _outW || b.y0 >= _outH || b.x1 <= 0 || b.y1 <= 0) return;
    }
    float sx = std::sqrt(f.a * f.a + f.b * f.b), sy = std::sqrt(f.c * f.c + f.d * f.d);
    float det = f.a * f.d - f.b * f.c;
    bool orthogonal = std::fabs(f.a * f.c + f.b * f.d) <= 1e-3f * sx * sy;
    Vec2 centre = f.apply(Vec2(w / 2, h / 2));
    if (orthogonal && sx > 0 && sy > 0) {
        // A rotation, mirrored when the determinant says so (y down: a plain picture has det < 0).
        float rx = f.a, ry = f.b;
        if (det > 0) {
            rx = -rx;
            ry = -ry;
            flipX = !flipX;
        }
        double angle = std::atan2(double(ry), double(rx)) * 180.0 / M_PI;
        float dw = sx * w, dh = sy * h;
        SDL_FRect d = snapped(centre.x - dw / 2, centre.y - dh / 2, dw, dh);
        Op op = copy(Op::COPY_EX, s, d, SDL_BLENDMODE_BLEND);
        op.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        op.angle = angle;
        // Turned about its centre: within half its diagonal of it.
        float r = std::sqrt(d.w * d.w + d.h * d.h) / 2 + 2;
        op.x0 = centre.x - r, op.x1 = centre.x + r, op.y0 = centre.y - r, op.y1 = centre.y + r;
        ++_calls.copyEx;
        emit(op);
        return;
    }

    // Skewed (a rotated parent scaled unevenly): a textured quad.
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    float u0 = src.origin.x / tw, u1 = (src.origin.x + src.size.width) / tw;
    float v0 = src.origin.y / th, v1 = (src.origin.y + src.size.height) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    SDL_Color c{tint.r, tint.g, tint.b, tint.a};
    auto vtx = [&](float lx, float ly, float u, float v) {
        Vec2 p = f.apply(Vec2(lx, ly));
        return SDL_Vertex{SDL_FPoint{p.x, p.y}, c, SDL_FPoint{u, v}};
    };
    // The texture's own modulation would apply twice: it runs with none.
    _vertices = {vtx(0, h, u0, v0), vtx(w, h, u1, v0), vtx(w, 0, u1, v1), vtx(0, 0, u0, v1)};
    _indices = {0, 1, 2, 0, 2, 3};
    geometry(texture, tex);
}

void SdlRenderer::geometry(Texture2D* picture, SDL_Texture* tex) {
    Op op;
    op.kind = Op::GEOMETRY;
    op.picture = picture;
    op.native = picture ? picture->getNativeHandle() : nullptr;
    op.texture = tex;
    op.vertices = int(_vertices.size());
    op.indices = int(_indices.size());
    if (_deferring) {
        op.vertex = int(_opVertices.size());
        op.index = int(_opIndices.size());
        _opVertices.insert(_opVertices.end(), _vertices.begin(), _vertices.end());
        _opIndices.insert(_opIndices.end(), _indices.begin(), _indices.end());
    }
    if (!_vertices.empty()) {
        op.x0 = op.x1 = _vertices[0].position.x;
        op.y0 = op.y1 = _vertices[0].position.y;
        for (const SDL_Vertex& v : _vertices) {
            op.x0 = std::min(op.x0, v.position.x), op.x1 = std::max(op.x1, v.position.x);
            op.y0 = std::min(op.y0, v.position.y), op.y1 = std::max(op.y1, v.position.y);
        }
    }
    ++_calls.geometry;
    emit(op);
}

void SdlRenderer::fillTriangles(const std::vector<Vec2>& px, const std::vector<int>& indices,
                                const Color4F& color) {
    if (indices.empty()) return;
    SDL_Color c = toSdl(color);
    _vertices.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        _vertices[i] = SDL_Vertex{SDL_FPoint{px[i].x, px[i].y}, c, {0, 0}};
    if (&indices != &_indices) _indices = indices;
    geometry(nullptr, nullptr);
}

void SdlRenderer::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                              const Color4F& border) {
    if (points.size() < 3) return;
    ++_drawCalls;
    _px.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        _px[i] = _toPixels.apply(points[i]);

    if (fill.a > 0) {
        // An axis-aligned rectangle fills exactly with one rectangle call.
        bool rect = false;
        if (_px.size() == 4) {
            const auto& p = _px;
            bool a = std::fabs(p[0].x - p[1].x) < kEps && std::fabs(p[1].y - p[2].y) < kEps &&
                     std::fabs(p[2].x - p[3].x) < kEps && std::fabs(p[3].y - p[0].y) < kEps;
            bool b = std::fabs(p[0].y - p[1].y) < kEps && std::fabs(p[1].x - p[2].x) < kEps &&
                     std::fabs(p[2].y - p[3].y) < kEps && std::fabs(p[3].x - p[0].x) < kEps;
            rect = a || b;
        }
        if (rect) {
            Box b = boxOf(_px.data(), _px.size());
            SDL_Color c = toSdl(fill);
            Op op;
            op.kind = Op::FILL_RECT;
            op.tint = Color4B(c.r, c.g, c.b, c.a);
            op.to = edges(b.x0, b.y0, b.x1, b.y1);
            op.x0 = op.to.x, op.y0 = op.to.y, op.x1 = op.to.x + op.to.w, op.y1 = op.to.y + op.to.h;
            ++_calls.fillRect;
            emit(op);
        } else {
            triangulatePolygon(_px, _indices);
            fillTriangles(_px, _indices, fill);
        }
    }

    if (borderWidth > 0 && border.a > 0) {
        // Each edge as a band of the border's width centred on it. The bands go
        // after the polygon's own points in the same scratch lists, so a border
        // allocates nothing once they have grown.
        float half = borderWidth * std::fabs(_toPixels.a) / 2;
        const size_t n = points.size();
        _px.reserve(n * 5);
        _indices.clear();
        for (size_t i = 0; i < n; ++i) {
            Vec2 p = _px[i], q = _px[(i + 1) % n];
            Vec2 e = q - p;
            float len = e.length();
            if (len <= 0) continue;
            Vec2 nrm(-e.y / len * half, e.x / len * half);
            int base = int(_px.size());
            _px.insert(_px.end(), {p + nrm, q + nrm, q - nrm, p - nrm});
            _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        fillTriangles(_px, _indices, border);
    }
}

void SdlRenderer::endFrame() {
    Renderer::endFrame();
    _frameEnds = true;
    if (_deferring) flushFrame();
    _frameEnds = false;
    if (!_deferring) _lastValid = false;
    _deferring = false;
    if (_window) SDL_RenderPresent(_renderer);
}

bool SdlRenderer::readPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) {
    int ow = pixelWidth(), oh = pixelHeight();
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > ow || y + height > oh) return false;
    if (!_ops.empty()) flushFrame();
    rgba.resize(size_t(width) * size_t(height) * 4);
    SDL_Rect r{x, oh - y - height, width, height};
    // Read-back ignores the clip, so the letterbox clip stays for later drawing.
    if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        logTagged("Renderer", "cannot read pixels back: %s", SDL_GetError());
        return false;
    }
    // SDL reads top row first; these rows run bottom-up.
    flipRows(rgba.data(), size_t(width) * 4, height);
    // The frame has no alpha of its own: it is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

} // namespace engine
