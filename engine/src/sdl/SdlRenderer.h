// engine::Renderer on an SDL_Renderer: a window's renderer, or SDL's software
// renderer drawing into an offscreen surface (no display needed). World (design)
// coordinates map to pixels through the director's GL view: its scale and
// letterbox viewport, y flipped; outside the viewport the frame stays black.
#pragma once

#include "engine/Renderer.h"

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
    };
    const CallCounts& callCounts() const { return _calls; }
    // Off: every draw goes through SDL's own blits (the same pixels, slower);
    // for tests that hold the two against each other.
    void setOwnBlits(bool on) { _ownBlits = on; }

private:
    SdlRenderer() = default;
    SDL_Texture* textureFor(Texture2D* texture);
    void updateMapping();
    // The software frame when the renderer may write it directly, else null.
    SDL_Surface* frameSurface();
    // Source rectangle `s` of a picture into `dst` (pixels), drawn into the
    // frame here; false when SDL must draw it.
    bool blitDirect(const void* native, const SDL_Rect& s, const SDL_Rect& dst, const Color4B& tint);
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
};

// Triangles covering a simple polygon (either winding): a fan when convex, ear
// clipping otherwise. Indices into `points`, three per triangle.
void triangulatePolygon(const std::vector<Vec2>& points, std::vector<int>& indices);

} // namespace engine
