/*
 * Delivers touch and key input to registered listeners. Input is queued and then dispatched in
 * order by processQueuedInput(); the start of a touch is offered to listeners in priority order,
 * and those that claim it receive its later phases, while keys are offered afresh each time. Impl
 * holds one reference to each registered listener, an index by node and the claims of live
 * touches, and these must change together, so registration and removal go through add() and
 * unregister(). Callbacks may add or remove listeners, so dispatch works on retained snapshots and
 * tests each listener again before calling it.
 */
#include "engine/Events.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

namespace engine {

namespace {
const char* const TAG = "EventDispatcher";
} // namespace

void Touch::setTouchInfo(int id, const Vec2& point) {
    _id = id;
    // The first call sets all three points, so a new touch shows no movement yet; later calls
    // shift the current point into _previous and leave _start alone.
    if (!_started) {
        _start = _previous = _point = point;
        _started = true;
    } else {
        _previous = _point;
        _point = point;
    }
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

struct EventDispatcher::Impl {
    struct Input {
        bool isTouch;
        TouchPhase phase;
        int id;
        Vec2 point;
        KeyCode key;
        bool pressed;
    };

    // Registration order; each entry holds one reference. A removed listener
    // leaves a null slot, squeezed out once they are half of the slots.
    std::vector<EventListener*> listeners;
    // Slot of each listener in `listeners`, so removal needs no search; squeeze() rewrites it when
    // slots move.
    std::unordered_map<EventListener*, size_t> where;
    size_t holes = 0;
    // Scene-graph listeners of each node, in registration order.
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
    // Claimers of each live touch, in the order they claimed it.
    std::map<int, std::vector<EventListenerTouchOneByOne*>> claims;
    // Shared so a touch ended by a re-entrant dispatch stays valid for the outer one.
    std::map<int, std::shared_ptr<Touch>> touches;
    std::vector<Input> queue;

    size_t count() const { return listeners.size() - holes; }

    void add(EventListener* l) {
        where[l] = listeners.size();
        listeners.push_back(l);
        if (l->_node) byNode[l->_node].push_back(l);
    }

    const std::vector<EventListener*>* ofNode(const Node* n) const {
        auto it = byNode.find(n);
        return it == byNode.end() ? nullptr : &it->second;
    }

    void unregister(EventListener* l) {
        auto w = where.find(l);
        if (w == where.end()) return;
        listeners[w->second] = nullptr;
        where.erase(w);
        ++holes;
        // Trailing nulls are dropped at once, which keeps the last slot filled, as last() and
        // removeAllEventListeners() rely on.
        while (!listeners.empty() && !listeners.back()) {
            listeners.pop_back();
            --holes;
        }
        // Squeezing only past half keeps removal cheap on average: with 5 slots, 2 holes are left
        // alone and a third triggers it.
        if (holes > listeners.size() / 2) squeeze();
        if (l->_node) {
            auto b = byNode.find(l->_node);
            if (b != byNode.end()) {
                auto& v = b->second;
                v.erase(std::remove(v.begin(), v.end(), l), v.end());
                if (v.empty()) byNode.erase(b);
            }
        }
        // A dispatch in progress may still have this listener in its snapshot; active() reads this
        // flag and skips it.
        l->_registered = false;
        l->_node = nullptr;
        if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
            auto* t = static_cast<EventListenerTouchOneByOne*>(l);
            // Claims are recorded on both sides, in the listener by id and in `claims` by touch,
            // so both are cleared here; otherwise `claims` would keep a pointer without a
            // reference behind it.
            for (int id : t->_claimed) {
                auto c = claims.find(id);
                if (c == claims.end()) continue;
                auto& v = c->second;
                v.erase(std::remove(v.begin(), v.end(), t), v.end());
                if (v.empty()) claims.erase(c);
            }
            t->_claimed.clear();
        }
        // Comes last, because it may destroy the listener.
        l->release();
    }

    // Moves the survivors forward in place, keeping registration order; `keep` never passes the
    // slot being read, so nothing unread is overwritten.
    void squeeze() {
        size_t keep = 0;
        for (EventListener* l : listeners) {
            if (!l) continue;
            where[l] = keep;
            listeners[keep++] = l;
        }
        listeners.resize(keep);
        holes = 0;
    }

    // The last registered listener still held (the last slot is never a hole), or null.
    EventListener* last() const { return listeners.empty() ? nullptr : listeners.back(); }

    // Ends one touch's claims on both sides while its listeners stay registered; unregister() does
    // the reverse, ending one listener's claims on its touches.
    void dropClaims(int id) {
        auto c = claims.find(id);
        if (c == claims.end()) return;
        for (auto* l : c->second) {
            auto& ids = l->_claimed;
            ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        }
        claims.erase(c);
    }

    // The nodes holding listeners, in the order Node::visit draws them: children
    // with z < 0, the node, the rest.
    void listenedInDrawOrder(Node* n, std::vector<Node*>& out) const {
        const std::vector<Node*>& kids = n->getSortedChildren();
        // One index serves both loops: the first stops at the first child with z of 0 or more and
        // the second goes on from there, which needs the children in ascending z.
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
            listenedInDrawOrder(kids[i], out);
        if (byNode.count(n)) out.push_back(n);
        for (; i < kids.size(); ++i)
            listenedInDrawOrder(kids[i], out);
    }

    // Listeners of `type` in the order they are asked, each retained for the caller.
    std::vector<EventListener*> ordered(EventListener::Type type) {
        // Asked in three groups: negative fixed priorities, scene-graph listeners, then positive
        // ones. Priorities 5, -1 and 2 come out as -1, the node listeners, 2, 5.
        std::vector<EventListener*> negative, positive;
        for (EventListener* l : listeners) {
            if (!l || l->getType() != type || l->_node) continue;
            if (l->_fixedPriority < 0)
                negative.push_back(l);
            else
                positive.push_back(l);
        }
        auto byPriority = [](const EventListener* a, const EventListener* b) {
            return a->_fixedPriority < b->_fixedPriority;
        };
        // Stable sorts, so listeners of equal priority stay in registration order.
        std::stable_sort(negative.begin(), negative.end(), byPriority);
        std::stable_sort(positive.begin(), positive.end(), byPriority);

        std::vector<EventListener*> out = negative;
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!byNode.empty() && scene) {
            // Drawn last is asked first; on one node, registration order. Nodes
            // outside the running scene are not reached.
            std::vector<Node*> drawn;
            listenedInDrawOrder(scene, drawn);
            // at() cannot fail here, since listenedInDrawOrder() lists only nodes found in byNode.
            for (auto n = drawn.rbegin(); n != drawn.rend(); ++n)
                for (EventListener* l : byNode.at(*n))
                    if (l->getType() == type) out.push_back(l);
        }
        out.insert(out.end(), positive.begin(), positive.end());
        for (EventListener* l : out)
            l->retain();
        return out;
    }

    // Whether `l` may be called now; nodes are checked only while registered (else they may be gone).
    static bool active(const EventListener* l) {
        if (!l->_registered || !l->_enabled || l->_paused) return false;
        if (l->_node && !l->_node->isRunning()) return false;
        return true;
    }

    static bool shown(const Node* n) {
        for (; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }

    static void releaseAll(std::vector<EventListener*>& v) {
        for (EventListener* l : v)
            l->release();
        v.clear();
    }

    // Asks listeners in turn until one both claims and swallows the touch or the event is stopped;
    // if none swallows it, several may claim the same touch.
    void began(const std::shared_ptr<Touch>& touch) {
        int id = touch->getID();
        std::vector<EventListener*> asked = ordered(EventListener::Type::TOUCH_ONE_BY_ONE);
        Event event(Event::Type::TOUCH);
        for (EventListener* base : asked) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!active(l) || !l->onTouchBegan) continue;
            if (l->_node && !shown(l->_node)) continue;
            event.setCurrentTarget(l->_node);
            bool claimed = l->onTouchBegan(touch.get(), &event);
            // The callback may have removed its own listener; a claim recorded after unregister()
            // would leave `claims` with a pointer it holds no reference for.
            if (claimed && l->_registered) {
                l->_claimed.push_back(id);
                claims[id].push_back(l);
            }
            // Goes by the returned value, so a listener that removed itself while claiming still
            // swallows the touch.
            if ((claimed && l->_swallow) || event.isStopped()) break;
        }
        releaseAll(asked);
    }

    void follow(TouchPhase phase, const std::shared_ptr<Touch>& touch) {
        int id = touch->getID();
        std::vector<EventListener*> to;
        auto c = claims.find(id);
        // Copied and then retained, because a callback may remove listeners, which edits the claim
        // list.
        if (c != claims.end()) to.assign(c->second.begin(), c->second.end());
        for (EventListener* l : to)
            l->retain();
        if (phase != TouchPhase::MOVED) {
            // The touch is taken off the books before the callbacks run, so one that begins a new
            // touch on this id does not have it erased here; the caller's shared_ptr keeps the
            // ending touch alive.
            dropClaims(id);
            touches.erase(id);
        }
        Event event(Event::Type::TOUCH);
        for (EventListener* base : to) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            // Visibility is not tested here, unlike in began(), so a listener whose node was
            // hidden during the touch still hears how it ends.
            if (!active(l)) continue;
            event.setCurrentTarget(l->_node);
            auto& cb = phase == TouchPhase::MOVED   ? l->onTouchMoved
                       : phase == TouchPhase::ENDED ? l->onTouchEnded
                                                    : l->onTouchCancelled;
            if (cb) cb(touch.get(), &event);
            if (event.isStopped()) break;
        }
        releaseAll(to);
    }
};

EventDispatcher::EventDispatcher() : _impl(new Impl) {}

EventDispatcher::~EventDispatcher() {
    // Runs while _impl still exists, to give back the reference held on each listener.
    removeAllEventListeners();
    delete _impl;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logTagged(TAG, "scene-graph listener needs a listener and a node; ignored");
        return;
    }
    registerListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (priority == 0) {
        logTagged(TAG, "fixed priority 0 is reserved for scene-graph listeners; ignored");
        return;
    }
    registerListener(listener, nullptr, priority);
}

void EventDispatcher::registerListener(EventListener* listener, Node* node, int priority) {
    // One registration at a time: the node and priority are stored in the listener itself, so a
    // second would overwrite the first.
    if (listener->_registered) {
        logTagged(TAG, "listener is already registered; ignored");
        return;
    }
    listener->retain();
    listener->_registered = true;
    listener->_node = node;
    listener->_fixedPriority = priority;
    // A listener on a node that is not running yet starts paused, until
    // resumeEventListenersForTarget() lifts it; without a node it starts active.
    listener->_paused = node && (!node->isRunning() || node->isPaused());
    _impl->add(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) _impl->unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    if (const auto* own = _impl->ofNode(target)) {
        // Copied: unregistering changes the node's list.
        std::vector<EventListener*> mine = *own;
        for (EventListener* l : mine)
            _impl->unregister(l);
    }
    if (recursive) {
        // Copy: nothing here should change the tree, but a child list is cheap to copy.
        std::vector<Node*> kids = target->getChildren();
        for (Node* c : kids)
            removeEventListenersForTarget(c, true);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    if (const auto* own = _impl->ofNode(target))
        for (EventListener* l : *own)
            l->_paused = true;
    if (recursive)
        for (Node* c : target->getChildren())
            pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    if (const auto* own = _impl->ofNode(target))
        for (EventListener* l : *own)
            l->_paused = false;
    if (recursive)
        for (Node* c : target->getChildren())
            resumeEventListenersForTarget(c, true);
}

void EventDispatcher::removeAllEventListeners() {
    // Taken from the back, so each removal pops its slot and leaves no hole; asking last() afresh
    // each time also covers a listener added while another is being destroyed.
    while (EventListener* l = _impl->last())
        _impl->unregister(l);
    _impl->claims.clear();
    _impl->touches.clear();
}

size_t EventDispatcher::listenerCount() const {
    return _impl->count();
}

void EventDispatcher::queueTouch(TouchPhase phase, int id, const Vec2& point) {
    _impl->queue.push_back({true, phase, id, point, KeyCode::KEY_NONE, false});
}

void EventDispatcher::queueKey(KeyCode key, bool pressed) {
    _impl->queue.push_back({false, TouchPhase::BEGAN, 0, Vec2(), key, pressed});
}

void EventDispatcher::processQueuedInput() {
    // Input queued by a callback waits for the next frame.
    std::vector<Impl::Input> batch;
    batch.swap(_impl->queue);
    for (const auto& in : batch) {
        if (in.isTouch)
            dispatchTouch(in.phase, in.id, in.point);
        else
            dispatchKey(in.key, in.pressed);
    }
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& point) {
    // Every phase is dropped during a transition, the end of a touch included; a touch left over
    // this way is cancelled by the next BEGAN on its id.
    if (Director::getInstance()->isInTransition()) return;
    if (phase == TouchPhase::BEGAN) {
        // A new touch on an id still held means its end was lost: cancel it first.
        auto old = _impl->touches.find(id);
        if (old != _impl->touches.end()) {
            // Held by a copy of the pointer, since follow() erases the map entry that `old` refers
            // to.
            std::shared_ptr<Touch> stale = old->second;
            _impl->follow(TouchPhase::CANCELLED, stale);
        }
        auto touch = std::make_shared<Touch>();
        touch->setTouchInfo(id, point);
        _impl->touches[id] = touch;
        _impl->began(touch);
        // Nobody claimed it: nothing will want its moves.
        if (!_impl->claims.count(id)) {
            auto t = _impl->touches.find(id);
            // Compared by pointer, as a callback may have begun another touch on the same id, and
            // that one must stay.
            if (t != _impl->touches.end() && t->second == touch) _impl->touches.erase(t);
        }
        return;
    }
    auto t = _impl->touches.find(id);
    // A touch that nobody claimed or that has already ended has no entry, so its later phases stop
    // here.
    if (t == _impl->touches.end()) return;
    std::shared_ptr<Touch> touch = t->second;
    touch->setTouchInfo(id, point);
    _impl->follow(phase, touch);
}

// Keys keep no claims, so a release is offered to listeners whether or not they saw the press.
// Visibility is not tested, unlike when a touch begins.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    std::vector<EventListener*> asked = _impl->ordered(EventListener::Type::KEYBOARD);
    Event event(Event::Type::KEYBOARD);
    for (EventListener* base : asked) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!Impl::active(l)) continue;
        event.setCurrentTarget(l->_node);
        auto& cb = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (cb) cb(key, &event);
        if (event.isStopped()) break;
    }
    Impl::releaseAll(asked);
}

} // namespace engine
