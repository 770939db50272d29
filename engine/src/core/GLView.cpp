/*
 * Maps between frame pixels, with y down from the top, and design units, with y up from the
 * bottom. A change of the frame size, design size or policy runs update(), which works out the
 * scales and the viewport that the conversions read.
 */
#include "engine/GLView.h"

#include "engine/Log.h"

#include <algorithm>

namespace engine {

Size GLView::defaultFrameSize() {
    return Size(640, 1136);
}

GLView* GLView::create(const std::string& name) {
    return makeAutoreleased<GLView>(name, defaultFrameSize());
}

GLView* GLView::createWithRect(const std::string& name, const Rect& rect) {
    return makeAutoreleased<GLView>(name, rect.size);
}

bool GLView::init(const std::string& name, const Size& frame) {
    _name = name;
    _frame = frame;
    _design = frame;
    update();
    return true;
}

void GLView::setFrameSize(float w, float h) {
    // A minimised window may report 0 x 0; the mapping would divide by it.
    if (w <= 0 || h <= 0) {
        log("GLView: frame size %.0f x %.0f ignored", double(w), double(h));
        return;
    }
    _frame = Size(w, h);
    // Until a design size is set the design follows the frame, which keeps the scale at 1.
    if (!_hasDesign) _design = _frame;
    update();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w <= 0 || h <= 0) return;
    _design = Size(w, h);
    _policy = policy;
    _hasDesign = true;
    update();
}

void GLView::update() {
    // A 320 x 480 design in a 640 x 1136 frame gives 2 and about 2.37. SHOW_ALL takes 2 for both,
    // so the viewport is 640 x 960 with 88 pixels free above and below.
    float sx = _frame.width / _design.width, sy = _frame.height / _design.height;
    switch (_policy) {
    case ResolutionPolicy::EXACT_FIT:
        break;
    case ResolutionPolicy::NO_BORDER:
        sx = sy = std::max(sx, sy);
        break;
    case ResolutionPolicy::SHOW_ALL:
        sx = sy = std::min(sx, sy);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        sx = sy;
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        sy = sx;
        break;
    }
    _scaleX = sx;
    _scaleY = sy;
    float vw = _design.width * sx, vh = _design.height * sy;
    // Centred; the origin is negative where the scaled design is larger than the frame, as under
    // NO_BORDER.
    _viewport = Rect((_frame.width - vw) / 2, (_frame.height - vh) / 2, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER) return Size(_frame.width / _scaleX, _frame.height / _scaleY);
    return _design;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        // The part cut off is shared between both sides: if 270 of 320 units are visible, x starts
        // at 25.
        return Vec2((_design.width - v.width) / 2, (_design.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

Vec2 GLView::frameToDesign(const Vec2& px) const {
    // In the SHOW_ALL example, pixel y 88 becomes 1048 from the bottom, and (1048 - 88) / 2 is
    // 480, the top of the design.
    float yUp = _frame.height - px.y;
    return Vec2((px.x - _viewport.origin.x) / _scaleX, (yUp - _viewport.origin.y) / _scaleY);
}

Vec2 GLView::designToFrame(const Vec2& d) const {
    float x = d.x * _scaleX + _viewport.origin.x;
    float yUp = d.y * _scaleY + _viewport.origin.y;
    return Vec2(x, _frame.height - yUp);
}

} // namespace engine
