/*
 * Checks the scene graph by reading nodes back rather than by looking at pixels: child order,
 * tags, space conversion, timers, opacity and scene changes through fades. Trees hang under the
 * fixture's scene where running state or time matters, and step moves time on by a frame length
 * and a number of frames, so expected counts follow from their product. Local node and scene
 * subclasses override callbacks to count calls or to disturb the tree in the middle of an
 * operation.
 */
#include "EngineFixture.h"

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

using namespace engine;

using NodeTest = EngineFixture;

TEST_F(NodeTest, EqualZKeepsInsertionOrderAndReorderMovesToEnd) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    root->addChild(a, 1);
    root->addChild(b, 0);
    root->addChild(c, 1);
    // b comes first with z 0; a and c share z 1 and stay in the order they were added.
    auto order = root->getSortedChildren();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], c);
    a->setLocalZOrder(1); // same z again: now drawn after c
    order = root->getSortedChildren();
    EXPECT_EQ(order[2], a);
}

TEST_F(NodeTest, TagsAndRemoval) {
    Node* root = Node::create();
    scene()->addChild(root);
    Node* child = Node::create();
    root->addChild(child, 0, 42);
    EXPECT_EQ(root->getChildByTag(42), child);
    EXPECT_TRUE(child->isRunning());
    // The extra reference keeps the child readable after its parent has let go of it.
    child->retain();
    child->removeFromParent();
    EXPECT_EQ(root->getChildByTag(42), nullptr);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST_F(NodeTest, BoundingBoxAndSpaceConversion) {
    // Centred at (100, 100), a 100 x 40 node starts at 100 - 50 = 50 and 100 - 20 = 80. A quarter
    // turn swaps the sides, so it starts at 80 and 50 instead.
    struct Case {
        Vec2 anchor;
        float scale;
        float rotation;
        Rect expected;
    } cases[] = {
        {{0.5f, 0.5f}, 1, 0, {50, 80, 100, 40}},
        {{0, 0}, 2, 0, {100, 100, 200, 80}},
        {{0.5f, 0.5f}, 1, 90, {80, 50, 40, 100}},
    };
    for (auto& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 40));
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        n->setPosition(100, 100);
        Rect bb = n->getBoundingBox();
        EXPECT_NEAR(bb.origin.x, c.expected.origin.x, 1e-3);
        EXPECT_NEAR(bb.origin.y, c.expected.origin.y, 1e-3);
        EXPECT_NEAR(bb.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(bb.size.height, c.expected.size.height, 1e-3);
        Vec2 local(10, 20);
        Vec2 back = n->convertToNodeSpace(n->convertToWorldSpace(local));
        EXPECT_NEAR(back.x, 10, 1e-3);
        EXPECT_NEAR(back.y, 20, 1e-3);
    }
}

TEST_F(NodeTest, RotationIsClockwise) {
    Node* parent = Node::create();
    parent->setRotation(90);
    parent->setPosition(100, 100);
    scene()->addChild(parent);
    // A point one unit to the right of a node turned clockwise by 90 degrees lies below it.
    Vec2 w = parent->convertToWorldSpace(Vec2(10, 0));
    // Clockwise, (10, 0) turns into (0, -10); adding the parent's position gives (100, 90).
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 90, 1e-3);
}

TEST_F(NodeTest, TimersIntervalsOneShotAndPause) {
    Node* n = Node::create();
    scene()->addChild(n);
    int every = 0, once = 0, updates = 0;
    n->schedule([&](float) { ++every; }, 0.5f, "every");
    n->scheduleOnce([&](float) { ++once; }, 1.0f, "once");
    struct Counter : Node {
        int* count;
        void update(float) override { ++*count; }
    };
    auto* u = new Counter;
    u->count = &updates;
    u->autorelease();
    scene()->addChild(u);
    u->scheduleUpdate();
    // Four intervals of 0.5 s, one delay of 1 s and eight frames fit into these 2 s.
    step(0.25f, 8); // 2 s
    EXPECT_EQ(every, 4);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(updates, 8);
    n->pause();
    step(0.25f, 4);
    EXPECT_EQ(every, 4);
    // Resumed first, so that the silence which follows comes from the unscheduling and not from
    // the pause.
    n->resume();
    n->unscheduleAllCallbacks();
    step(0.25f, 4);
    EXPECT_EQ(every, 4);
    u->removeFromParent(); // cleanup stops its update
    step(0.25f, 2);
    // 8 updates, then 4 while n alone was paused and 4 after it resumed; the last 2 frames add
    // none.
    EXPECT_EQ(updates, 16);
}

TEST_F(NodeTest, OpacityCascadesOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // Opacities multiply: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
}

TEST_F(NodeTest, FadeTransitionSwapsScenesAtTheEnd) {
    struct Probe : Scene {
        int enters = 0, finished = 0, exits = 0;
        void onEnter() override {
            Scene::onEnter();
            ++enters;
        }
        void onEnterTransitionDidFinish() override {
            Scene::onEnterTransitionDidFinish();
            ++finished;
        }
        void onExit() override {
            Scene::onExit();
            ++exits;
        }
    };
    auto* next = new Probe;
    next->init();
    next->autorelease();
    next->retain();
    auto* d = Director::getInstance();
    d->replaceScene(createTransitionFade(1.0f, next));
    step(0.1f);
    EXPECT_TRUE(d->isInTransition());
    EXPECT_EQ(next->enters, 1);
    EXPECT_EQ(next->finished, 0);
    // Eleven frames make 1.1 s, which carries the 1 s fade past its end even if the float sum of
    // the steps falls a little short.
    step(0.1f, 10);
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_EQ(next->enters, 1);
    EXPECT_EQ(next->finished, 1);
    EXPECT_EQ(next->exits, 0);
    next->release();
}

TEST_F(NodeTest, TimersKeepLeftoverTimeAcrossUnevenFrames) {
    Node* n = Node::create();
    scene()->addChild(n);
    int runs = 0;
    n->schedule([&](float) { ++runs; }, 10.0f, "ten");
    // 3636 s at an uneven ~30 frames a second: one run per full 10 s.
    const float dt = 0.0337f;
    // 10 s ends inside a frame: 296 frames make 9.98 s and 297 make 10.01 s, so a run leaves some
    // time over. The whole stretch holds 363 full intervals.
    int frames = int(3636.0f / dt);
    step(dt, frames);
    EXPECT_EQ(runs, int(float(frames) * dt / 10.0f));
    // A frame several intervals long runs the timer several times (not unboundedly).
    n->unschedule("ten");
    runs = 0;
    n->schedule([&](float) { ++runs; }, 10.0f, "ten");
    // One frame of 35 s holds three full intervals; the remaining 5 s is not enough for a fourth.
    step(35.0f);
    EXPECT_EQ(runs, 3);
}

TEST_F(NodeTest, OnExitThatRemovesASiblingLeavesTheTreeWhole) {
    struct Evil : Node {
        Node* victim = nullptr;
        void onExit() override {
            Node::onExit();
            if (victim) victim->removeFromParent();
        }
    };
    Node* parent = Node::create();
    scene()->addChild(parent);
    Node* x = Node::create();
    auto* evil = new Evil;
    evil->autorelease();
    Node* y = Node::create();
    parent->addChild(x);
    parent->addChild(evil);
    parent->addChild(y);
    evil->victim = x;
    // evil sits at index 1. Its onExit takes x out of the same list, which moves evil to 0 and y
    // to 1, so an index found before the callback would now remove y.
    parent->removeChild(evil);
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(parent->getChildren()[0], y);
    EXPECT_EQ(y->getParent(), parent);
    // An ancestor cannot become a child.
    y->addChild(parent);
    EXPECT_EQ(parent->getParent(), scene());
    EXPECT_TRUE(logged("Node::addChild"));
}

TEST_F(NodeTest, ReplacingTheSceneDuringAFadeStopsWhatTheFadeHeld) {
    auto* d = Director::getInstance();
    Scene* a = scene();
    a->retain();
    Scene* b = Scene::create();
    b->retain();
    d->replaceScene(createTransitionFade(1.0f, b));
    step(0.2f);
    ASSERT_TRUE(d->isInTransition());
    EXPECT_TRUE(b->isRunning());
    Scene* c = Scene::create();
    d->replaceScene(c);
    step(0.1f);
    EXPECT_EQ(d->getRunningScene(), c);
    // The fade held both the incoming and the outgoing scene, so both must have stopped once c
    // replaces it.
    EXPECT_FALSE(b->isRunning());
    EXPECT_FALSE(a->isRunning());
    a->release();
    // A fade replaced by another fade hands over cleanly too.
    d->replaceScene(createTransitionFade(1.0f, b));
    step(0.2f);
    Scene* e = Scene::create();
    d->replaceScene(createTransitionFade(0.5f, e));
    step(0.1f);
    EXPECT_FALSE(b->isRunning());
    // With the step before, 0.7 s in all, past the 0.5 s of the second fade.
    step(0.1f, 6);
    EXPECT_EQ(d->getRunningScene(), e);
    EXPECT_TRUE(e->isRunning());
    b->release();
}
