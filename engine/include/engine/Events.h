// Touch and key input. The platform (or a test) queues raw input; the director
// hands the queue to the dispatcher at the start of each frame.
//
// One-by-one touch listeners: for each new touch, listeners are asked in turn
// (fixed priorities below 0 first, then scene-graph listeners with what is drawn
// on top first, then fixed priorities above 0); a listener whose onTouchBegan
// returns true claims the touch and gets its moves and its end. A swallowing
// claimer stops the touch from reaching further listeners. Listeners of nodes
// that are hidden (or with a hidden ancestor), paused or not running, and
// disabled listeners, are not asked about new touches. A claimed touch's moves
// and end go to its claimers only (in the order they claimed it), wherever it
// moves, unless a claimer has since been removed, disabled or paused. A touch
// that begins again on an id still held cancels the old one first. Touches are
// dropped while a scene transition runs.
//
// Key listeners are asked in the same order (visibility does not matter); each
// gets every key unless one calls Event::stopPropagation(). Those on nodes need
// their node in the running scene's tree, so during a transition only
// fixed-priority ones hear keys. The platform maps its back keys (Esc,
// Backspace) to KEY_BACK.
//
// Listeners may be removed, and their nodes deleted, inside a callback.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <vector>

namespace engine {

class Node;

class Touch {
public:
    int getID() const { return _id; }
    // Design units (world space of the scene).
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _point - _previous; }
    void setTouchInfo(int id, const Vec2& point);

private:
    int _id = 0;
    Vec2 _point, _previous, _start;
    bool _started = false;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type t) : _type(t) {}
    virtual ~Event() = default;
    Type getType() const { return _type; }
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    Node* getCurrentTarget() const { return _target; }
    void setCurrentTarget(Node* n) { _target = n; }

private:
    Type _type;
    bool _stopped = false;
    Node* _target = nullptr;
};

enum class KeyCode {
    KEY_NONE,
    KEY_BACK,
    KEY_ESCAPE,
    KEY_BACKSPACE,
    KEY_ENTER,
    KEY_SPACE,
    KEY_MENU,
    KEY_F12,
    KEY_OTHER
};

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };
    Type getType() const { return _type; }
    void setEnabled(bool e) { _enabled = e; }
    bool isEnabled() const { return _enabled; }
    bool isPaused() const { return _paused; }
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }

protected:
    explicit EventListener(Type t) : _type(t) {}
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { _swallow = s; }
    bool isSwallowTouches() const { return _swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    friend class EventDispatcher;
    bool _swallow = false;
    std::vector<int> _claimed;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The dispatcher retains the listener until it is removed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (reserved for scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllEventListeners();
    size_t listenerCount() const;

    // ---- input from the platform or a test; `point` in design units
    void queueTouch(TouchPhase phase, int id, const Vec2& point);
    void queueKey(KeyCode key, bool pressed);
    // Dispatches everything queued, in order. Called by the director each frame.
    void processQueuedInput();

    // Immediate dispatch (what processQueuedInput does per event).
    void dispatchTouch(TouchPhase phase, int id, const Vec2& point);
    void dispatchKey(KeyCode key, bool pressed);

private:
    // The part both kinds of registration share: node null for a fixed priority.
    void registerListener(EventListener* listener, Node* node, int priority);
    struct Impl;
    Impl* _impl;
};

} // namespace engine
