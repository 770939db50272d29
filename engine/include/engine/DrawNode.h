// A node that draws filled polygons (convex or not) in its own space, each with
// a fill colour (alpha blended) and an optional border. The node's displayed
// opacity scales every colour's alpha, so it fades with its parent.
//
//   auto* d = DrawNode::create();
//   Vec2 quad[] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
//   d->drawPolygon(quad, 4, Color4F(0, 0, 0, 0.75f), 0, Color4F(0, 0, 0, 0));
#pragma once

#include "engine/Node.h"

#include <vector>

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create();

    // Fewer than three points draw nothing.
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& border) {
        drawPolygon(points.data(), int(points.size()), fill, borderWidth, border);
    }
    // The axis-aligned rectangle with corners `origin` and `destination`.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear() { _polygons.clear(); }
    size_t getPolygonCount() const { return _polygons.size(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    struct Polygon {
        std::vector<Vec2> points;
        Color4F fill, border;
        float borderWidth;
    };
    std::vector<Polygon> _polygons;
    std::vector<Vec2> _scratch;
};

} // namespace engine
