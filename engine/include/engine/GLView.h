// The GL-view stand-in: the frame (window or offscreen surface) size in pixels,
// the design resolution and its policy, and the mapping between the two.
// SHOW_ALL keeps the whole design visible, scaling uniformly and letterboxing.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <string>

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH };

class GLView : public Ref {
public:
    static GLView* create(const std::string& name);
    static GLView* createWithRect(const std::string& name, const Rect& rect);
    bool init(const std::string& name, const Size& frame);

    const std::string& getName() const { return _name; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frame; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _design; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The frame area (pixels, origin bottom-left) the design maps onto.
    const Rect& getViewPortRect() const { return _viewport; }

    // Frame pixels (origin top-left, y down, as the OS reports) to design units, and back.
    Vec2 frameToDesign(const Vec2& pixel) const;
    Vec2 designToFrame(const Vec2& design) const;

    static Size defaultFrameSize();

private:
    void update();
    std::string _name;
    Size _frame{640, 1136};
    Size _design{640, 1136};
    ResolutionPolicy _policy = ResolutionPolicy::SHOW_ALL;
    bool _hasDesign = false;
    float _scaleX = 1, _scaleY = 1;
    Rect _viewport{0, 0, 640, 1136};
};

} // namespace engine
