/*
 * Collects filled polygons in the node's own space and hands them to the renderer, in the order
 * added, each time draw runs. The stored points are never altered, so shapes stay until removed
 * elsewhere and follow the node's transform and opacity.
 */
#include "engine/DrawNode.h"

#include "engine/Renderer.h"

namespace engine {

DrawNode* DrawNode::create() {
    return makeAutoreleased<DrawNode>();
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!points || count < 3) return;
    // The points are copied, so the caller's array may go once this returns.
    _polygons.push_back({std::vector<Vec2>(points, points + count), fill, border, borderWidth});
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 pts[] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPolygon(pts, 4, color, 0, color);
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform) {
    if (_displayedOpacity == 0) return;
    float k = _displayedOpacity / 255.f;
    for (const auto& p : _polygons) {
        _scratch.resize(p.points.size());
        for (size_t i = 0; i < p.points.size(); ++i)
            _scratch[i] = transform.apply(p.points[i]);
        Color4F fill = p.fill, border = p.border;
        fill.a *= k;
        border.a *= k;
        // The renderer takes the border width in world units: scale it with the node.
        float sx = std::sqrt(transform.a * transform.a + transform.b * transform.b);
        // sx is the length of the transformed x axis, so rotation alone leaves it at 1; a = 0, b =
        // 2 gives 2.
        renderer->drawPolygon(_scratch, fill, p.borderWidth * sx, border);
    }
}

} // namespace engine
