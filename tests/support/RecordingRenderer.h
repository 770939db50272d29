// A renderer that draws nothing but claims to draw pixels (so labels rasterise)
// and remembers every textured quad of the frame, for tests that check geometry.
#pragma once

#include "engine/Renderer.h"

#include <vector>

class RecordingRenderer : public engine::Renderer {
public:
    struct Quad {
        engine::Texture2D* texture;
        engine::Rect src;
        engine::Size size;
        engine::AffineTransform toWorld;
        engine::Color4B tint;
    };
    std::vector<Quad> quads;
    void beginFrame(const engine::Color4B&) override { quads.clear(); }
    void drawTexture(engine::Texture2D* t, const engine::Rect& src, const engine::Size& size,
                     const engine::AffineTransform& m, const engine::Color4B& tint, bool, bool) override {
        quads.push_back({t, src, size, m, tint});
    }
    void drawPolygon(const std::vector<engine::Vec2>&, const engine::Color4F&, float,
                     const engine::Color4F&) override {}
    bool readPixels(int, int, int, int, std::vector<uint8_t>&) override { return false; }
    int pixelWidth() const override { return 640; }
    int pixelHeight() const override { return 1136; }
};
