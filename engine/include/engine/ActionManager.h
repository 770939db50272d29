// Owns the running actions of every node and advances them once a frame.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();
    void update(float dt);

private:
    struct Element;
    // In the order targets first got an action; entries are only erased outside update().
    std::vector<Element*> _elements;
    std::unordered_map<const Node*, Element*> _byTarget;
    Element* find(const Node* target) const;
    bool _inUpdate = false;
    void purge();
    // Takes the action out of its slot; the caller stops and releases it.
    Action* take(Element* element, std::size_t index);
    static void finish(Action* action);
};

} // namespace engine
