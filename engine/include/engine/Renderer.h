// What nodes draw through. World coordinates are design units, y up; the
// backend maps them to pixels with the GL view's scale and letterbox offset.
// Custom commands run after all other drawing of the frame, in global-z order.
#pragma once

#include "engine/Types.h"

#include <functional>
#include <vector>

namespace engine {

class Texture2D;

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(const Color4B& clear) = 0;
    // Draws the texture's pixel rectangle `src` (origin top-left of the picture) as a
    // quad covering local (0,0)-(w,h), w and h being `size`; `toWorld` maps local to world.
    virtual void drawTexture(Texture2D* texture, const Rect& src, const Size& size,
                             const AffineTransform& toWorld, const Color4B& tint, bool flipX, bool flipY) = 0;
    // A filled convex or concave polygon given in world coordinates (triangulated by the backend).
    virtual void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                             const Color4F& border) = 0;
    // Called once all drawing is queued; runs the custom commands.
    virtual void endFrame();
    // Pixel read-back of the last frame, GL style: RGBA rows bottom-up. x, y in pixels.
    virtual bool readPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) = 0;
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // False for a renderer that draws nothing (pure headless runs).
    virtual bool drawsPixels() const { return true; }

    void addCustomCommand(float globalZOrder, std::function<void()> command);
    size_t drawCallCount() const { return _drawCalls; }

protected:
    struct Custom {
        float z;
        size_t order;
        std::function<void()> command;
    };
    std::vector<Custom> _custom;
    size_t _drawCalls = 0;
};

// Draws nothing; read-back gives a black frame. The default in headless tests.
class NullRenderer : public Renderer {
public:
    NullRenderer(int w, int h) : _w(w), _h(h) {}
    void beginFrame(const Color4B&) override { _drawCalls = 0; }
    void drawTexture(Texture2D*, const Rect&, const Size&, const AffineTransform&, const Color4B&, bool,
                     bool) override {
        ++_drawCalls;
    }
    void drawPolygon(const std::vector<Vec2>&, const Color4F&, float, const Color4F&) override {
        ++_drawCalls;
    }
    bool readPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) override;
    int pixelWidth() const override { return _w; }
    int pixelHeight() const override { return _h; }
    bool drawsPixels() const override { return false; }
    void resize(int w, int h) {
        _w = w;
        _h = h;
    }

private:
    int _w, _h;
};

} // namespace engine
