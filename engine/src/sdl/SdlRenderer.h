// engine::Renderer on an SDL_Renderer: a window's renderer, or SDL's software
// renderer drawing into an offscreen surface (no display needed). World (design)
// coordinates map to pixels through the director's GL view: its scale and
// letterbox viewport, y flipped; outside the viewport the frame stays black.
#pragma once

#include "engine/Renderer.h"
#include "engine/Types.h"

#include <memory>
#include <vector>

#include <SDL.h>

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Renders into a new offscreen surface of w x h pixels with the software renderer.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    // Accelerated with vsync when the driver offers it, software otherwise.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    ~SdlRenderer() override;

    void beginFrame(const Color4B& clear) override;
    void drawTexture(Texture2D* texture, const Rect& src, const Size& size, const AffineTransform& toWorld,
                     const Color4B& tint, bool flipX, bool flipY) override;
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& border) override;
    void endFrame() override;
    bool readPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) override;
    int pixelWidth() const override;
    int pixelHeight() const override;

    SDL_Renderer* sdlRenderer() const { return _renderer; }
    bool isSoftware() const { return _software; }
    const char* driverName() const;
    // Draws made with each kind of SDL call since the frame began (for tests and profiling).
    struct CallCounts {
        size_t copy = 0, copyEx = 0, geometry = 0, fillRect = 0, direct = 0;
        // Draws left out whole because later solid pixels cover them.
        size_t hidden = 0;
        // 1 when the frame's draws were the last frame's, over its pixels, and none ran.
        size_t unchanged = 0;
        // The frame rows drawn by a kept frame.
        size_t rows = 0;
    };
    const CallCounts& callCounts() const { return _calls; }
    // Off: every draw goes through SDL's own blits (the same pixels, slower);
    // for tests that hold the two against each other.
    void setOwnBlits(bool on) { _ownBlits = on; }
    // On (the default): a software frame's draws are kept until the frame ends;
    // nothing is drawn where a later picture's solid pixels are copied over it,
    // nor in the rows that show what the last frame showed (the same frame).
    // Off: each draw lands when made (timing them apart).
    void setHiddenSkipped(bool on) { _skipHidden = on; }
    // The next frame is drawn whole, as if the frame had lost its pixels.
    void forgetLastFrame() { _lastValid = false; }

private:
    SdlRenderer() = default;
    SDL_Texture* textureFor(Texture2D* texture);
    void updateMapping();
    // The software frame when the renderer may write it directly, else null.
    SDL_Surface* frameSurface();
    // Source rectangle `s` of a picture into `dst` (pixels), drawn into the
    // frame here; false when SDL must draw it.
    bool blitDirect(Texture2D* picture, const void* native, const SDL_Rect& s, const SDL_Rect& dst,
                    const Color4B& tint);
    // One draw of the frame: kept while the frame is deferred, else run at once.
    struct Op {
        enum Kind : uint8_t { FILL, DIRECT, COPY, COPY_EX, GEOMETRY, FILL_RECT } kind = FILL;
        bool hidden = false;
        Texture2D* picture = nullptr; // held while kept
        const void* native = nullptr; // the picture's NativeTexture
        SDL_Texture* texture = nullptr;
        SDL_Rect src{}, dst{}, out{}; // DIRECT: source, destination, what the clip leaves; FILL: out
        SDL_FRect to{};               // COPY, COPY_EX, FILL_RECT
        Color4B tint;                 // DIRECT, COPY, COPY_EX; FILL_RECT's colour
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        double angle = 0;
        int flip = 0;
        Uint32 value = 0;                                     // FILL: the pixel
        int vertex = 0, vertices = 0, index = 0, indices = 0; // GEOMETRY, in _opVertices/_opIndices
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;                 // SDL's draws: the pixels they may touch
        size_t cover = 0;                                     // DIRECT, FILL: its rows in _covered
        uint64_t stamp = 0;                                   // which pixels the picture held
        int row0 = 0, row1 = 0;                               // the frame rows it may touch
    };
    struct Cover {
        int x0, x1; // the row's pixels [x0, x1) are covered by later solid copies
    };
    void emit(Op& op);
    void run(const Op& op, const Cover* cover);
    void runDirect(const Op& op, const Cover* cover);
    // Works out what each kept draw leaves to later ones, then draws them in order.
    void flushFrame();
    void addCover(int y, int x0, int x1);
    // The frame is the last one's, with its clip: its pixels are still there.
    bool sameFrame() const;
    bool sameOp(const Op& a, const Op& b) const;
    bool redraw(int y) const { return _damaged.empty() || _damaged[size_t(y)]; }
    static int SDLCALL onWindowEvent(void* self, SDL_Event* e);
    // Triangles of _vertices by _indices, textured or plain.
    void geometry(Texture2D* picture, SDL_Texture* tex);
    void fillTriangles(const std::vector<Vec2>& pixels, const std::vector<int>& indices,
                       const Color4F& color);

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr; // owned when offscreen
    SDL_Window* _window = nullptr;   // not owned
    bool _software = false;
    bool _ownBlits = true;
    // The software pictures' format: the frame's channel order with alpha.
    Uint32 _pictureFormat = SDL_PIXELFORMAT_ARGB8888;
    SDL_Rect _clip{0, 0, 0, 0}; // what drawing is clipped to, in pixels
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    unsigned _id = 0;
    // world -> pixel (y down)
    AffineTransform _toPixels;
    float _outW = 0, _outH = 0; // the output in pixels
    CallCounts _calls;
    std::vector<Vec2> _px;
    std::vector<int> _indices;
    std::vector<SDL_Vertex> _vertices;
    // The frame's kept draws, and the vertices and indices of its polygons.
    bool _skipHidden = true;
    bool _deferring = false;
    uint64_t _frameNo = 0;
    SDL_Surface* _frame = nullptr; // the frame the kept draws go to
    std::vector<Op> _ops;
    std::vector<SDL_Vertex> _opVertices;
    std::vector<int> _opIndices;
    std::vector<Cover> _rowCover; // by frame row, while working back from the last draw
    std::vector<Cover> _covered;  // by kept draw, its rows' cover once the later draws are in
    // The last frame, when it was drawn whole at its end: its draws and its frame.
    bool _frameEnds = false, _splitFrame = false, _lastValid = false;
    struct LastFrame {
        SDL_Surface* surface;
        void* pixels;
        int w, h, pitch;
        SDL_Rect clip;
    } _lastFrame{};
    std::vector<Op> _lastOps;
    std::vector<uint8_t> _damaged; // by frame row, while drawing a kept frame: 1 to draw
    std::vector<SDL_Vertex> _lastVertices;
    std::vector<int> _lastIndices;
};

// Triangles covering a simple polygon (either winding): a fan when convex, ear
// clipping otherwise. Indices into `points`, three per triangle.
void triangulatePolygon(const std::vector<Vec2>& points, std::vector<int>& indices);

} // namespace engine
