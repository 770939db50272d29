/*
 * Builds scenes and layers sized to the window, and draws a colour layer as one filled quad. The
 * create() functions go through the autorelease helpers, and each init sets up the anchor and the
 * content size; LayerColor puts its own size, colour and opacity on top of Layer's setup.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

Scene* Scene::create() {
    return makeAutoreleased<Scene>();
}

bool Scene::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() {
    return makeAutoreleased<Layer>();
}

bool Layer::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create() {
    return makeAutoreleased<LayerColor>();
}
LayerColor* LayerColor::create(const Color4B& c) {
    return makeAutoreleasedWith<LayerColor>([&](LayerColor* l) { return l->initWithColor(c); });
}
LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
    return makeAutoreleasedWith<LayerColor>([&](LayerColor* l) { return l->initWithColor(c, w, h); });
}

bool LayerColor::initWithColor(const Color4B& c) {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(c, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& c, float w, float h) {
    // Runs first because it sets the window size, which the next line replaces with w by h.
    Layer::init();
    setContentSize(Size(w, h));
    _color = Color3B(c.r, c.g, c.b);
    // draw() reads only the displayed colour and opacity, so they are set along with the layer's
    // own.
    _displayedColor = _color;
    _opacity = _displayedOpacity = c.a;
    return true;
}

void LayerColor::draw(Renderer* r, const AffineTransform& t) {
    if (_displayedOpacity == 0) return;
    const Size& s = _contentSize;
    // One corner list for every layer: drawing allocates nothing per frame.
    static thread_local std::vector<Vec2> pts(4);
    // The corners go round the rectangle in order, so the polygon's edges do not cross.
    pts[0] = t.apply({0, 0});
    pts[1] = t.apply({s.width, 0});
    pts[2] = t.apply({s.width, s.height});
    pts[3] = t.apply({0, s.height});
    Color4F fill(Color4B(_displayedColor, _displayedOpacity));
    r->drawPolygon(pts, fill, 0, Color4F(0, 0, 0, 0));
}

} // namespace engine
