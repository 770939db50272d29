// Owns the running actions of every node and advances them once a frame.
#pragma once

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
    std::vector<Element*> _elements;
    Element* find(const Node* target) const;
    bool _inUpdate = false;
    void purge();
};

} // namespace engine
