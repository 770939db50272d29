// A push button: a nine-slice background per state, an optional title on top,
// zoom while pressed, and handlers for control events.
//
//   auto* b = ControlButton::create(Scale9Sprite::create("system/btn01.png"));
//   b->setPreferredSize(Size(200, 80));
//   b->setZoomOnTouchDown(true);
//   b->addTouchUpInside([](Ref* sender, ControlEvent) { ... });
//
// Once in the running scene the button listens to touches with scene-graph
// priority and swallows the touches it takes. A touch that begins inside its
// bounding box (in the parent's space) presses it: TOUCH_DOWN, highlighted look,
// scale 1.1 when zooming. Moving out and back sends DRAG_EXIT / DRAG_ENTER and
// the look follows. Lifting inside sends TOUCH_UP_INSIDE, outside
// TOUCH_UP_OUTSIDE only. Disabled or hidden buttons take no touches. Handlers may
// remove or destroy the button. Opacity and colour cascade to the pictures and title.
#pragma once

#include "engine/Node.h"

#include <functional>
#include <vector>

namespace engine {

class EventListenerTouchOneByOne;
class Scale9Sprite;
class Touch;

enum class ControlEvent : unsigned {
    TOUCH_DOWN = 1 << 0,
    DRAG_INSIDE = 1 << 1,
    DRAG_OUTSIDE = 1 << 2,
    DRAG_ENTER = 1 << 3,
    DRAG_EXIT = 1 << 4,
    TOUCH_UP_INSIDE = 1 << 5,
    TOUCH_UP_OUTSIDE = 1 << 6,
    TOUCH_CANCEL = 1 << 7,
    VALUE_CHANGED = 1 << 8,
};
inline ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return ControlEvent(unsigned(a) | unsigned(b));
}
inline bool operator&(ControlEvent a, ControlEvent b) {
    return (unsigned(a) & unsigned(b)) != 0;
}

class ControlButton : public Node {
public:
    enum class State { NORMAL, HIGH_LIGHTED, DISABLED, SELECTED };
    using Handler = std::function<void(Ref* sender, ControlEvent event)>;

    static ControlButton* create(Scale9Sprite* background);
    // title: any node (usually a Label), centred over the background.
    static ControlButton* create(Node* title, Scale9Sprite* background);
    bool initWithTitleAndBackground(Node* title, Scale9Sprite* background);

    // Replaces the state's background; a state without one shows the normal background.
    void setBackgroundSpriteForState(Scale9Sprite* sprite, State state);
    Scale9Sprite* getBackgroundSpriteForState(State state) const;
    // The background shown now.
    Scale9Sprite* getBackgroundSprite() const;
    Node* getTitle() const { return _title; }

    // Every background is drawn at this size and it is the button's content size.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return _preferredSize; }

    void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    static constexpr float ZOOM_SCALE = 1.1f;

    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlighted; }
    bool isPushed() const { return _pushed; }
    State getState() const;

    // events: one or more ControlEvent values or-ed together.
    void addHandler(ControlEvent events, Handler handler);
    void addTouchUpInside(Handler handler) { addHandler(ControlEvent::TOUCH_UP_INSIDE, std::move(handler)); }
    void removeAllHandlers() { _handlers.clear(); }
    // Runs the handlers registered for `event`.
    void sendActionsForControlEvents(ControlEvent event);

    // Whether a point of the world (the scene's space) is inside the button's box.
    bool isTouchInside(Touch* touch) const;
    bool isPointInside(const Vec2& world) const;

    void onEnter() override;

    ControlButton();

protected:
    ~ControlButton() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    void needsLayout();

    Node* _title = nullptr;
    Scale9Sprite* _backgrounds[4] = {nullptr, nullptr, nullptr, nullptr};
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    bool _enabled = true, _selected = false, _highlighted = false, _pushed = false;
    float _scaleBeforeZoom = 1.f, _scaleYBeforeZoom = 1.f;
    bool _zoomed = false;
    std::vector<std::pair<ControlEvent, Handler>> _handlers;
    EventListenerTouchOneByOne* _listener = nullptr;
};

} // namespace engine
