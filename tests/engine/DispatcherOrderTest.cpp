#include "EngineFixture.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Node.h"

#include <string>
#include <vector>

using namespace engine;

using DispatcherOrderTest = EngineFixture;

// Removals leave gaps that are squeezed out later; the order of those left must not change.
TEST_F(DispatcherOrderTest, RegistrationOrderSurvivesManyRemovals) {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    Node* node = Node::create();
    scene()->addChild(node);
    std::vector<std::string> heard;
    std::vector<EventListenerKeyboard*> made;
    auto add = [&](const std::string& name, bool onNode) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [&heard, name](KeyCode, Event*) { heard.push_back(name); };
        if (onNode)
            events->addEventListenerWithSceneGraphPriority(l, node);
        else
            events->addEventListenerWithFixedPriority(l, 1);
        made.push_back(l);
    };
    for (int i = 0; i < 12; ++i)
        add((i % 2 ? "n" : "f") + std::to_string(i), i % 2 == 1);
    // Keep 0, 5, 6 and 11; the last one removed is the newest, so the tail shrinks too.
    for (int i : {1, 2, 3, 4, 7, 8, 9, 10})
        events->removeEventListener(made[size_t(i)]);
    add("f12", false);
    add("n13", true);
    events->removeEventListener(made[13]);
    add("n14", true);
    EXPECT_EQ(events->listenerCount(), 6u);

    events->dispatchKey(KeyCode::KEY_BACK, true);
    // Scene-graph listeners first (registration order on one node), then fixed ones.
    EXPECT_EQ(heard, (std::vector<std::string>{"n5", "n11", "n14", "f0", "f6", "f12"}));

    heard.clear();
    node->pause();
    events->dispatchKey(KeyCode::KEY_BACK, true);
    EXPECT_EQ(heard, (std::vector<std::string>{"f0", "f6", "f12"}));
    node->resume();
    events->removeEventListenersForTarget(node);
    EXPECT_EQ(events->listenerCount(), 3u);
}
