/*
 * Runs a push button that shows a stretchable background for its current state and reports touches
 * to registered handlers. The touch callbacks change the pressed and highlighted flags; the state
 * setters call needsLayout, which picks the visible background through getState and resizes and
 * centres the parts. The callbacks then hand an event to sendActionsForControlEvents, which runs
 * the handlers whose mask matches. The flag _pushed marks a press in progress, and later touch
 * events are reported only if it is still set. Init creates the listener that onEnter registers,
 * so it has to come first.
 */
#include "engine/ControlButton.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scale9Sprite.h"

#include <algorithm>

namespace engine {

namespace {
// Room around a title when no preferred size is set.
constexpr float TITLE_MARGIN_X = 8, TITLE_MARGIN_Y = 2;
} // namespace

ControlButton::ControlButton() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

ControlButton::~ControlButton() {
    // These releases pair with the retains taken when the backgrounds, title and listener were
    // stored.
    for (Scale9Sprite*& b : _backgrounds)
        if (b) b->release();
    if (_title) _title->release();
    if (_listener) _listener->release();
}

ControlButton* ControlButton::create(Scale9Sprite* background) {
    return create(nullptr, background);
}

ControlButton* ControlButton::create(Node* title, Scale9Sprite* background) {
    return makeAutoreleasedWith<ControlButton>(
        [&](ControlButton* b) { return b->initWithTitleAndBackground(title, background); });
}

bool ControlButton::initWithTitleAndBackground(Node* title, Scale9Sprite* background) {
    // Either part alone is enough to build a button; init fails only when both are null.
    if (!title && !background) return false;
    // Fading or tinting the button fades or tints its pictures and title.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    if (title) {
        title->retain();
        _title = title;
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Z-order 1 draws the title above the backgrounds, which are added at 0.
        addChild(title, 1);
    }
    _listener = EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    _listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    // Setting a background already ends in needsLayout, so only a button with just a title has to
    // ask for it here.
    if (background)
        setBackgroundSpriteForState(background, State::NORMAL);
    else
        needsLayout();
    return true;
}

void ControlButton::onEnter() {
    Node::onEnter();
    // Registered on the first entry (and again after the dispatcher was cleared);
    // leaving the scene only pauses it.
    if (!_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                              this);
}

// ---- look -----------------------------------------------------------------------

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, State state) {
    Scale9Sprite*& slot = _backgrounds[int(state)];
    // Setting the same sprite again stops here; going on would remove and release it before adding
    // it back.
    if (slot == sprite) return;
    if (slot) {
        removeChild(slot, true);
        slot->release();
    }
    slot = sprite;
    if (sprite) {
        // Retain before detaching: the old parent may hold the last reference to the sprite.
        sprite->retain();
        sprite->removeFromParent();
        addChild(sprite, 0);
    }
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const {
    return _backgrounds[int(state)];
}

// A state without a background of its own borrows the NORMAL one, so the result is null only when
// that is missing too.
Scale9Sprite* ControlButton::getBackgroundSprite() const {
    Scale9Sprite* s = _backgrounds[int(getState())];
    return s ? s : _backgrounds[int(State::NORMAL)];
}

// The order is the priority: a selected button reports HIGH_LIGHTED while pressed, and DISABLED as
// soon as it is disabled, whatever the other flags say.
ControlButton::State ControlButton::getState() const {
    if (!_enabled) return State::DISABLED;
    if (_highlighted) return State::HIGH_LIGHTED;
    if (_selected) return State::SELECTED;
    return State::NORMAL;
}

void ControlButton::setPreferredSize(const Size& size) {
    _preferredSize = size;
    needsLayout();
}

// Works at once rather than marking the button for later, so size and visible background are up to
// date when a setter returns.
void ControlButton::needsLayout() {
    Size size = _preferredSize;
    // One missing dimension discards the whole preferred size: 200 x 0 counts as no size at all.
    if (size.width <= 0 || size.height <= 0) {
        Scale9Sprite* normal = _backgrounds[int(State::NORMAL)];
        size = normal ? normal->getContentSize() : Size::ZERO;
        if (_title) {
            // Example: a 60 x 40 background with a 100 x 20 title gives max(60, 116) by max(40,
            // 24), so the button becomes 116 x 40.
            const Size& t = _title->getContentSize();
            size.width = std::max(size.width, t.width + 2 * TITLE_MARGIN_X);
            size.height = std::max(size.height, t.height + 2 * TITLE_MARGIN_Y);
        }
    }
    setContentSize(size);
    Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    Scale9Sprite* shown = getBackgroundSprite();
    for (Scale9Sprite* b : _backgrounds) {
        if (!b) continue;
        b->setPreferredSize(size);
        b->setAnchorPoint(Vec2(0.5f, 0.5f));
        b->setPosition(centre);
        b->setVisible(b == shown);
    }
    if (_title) _title->setPosition(centre);
}

void ControlButton::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // A press in progress ends without firing.
    if (!enabled && _pushed) {
        _pushed = false;
        setHighlighted(false);
    }
    // Needed even after the call above, because setHighlighted returns early when the finger had
    // already slid off the button.
    needsLayout();
}

void ControlButton::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted) return;
    _highlighted = highlighted;
    if (highlighted && _zoomOnTouchDown) {
        // Both axes are saved, so a button scaled unevenly gets its own proportions back on
        // release. A scale set by other code during the zoom is overwritten then.
        _scaleBeforeZoom = getScaleX();
        _scaleYBeforeZoom = getScaleY();
        setScale(_scaleBeforeZoom * ZOOM_SCALE, _scaleYBeforeZoom * ZOOM_SCALE);
        // Remembers that the zoom was really applied, so the scale is restored even if
        // _zoomOnTouchDown is switched off during the press.
        _zoomed = true;
    } else if (!highlighted && _zoomed) {
        setScale(_scaleBeforeZoom, _scaleYBeforeZoom);
        _zoomed = false;
    }
    needsLayout();
}

// ---- events ---------------------------------------------------------------------

void ControlButton::addHandler(ControlEvent events, Handler handler) {
    // The mask may combine several events. Empty handlers are dropped, since calling one later
    // would throw.
    if (handler) _handlers.emplace_back(events, std::move(handler));
}

void ControlButton::sendActionsForControlEvents(ControlEvent event) {
    // Matching handlers are copied first, because one of them may add handlers and so reallocate
    // _handlers during the loop. Handlers added that way wait for the next event.
    std::vector<Handler> run;
    for (auto& [mask, h] : _handlers)
        if (mask & event) run.push_back(h);
    if (run.empty()) return;
    // A handler may remove the button; keep it alive until all have run.
    retain();
    for (auto& h : run)
        h(this, event);
    release();
}

bool ControlButton::isPointInside(const Vec2& world) const {
    // The bounding box is in the parent's coordinates, so the point is converted to the parent's
    // space and not to the button's own.
    Vec2 p = _parent ? _parent->convertToNodeSpace(world) : world;
    return getBoundingBox().containsPoint(p);
}

bool ControlButton::isTouchInside(Touch* touch) const {
    return touch && isPointInside(touch->getLocation());
}

bool ControlButton::onTouchBegan(Touch* touch) {
    // A second finger is refused while _pushed is set, so one press is followed at a time.
    if (!_enabled || !_visible || _pushed || !isTouchInside(touch)) return false;
    _pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
    // A selected button loses its highlight on the first move and sends no drag events, but its
    // release is still reported because _pushed stays set.
    if (!_enabled || !_pushed || _selected) {
        setHighlighted(false);
        return;
    }
    // The highlight doubles as the record of where the finger was last. Sliding off sends
    // DRAG_EXIT once, further moves outside send DRAG_OUTSIDE, and coming back sends DRAG_ENTER
    // once before DRAG_INSIDE.
    bool inside = isTouchInside(touch);
    if (inside && !_highlighted) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(ControlEvent::DRAG_INSIDE);
    } else if (_highlighted) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(ControlEvent::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch) {
    // A press ended early by setEnabled(false) has cleared _pushed, so lifting the finger
    // afterwards reports nothing.
    if (!_pushed) return;
    _pushed = false;
    // Clearing the highlight first restores the scale, so the inside test below uses the button's
    // resting size and handlers see it already at rest.
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? ControlEvent::TOUCH_UP_INSIDE
                                                     : ControlEvent::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled() {
    if (!_pushed) return;
    _pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TOUCH_CANCEL);
}

} // namespace engine
