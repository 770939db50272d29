// Placeholder until touch routing lands: accepts listeners, dispatches nothing.
#include "engine/Events.h"

namespace engine {
struct EventDispatcher::Impl {};
EventDispatcher::EventDispatcher() : _impl(new Impl) {}
EventDispatcher::~EventDispatcher() { delete _impl; }
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener*, Node*) {}
void EventDispatcher::addEventListenerWithFixedPriority(EventListener*, int) {}
void EventDispatcher::removeEventListener(EventListener*) {}
void EventDispatcher::removeEventListenersForTarget(Node*, bool) {}
void EventDispatcher::pauseEventListenersForTarget(Node*, bool) {}
void EventDispatcher::resumeEventListenersForTarget(Node*, bool) {}
void EventDispatcher::removeAllEventListeners() {}
size_t EventDispatcher::listenerCount() const { return 0; }
void EventDispatcher::queueTouch(TouchPhase, int, const Vec2&) {}
void EventDispatcher::queueKey(KeyCode, bool) {}
void EventDispatcher::processQueuedInput() {}
void EventDispatcher::dispatchTouch(TouchPhase, int, const Vec2&) {}
void EventDispatcher::dispatchKey(KeyCode, bool) {}
} // namespace engine
