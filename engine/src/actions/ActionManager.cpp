#include "engine/ActionManager.h"

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace {
const char* const TAG = "actions";
}

// The actions of one node. A removed action leaves a null slot and a node
// whose actions are all gone an empty entry; update() compacts both when it is
// done, so removing a large tree costs no more than one frame's walk.
struct ActionManager::Element {
    Node* target = nullptr;
    std::vector<Action*> actions;
    bool paused = false;

    bool empty() const {
        for (Action* a : actions)
            if (a) return false;
        return true;
    }
};

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

Action* ActionManager::take(Element* e, size_t index) {
    Action* a = e->actions[index];
    e->actions[index] = nullptr;
    return a;
}

void ActionManager::finish(Action* a) {
    a->_managed = false;
    a->stop();
    a->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logTagged(TAG, "addAction: no %s given; ignored", action ? "target" : "action");
        return;
    }
    if (action->_managed) {
        logTagged(TAG, "addAction: the action is already running; run a clone() of it instead");
        return;
    }
    Element* e = find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        _elements.push_back(e);
        _byTarget[target] = e;
        e->paused = paused;
    } else if (e->empty()) {
        // A leftover entry (its node may even be a new one at the same address).
        e->paused = paused;
    }
    action->retain();
    action->_managed = true;
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->_managed) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] != action) continue;
        take(e, i);
        finish(action);
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    std::vector<Action*> gone;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i]) gone.push_back(take(e, i));
    // Releasing may run destructors that reach back into the manager; the lists are settled by now.
    for (Action* a : gone)
        finish(a);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i];
        if (!a || a->getTag() != tag) continue;
        take(e, i);
        finish(a);
        return;
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    int n = 0;
    for (Action* a : e->actions)
        if (a) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::removeAllActions() {
    std::vector<Action*> gone;
    for (Element* e : _elements)
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (e->actions[i]) gone.push_back(take(e, i));
    if (!_inUpdate) purge();
    for (Action* a : gone)
        finish(a);
}

void ActionManager::purge() {
    size_t kept = 0;
    for (Element* e : _elements) {
        if (e->empty()) {
            _byTarget.erase(e->target);
            delete e;
            continue;
        }
        std::vector<Action*>& list = e->actions;
        size_t n = 0;
        for (Action* a : list)
            if (a) list[n++] = a;
        list.resize(n);
        _elements[kept++] = e;
    }
    _elements.resize(kept);
}

void ActionManager::update(float dt) {
    if (_inUpdate) return;
    _inUpdate = true;
    // Targets and actions added while stepping start moving in the next frame.
    const size_t targets = _elements.size();
    for (size_t i = 0; i < targets; ++i) {
        Element* e = _elements[i];
        if (e->paused || e->empty()) continue;
        // A callback may remove the node from its parent; keep it alive until its actions are stepped.
        Node* target = e->target;
        target->retain();
        const size_t count = e->actions.size();
        for (size_t j = 0; j < count && !e->paused; ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            a->retain();
            a->step(dt);
            if (e->actions[j] == a && a->isDone()) {
                take(e, j);
                finish(a);
            }
            a->release();
        }
        // May delete the node, whose destructor empties its entry.
        target->release();
    }
    _inUpdate = false;
    purge();
}

} // namespace engine
