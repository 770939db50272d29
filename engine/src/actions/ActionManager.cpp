// Placeholder until the action system lands: keeps nothing.
#include "engine/ActionManager.h"

namespace engine {
struct ActionManager::Element {};
ActionManager::~ActionManager() = default;
void ActionManager::addAction(Action*, Node*, bool) {}
void ActionManager::removeAction(Action*) {}
void ActionManager::removeAllActionsFromTarget(Node*) {}
void ActionManager::removeActionByTag(int, Node*) {}
Action* ActionManager::getActionByTag(int, const Node*) const { return nullptr; }
int ActionManager::getNumberOfRunningActionsInTarget(const Node*) const { return 0; }
void ActionManager::pauseTarget(Node*) {}
void ActionManager::resumeTarget(Node*) {}
void ActionManager::removeAllActions() {}
void ActionManager::update(float) {}
ActionManager::Element* ActionManager::find(const Node*) const { return nullptr; }
void ActionManager::purge() {}
} // namespace engine
