/*
 * Keeps the scene tree: a parent holds a reference to each child, and transform, colour, opacity,
 * running state and drawing pass down from parent to child. Actions, timers and event listeners
 * live in the director's managers, filed under their node, and are paused or resumed there as the
 * node enters, exits, pauses or resumes. They are meant to run only while the node is running and
 * not paused. Adding a child to a running node enters it at once; removing it makes it exit first,
 * and cleanup also drops its actions and timers.
 */
#include "engine/Node.h"

#include "DirectorAccess.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Shared by all nodes, so that siblings with equal z are drawn in the order they were added or
// last reordered.
static unsigned g_arrival = 0;
unsigned Node::nextArrivalOrder() {
    return ++g_arrival;
}

Node* Node::create() {
    return makeAutoreleased<Node>();
}

Node::Node() = default;

Node::~Node() {
    for (Node* c : _children) {
        // A child may outlive this node if someone else holds it, and must not point back to a
        // dead parent.
        c->_parent = nullptr;
        c->release();
    }
    _children.clear();
    // The managers know this node by its address, so its entries must go before the memory does.
    if (detail::directorAlive()) {
        Director* d = Director::getInstance();
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

// ---- tree -------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Keeps the z order and tag the child has; a null child gets defaults here and is ignored by
    // the full overload.
    addChild(child, child ? child->_localZOrder : 0, child ? child->_tag : -1);
}

void Node::addChild(Node* child, int z) {
    addChild(child, z, child ? child->_tag : -1);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    // The walk starts at this node, so adding a node to itself is refused as well. Either case
    // would make a loop in the tree, and walks up or down it would not end.
    bool ancestor = false;
    for (const Node* p = this; p; p = p->_parent)
        ancestor |= p == child;
    if (child->_parent || ancestor) {
        log("Node::addChild: the child already has a parent or is this node's ancestor; not added");
        return;
    }
    // The parent's reference, given back in detachChild or in the destructor.
    child->retain();
    child->_parent = this;
    child->_localZOrder = z;
    child->_tag = tag;
    child->_arrivalOrder = nextArrivalOrder();
    _children.push_back(child);
    childrenChanged();
    // The child takes on the inherited values at once; 255 and white stand for no influence from
    // the parent.
    child->updateDisplayedOpacity(_cascadeOpacity ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColor ? _displayedColor : Color3B::WHITE);
    // The parent has already had both calls and will not pass them on again, so a late child gets
    // them here.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only; with equal tags the one added first is returned.
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

void Node::detachChild(Node* child, size_t, bool cleanup) {
    // The callbacks may change this node's children; find the child again after them.
    child->retain();
    // Exit comes before cleanup, so the child's exit callbacks still find its actions and timers
    // in place.
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    auto it = std::find(_children.begin(), _children.end(), child);
    // If a callback has already removed the child, the parent's reference is gone too, and only
    // the extra one taken above is released.
    if (it != _children.end()) {
        child->_parent = nullptr;
        _children.erase(it);
        childrenChanged();
        child->release();
    }
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, size_t(it - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The list is read afresh each round, as exit callbacks may change it.
    while (!_children.empty())
        detachChild(_children.back(), _children.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // This may drop the last reference, so the node may no longer exist when the call returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = z;
    // A new arrival number puts the child above its siblings of the same z, even when z itself
    // does not change.
    child->_arrivalOrder = nextArrivalOrder();
    childrenChanged();
}

void Node::setLocalZOrder(int z) {
    // Goes through the parent so that its sorted list is rebuilt; a node without a parent has no
    // list to update.
    if (_parent)
        _parent->reorderChild(this, z);
    else
        _localZOrder = z;
}

const std::vector<Node*>& Node::getSortedChildren() {
    // Sorts a copy, leaving _children in the order of adding. Arrival numbers settle equal z
    // values, so an unstable sort still gives a fixed order. The work is done again only after a
    // change.
    if (_childrenDirty || _sorted.size() != _children.size()) {
        _sorted = _children;
        std::sort(_sorted.begin(), _sorted.end(), [](const Node* a, const Node* b) {
            if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
            return a->_arrivalOrder < b->_arrivalOrder;
        });
        _childrenDirty = false;
    }
    return _sorted;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent)
        n = n->_parent;
    // Null when the topmost node is not a scene, as in a tree that has not been added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---- geometry ---------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    _position = p;
}
void Node::setAnchorPoint(const Vec2& a) {
    _anchorPoint = a;
}
void Node::setContentSize(const Size& s) {
    _contentSize = s;
}
void Node::setScale(float s) {
    _scaleX = _scaleY = s;
}
void Node::setScale(float sx, float sy) {
    _scaleX = sx;
    _scaleY = sy;
}
void Node::setScaleX(float s) {
    _scaleX = s;
}
void Node::setScaleY(float s) {
    _scaleY = s;
}
void Node::setRotation(float d) {
    _rotation = d;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchor = ignore;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = _position;
    // The position then means the unscaled, unrotated lower left corner, while scale and rotation
    // still turn about the anchor.
    if (_ignoreAnchor) pos += ap;
    // Rotation is clockwise in degrees with y up.
    float rad = _rotation * float(M_PI) / 180.f;
    float cs = std::cos(rad), sn = std::sin(rad);
    if (_rotation == 0) {
        cs = 1;
        sn = 0;
    }
    AffineTransform t;
    // The first column is where the x axis goes: at 90 degrees and scale 1 it is (0, -1), pointing
    // down, which is clockwise with y up.
    t.a = cs * _scaleX;
    t.b = -sn * _scaleX;
    t.c = sn * _scaleY;
    t.d = cs * _scaleY;
    // translate by -anchor, then scale/rotate, then to position
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so a point passes through this node's transform first and
    // the root's last.
    for (const Node* p = _parent; p; p = p->_parent)
        t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // The AR forms measure from the anchor point instead of the lower left corner.
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space. All four corners are needed, since rotation or a negative
    // scale changes which one is outermost: a 100 x 50 node turned by 90 degrees gives 50 x 100.
    AffineTransform t = getNodeToParentTransform();
    Vec2 p[4] = {t.apply({0, 0}), t.apply({_contentSize.width, 0}), t.apply({0, _contentSize.height}),
                 t.apply({_contentSize.width, _contentSize.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- colour -------------------------------------------------------------------

void Node::setOpacity(uint8_t o) {
    _opacity = o;
    updateDisplayedOpacity(_parent && _parent->_cascadeOpacity ? _parent->_displayedOpacity : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Rounds down: 128 under a parent shown at 128 gives 16384 / 255 = 64. A node that does not
    // cascade stops the parent's value from reaching its children.
    _displayedOpacity = uint8_t(unsigned(_opacity) * parentOpacity / 255);
    if (_cascadeOpacity)
        for (Node* c : _children)
            c->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setColor(const Color3B& c) {
    _color = c;
    updateDisplayedColor(_parent && _parent->_cascadeColor ? _parent->_displayedColor : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& p) {
    _displayedColor =
        Color3B(uint8_t(_color.r * p.r / 255), uint8_t(_color.g * p.g / 255), uint8_t(_color.b * p.b / 255));
    if (_cascadeColor)
        for (Node* c : _children)
            c->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeOpacityEnabled(bool on) {
    _cascadeOpacity = on;
    // Switching off gives the children 255, which undoes what they had inherited.
    for (Node* c : _children)
        c->updateDisplayedOpacity(on ? _displayedOpacity : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    _cascadeColor = on;
    for (Node* c : _children)
        c->updateDisplayedColor(on ? _displayedColor : Color3B::WHITE);
}

// ---- lifecycle ----------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are entered, so a child added during their callbacks is entered by
    // addChild itself.
    _running = true;
    // Children may be removed by their own onEnter; walk a copy.
    std::vector<Node*> copy = _children;
    // Keeps the copied children alive even if a callback removes them.
    for (Node* c : copy)
        c->retain();
    for (Node* c : copy) {
        // Skips a child that was removed meanwhile, and one that is already running, so that none
        // enters twice.
        if (c->_parent == this && !c->_running) c->onEnter();
        c->release();
    }
    // A node paused by pause() stays paused through exit and entry until resume() is called.
    if (!_paused) {
        Director* d = Director::getInstance();
        d->getScheduler()->resumeTarget(this);
        d->getActionManager()->resumeTarget(this);
        d->getEventDispatcher()->resumeEventListenersForTarget(this);
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> copy = _children;
    for (Node* c : copy)
        c->retain();
    for (Node* c : copy) {
        if (c->_parent == this) c->onEnterTransitionDidFinish();
        c->release();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> copy = _children;
    for (Node* c : copy)
        c->retain();
    for (Node* c : copy) {
        if (c->_parent == this) c->onExitTransitionDidStart();
        c->release();
    }
}

void Node::onExit() {
    Director* d = Director::getInstance();
    // Only pauses: actions, timers and listeners stay registered and go on if the node enters
    // again. cleanup() is what removes the first two.
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
    _running = false;
    std::vector<Node*> copy = _children;
    for (Node* c : copy)
        c->retain();
    for (Node* c : copy) {
        if (c->_running) c->onExit();
        c->release();
    }
}

void Node::cleanup() {
    // Works down the whole subtree. Event listeners are left alone here; they go with the
    // destructor.
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : _children)
        c->cleanup();
}

// ---- actions ------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Added paused if the node is off stage or paused; onEnter or resume starts it later. The
    // timers below follow the same rule.
    Director::getInstance()->getActionManager()->addAction(action, this, !_running || _paused);
    return action;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* a) {
    Director::getInstance()->getActionManager()->removeAction(a);
}
void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
int Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- scheduling ---------------------------------------------------------------

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback holds a plain pointer to this node, so it must be unscheduled before the node
    // is gone; cleanup and the destructor do that.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, priority, !_running || _paused,
                                                            [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& cb, float interval, const std::string& key) {
    schedule(cb, interval, REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(cb, this, interval, repeat, delay, !_running || _paused,
                                                      key);
}

void Node::scheduleOnce(const std::function<void(float)>& cb, float delay, const std::string& key) {
    // A repeat count of 0 means a single call, after the delay.
    schedule(cb, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void Node::pause() {
    // Affects this node only; its children go on running.
    _paused = true;
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _paused = false;
    // Off stage only the flag is cleared, and onEnter resumes the managers' entries later.
    if (!_running) return;
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---- drawing ------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parent) {
    // Hides the whole subtree, as the children are not visited either.
    if (!_visible) return;
    AffineTransform t = parent.concat(getNodeToParentTransform());
    const std::vector<Node*>& kids = getSortedChildren();
    size_t i = 0;
    // Children with negative z go behind the node's own picture, the others in front: with z of
    // -1, 0 and 2 the order is -1, the node, 0, 2.
    for (; i < kids.size() && kids[i]->_localZOrder < 0; ++i)
        kids[i]->visit(renderer, t);
    draw(renderer, t);
    for (; i < kids.size(); ++i)
        kids[i]->visit(renderer, t);
}

// A plain node draws nothing itself and serves to group its children.
void Node::draw(Renderer*, const AffineTransform&) {}

} // namespace engine
