/*
 * Sends touches and keys to the director's event dispatcher and checks which listeners hear them
 * and in what order. Callbacks append strings such as "top:began" to one shared list, which is
 * then compared whole with the expected one, so an extra call fails a test just as a missing one
 * does. Listeners hang on nodes under the fixture's scene or have a fixed priority, and input is
 * dispatched at once or queued for the next frame. Tests that loop over a table keep the same
 * dispatcher and list, so a round must clear the list and remove its tree before the next.
 */
#include "EngineFixture.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The callbacks made by the helpers capture `this` and write to `calls`, so the listeners must not
// fire once the test object is gone.
class EventsTest : public EngineFixture {
public: // table cases build trees through these
    EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }

    // The default rectangle contains the points the tests tap, so a node made without one claims
    // by its listener's flag alone. The position is relative to `parent`, and the parent keeps the
    // node alive; the returned pointer is only borrowed.
    Node* box(Node* parent, const std::string& name, int z = 0, Rect r = Rect(0, 0, 640, 1136)) {
        Node* n = Node::create();
        n->setName(name);
        n->setContentSize(r.size);
        n->setPosition(r.origin);
        parent->addChild(n, z);
        return n;
    }

    // Claims touches that begin inside `n` (when `claim`); records every call as "name:phase".
    EventListenerTouchOneByOne* listen(Node* n, const std::string& name, bool claim = true,
                                       bool swallow = true) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Captures `n` as a raw pointer and reads its size and position on a call, so the
        // dispatcher must not ask this listener after the node has been destroyed. The record is
        // pushed before the decision, so a listener that declines still shows up as asked.
        l->onTouchBegan = [this, n, name, claim](Touch* t, Event*) {
            calls.push_back(name + ":began");
            Vec2 p = n->convertToNodeSpace(t->getLocation());
            // The point is tested in the node's own space, hence a rectangle starting at zero. For
            // a 100 wide node at x 200, a touch at x 250 becomes 50 and is inside, while one at x
            // 50 becomes -150 and is declined.
            return claim && Rect(Vec2::ZERO, n->getContentSize()).containsPoint(p);
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ":cancelled"); };
        events()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }

    // Always declines, so it lets the touch go on to the next listener and needs no handlers for
    // the later phases. `priority` must not be 0, which the dispatcher refuses.
    EventListenerTouchOneByOne* listenFixed(int priority, const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            calls.push_back(name + ":began");
            return false;
        };
        events()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    // Both phases use one id, so the touch is released again and the id can be reused by the next
    // tap. A claimer records two calls, a listener that declines just its "began".
    void tap(const Vec2& p, int id = 0) {
        events()->dispatchTouch(TouchPhase::BEGAN, id, p);
        events()->dispatchTouch(TouchPhase::ENDED, id, p);
    }

    // Lasts for a whole test, not for one table row, so loops clear it at the start of each round.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// The answer to "began" settles who gets the rest of the touch. With a claimer that does not
// swallow, both listeners hold the touch and each later phase goes to top and then bottom; when
// top declines, it hears nothing after its "began".
TEST_F(EventsTest, SwallowingDecidesWhetherLowerListenersAreAsked) {
    struct Case {
        const char* what;
        bool topClaims, topSwallows;
        Calls expected;
    } cases[] = {
        {"swallowing claimer", true, true, {"top:began", "top:moved", "top:ended"}},
        {"claimer that lets through",
         true,
         false,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {"top declines", false, true, {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Node* layer = box(scene(), "layer");
        listen(box(layer, "bottom"), "bottom", true, true);
        // Added after "bottom" with the same z, so it is drawn above it and is asked first.
        listen(box(layer, "top"), "top", c.topClaims, c.topSwallows);
        events()->dispatchTouch(TouchPhase::BEGAN, 0, Vec2(100, 100));
        events()->dispatchTouch(TouchPhase::MOVED, 0, Vec2(110, 100));
        events()->dispatchTouch(TouchPhase::ENDED, 0, Vec2(120, 100));
        EXPECT_EQ(calls, c.expected);
        // The listeners have to go with their nodes. The frame run by step() drops the pool's
        // references, so the nodes really die here; a listener left over would add its calls to
        // the next round.
        layer->removeFromParent();
        step();
        EXPECT_EQ(events()->listenerCount(), 0u);
    }
}

// All listeners here decline, because one that claimed and swallowed would cut the list short. A
// tap therefore lists every listener once, from the topmost down, and its end adds nothing as
// nobody holds the touch.
TEST_F(EventsTest, WhatIsDrawnOnTopIsAskedFirst) {
    // Each case builds a tree under `root` and names the expected order of asking.
    struct Case {
        const char* what;
        std::function<void(EventsTest*, Node*)> build;
        Calls expected;
    } cases[] = {
        {"equal z: the later sibling is on top",
         [](EventsTest* t, Node* root) {
             t->listen(t->box(root, "a"), "a", false);
             t->listen(t->box(root, "b"), "b", false);
         },
         {"b:began", "a:began", "root:began"}},
        {"higher z wins over the order of adding",
         [](EventsTest* t, Node* root) {
             t->listen(t->box(root, "high", 5), "high", false);
             t->listen(t->box(root, "low", 1), "low", false);
         },
         {"high:began", "low:began", "root:began"}},
        {"negative z is drawn under its parent",
         [](EventsTest* t, Node* root) {
             t->listen(t->box(root, "under", -1), "under", false);
             t->listen(t->box(root, "over", 0), "over", false);
         },
         {"over:began", "root:began", "under:began"}},
        {"a deep child of an earlier sibling is below a later sibling",
         [](EventsTest* t, Node* root) {
             // A z order counts among siblings only. "deep" and "mid" have z 10, but their
             // ancestor "first" ties with "second" at 0, and "second" was added later, so it lies
             // above the whole subtree of "first".
             Node* first = t->box(root, "first");
             t->listen(first, "first", false);
             t->listen(t->box(t->box(first, "mid", 10), "deep", 10), "deep", false);
             t->listen(t->box(root, "second"), "second", false);
         },
         {"second:began", "deep:began", "first:began", "root:began"}},
        {"reordering to the same z moves to the top",
         [](EventsTest* t, Node* root) {
             Node* a = t->box(root, "a");
             t->listen(a, "a", false);
             t->listen(t->box(root, "b"), "b", false);
             // The value does not change, yet the call must still count as a new arrival: "a"
             // moves behind "b" in the order of adding and so ends up drawn over it.
             a->setLocalZOrder(0);
         },
         {"a:began", "b:began", "root:began"}},
        {"two listeners on one node keep their order of adding",
         [](EventsTest* t, Node* root) {
             Node* a = t->box(root, "a");
             // Unlike siblings, listeners sharing a node are not asked newest first, since neither
             // is drawn above the other.
             t->listen(a, "a1", false);
             t->listen(a, "a2", false);
         },
         {"a1:began", "a2:began", "root:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Node* root = box(scene(), "root");
        // The root listens too, which shows where a parent stands: after its children with z 0 or
        // more, before those with a negative z.
        listen(root, "root", false);
        c.build(this, root);
        tap(Vec2(50, 50));
        EXPECT_EQ(calls, c.expected);
        root->removeFromParent();
        step();
    }
}

// Each case blocks the target with `spoil`, taps without any effect, then undoes it with `mend`
// and taps again. The second tap matters as much as the first: it shows that the listener was
// merely held back and needs no new registration.
TEST_F(EventsTest, HiddenPausedRemovedOrDisabledGetNoNewTouches) {
    struct Case {
        const char* what;
        std::function<void(Node* parent, Node* target, EventListener* l)> spoil;
        std::function<void(Node* parent, Node* target, EventListener* l)> mend;
    } cases[] = {
        {"hidden", [](Node*, Node* n, EventListener*) { n->setVisible(false); },
         [](Node*, Node* n, EventListener*) { n->setVisible(true); }},
        {"hidden ancestor", [](Node* p, Node*, EventListener*) { p->setVisible(false); },
         [](Node* p, Node*, EventListener*) { p->setVisible(true); }},
        {"paused", [](Node*, Node* n, EventListener*) { n->pause(); },
         [](Node*, Node* n, EventListener*) { n->resume(); }},
        {"disabled", [](Node*, Node*, EventListener* l) { l->setEnabled(false); },
         [](Node*, Node*, EventListener* l) { l->setEnabled(true); }},
        {"removed from the tree",
         [](Node*, Node* n, EventListener*) {
             // The extra reference keeps the node alive while it has no parent; `mend` gives it
             // back once the parent holds the node again. Passing false skips the cleanup, so the
             // listener is still there when the node returns.
             n->retain();
             n->removeFromParentAndCleanup(false);
         },
         [](Node* p, Node* n, EventListener*) {
             p->addChild(n);
             n->release();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Node* parent = box(scene(), "parent");
        Node* target = box(parent, "target");
        EventListener* l = listen(target, "target");
        c.spoil(parent, target, l);
        tap(Vec2(10, 10));
        EXPECT_TRUE(calls.empty());
        c.mend(parent, target, l);
        tap(Vec2(10, 10));
        EXPECT_EQ(calls, (Calls{"target:began", "target:ended"}));
        parent->removeFromParent();
        step();
    }
}

// The node has a listener but is in no running scene, so the first tap must pass it by although
// the point lies inside its 100 by 100 area. Adding it to the scene is enough to wake the
// listener.
TEST_F(EventsTest, ListenerAddedBeforeItsNodeRunsWaitsForIt) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 100));
    listen(n, "n");
    tap(Vec2(10, 10));
    EXPECT_TRUE(calls.empty());
    scene()->addChild(n);
    tap(Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"n:began", "n:ended"}));
}

// A claim ties the touch to its listener until it ends, wherever the finger goes. The positions
// are checked only at "began".
TEST_F(EventsTest, ClaimerFollowsItsTouchOutsideItsNode) {
    Node* left = box(scene(), "left", 0, Rect(0, 0, 100, 100));
    Node* right = box(scene(), "right", 0, Rect(200, 0, 100, 100));
    std::vector<Vec2> seen;
    auto* l = listen(left, "left");
    // Replaces the handler set by listen() after the listener was registered, so the dispatcher
    // has to use the handler it finds at the time of the call.
    l->onTouchMoved = [&](Touch* t, Event* e) {
        calls.push_back("left:moved");
        // The target stays the claimer's node, even though the touch is now over `right`.
        EXPECT_EQ(e->getCurrentTarget(), left);
        seen.push_back(t->getStartLocation());
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getDelta());
    };
    listen(right, "right");
    events()->dispatchTouch(TouchPhase::BEGAN, 0, Vec2(50, 50));
    events()->dispatchTouch(TouchPhase::MOVED, 0, Vec2(250, 50));  // over `right`
    events()->dispatchTouch(TouchPhase::ENDED, 0, Vec2(900, 900)); // off screen
    // `right` is drawn later, so it is asked first and declines.
    EXPECT_EQ(calls, (Calls{"right:began", "left:began", "left:moved", "left:ended"}));
    // Start and previous location are equal because this is the first move; the delta is the new
    // point less the previous one, 250 - 50 = 200 across and 0 up.
    EXPECT_EQ(seen, (std::vector<Vec2>{{50, 50}, {50, 50}, {200, 0}}));

    // After its end the id is free; moves of a touch nobody holds go nowhere.
    calls.clear();
    events()->dispatchTouch(TouchPhase::MOVED, 0, Vec2(50, 50));
    events()->dispatchTouch(TouchPhase::ENDED, 0, Vec2(50, 50));
    EXPECT_TRUE(calls.empty());
}

// Claims are kept per touch id. Touch 1 is declined by "right" and taken by "left"; touch 2 is
// taken and swallowed by "right", so "left" is not asked. The two then cross over, and each move,
// cancel or end still goes to the claimer of its id.
TEST_F(EventsTest, SeveralTouchesGoToTheirOwnClaimers) {
    listen(box(scene(), "left", 0, Rect(0, 0, 100, 100)), "left");
    listen(box(scene(), "right", 0, Rect(200, 0, 100, 100)), "right");
    events()->dispatchTouch(TouchPhase::BEGAN, 1, Vec2(50, 50));
    events()->dispatchTouch(TouchPhase::BEGAN, 2, Vec2(250, 50));
    events()->dispatchTouch(TouchPhase::MOVED, 2, Vec2(10, 10));
    events()->dispatchTouch(TouchPhase::MOVED, 1, Vec2(260, 10));
    events()->dispatchTouch(TouchPhase::CANCELLED, 1, Vec2(260, 10));
    events()->dispatchTouch(TouchPhase::ENDED, 2, Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"right:began", "left:began", "right:began", "right:moved", "left:moved",
                            "left:cancelled", "right:ended"}));
}

// An id can stand for one touch at a time. A second "began" on a held id first cancels the old
// claim and then asks afresh, so the listener can drop its state before it starts over.
TEST_F(EventsTest, TouchBegunAgainOnAHeldIdCancelsTheOldOne) {
    listen(box(scene(), "n"), "n");
    events()->dispatchTouch(TouchPhase::BEGAN, 0, Vec2(10, 10));
    // Its end never arrived.
    events()->dispatchTouch(TouchPhase::BEGAN, 0, Vec2(20, 20));
    // One end is enough: the first touch was closed by the cancel, so only the second is still
    // held.
    events()->dispatchTouch(TouchPhase::ENDED, 0, Vec2(20, 20));
    EXPECT_EQ(calls, (Calls{"n:began", "n:cancelled", "n:began", "n:ended"}));
}

// Negative priorities run before the scene's listeners and positive ones after, lower numbers
// first. The two with priority 1 keep their order of adding, and the mixed order of registration
// shows that the dispatcher sorts.
TEST_F(EventsTest, FixedPrioritiesAroundTheSceneGraph) {
    Node* a = box(scene(), "a");
    listenFixed(3, "p3");
    listenFixed(-1, "m1");
    listen(a, "a", false);
    listenFixed(1, "p1a");
    listenFixed(-5, "m5");
    listenFixed(1, "p1b");
    tap(Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"m5:began", "m1:began", "a:began", "p1a:began", "p1b:began", "p3:began"}));
    EXPECT_EQ(events()->listenerCount(), 6u);

    // A fixed listener that claims and swallows shields the scene.
    calls.clear();
    auto* shield = EventListenerTouchOneByOne::create();
    shield->setSwallowTouches(true);
    // A listener with a fixed priority belongs to no node, hence the null target. It has no end
    // handler, so the tap's second half is claimed without leaving a record.
    shield->onTouchBegan = [this](Touch*, Event* e) {
        calls.push_back("shield:began");
        EXPECT_EQ(e->getCurrentTarget(), nullptr);
        return true;
    };
    events()->addEventListenerWithFixedPriority(shield, -10);
    tap(Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"shield:began"}));
}

// Keys have no position and no claimer, so a press or release goes to one listener after another
// until someone stops it. The order is that of touches: higher z first, and the fixed priority 1
// after the scene.
TEST_F(EventsTest, KeysReachEveryKeyListenerInOrder) {
    auto keys = [this](const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name](KeyCode k, Event*) {
            calls.push_back(name + (k == KeyCode::KEY_BACK ? ":back-down" : ":other-down"));
        };
        l->onKeyReleased = [this, name](KeyCode k, Event*) {
            calls.push_back(name + (k == KeyCode::KEY_BACK ? ":back-up" : ":other-up"));
        };
        return l;
    };
    Node* low = box(scene(), "low");
    Node* high = box(scene(), "high", 1);
    Node* hidden = box(scene(), "hidden", 2);
    Node* paused = box(scene(), "paused", 3);
    // Hiding and pausing differ for keys: a hidden node still hears them, though it would get no
    // touches, while a paused one does not. With z 2 "hidden" even comes first.
    hidden->setVisible(false);
    paused->pause();
    events()->addEventListenerWithSceneGraphPriority(keys("low"), low);
    events()->addEventListenerWithSceneGraphPriority(keys("high"), high);
    events()->addEventListenerWithSceneGraphPriority(keys("hidden"), hidden);
    events()->addEventListenerWithSceneGraphPriority(keys("paused"), paused);
    events()->addEventListenerWithFixedPriority(keys("late"), 1);
    // A touch listener is not a key listener.
    listen(low, "touch");

    events()->dispatchKey(KeyCode::KEY_BACK, true);
    events()->dispatchKey(KeyCode::KEY_BACK, false);
    // A release without a press before it is delivered all the same; the dispatcher does not pair
    // the two.
    events()->dispatchKey(KeyCode::KEY_ENTER, false);
    EXPECT_EQ(calls, (Calls{"hidden:back-down", "high:back-down", "low:back-down", "late:back-down",
                            "hidden:back-up", "high:back-up", "low:back-up", "late:back-up",
                            "hidden:other-up", "high:other-up", "low:other-up", "late:other-up"}));

    // Stopping the event keeps it from the rest.
    calls.clear();
    auto* stopper = EventListenerKeyboard::create();
    stopper->onKeyReleased = [this](KeyCode, Event* e) {
        calls.push_back("stopper");
        e->stopPropagation();
    };
    // Priority -1 puts the stopper ahead of the scene's listeners, so stopping there leaves the
    // other four that would have heard the release with nothing.
    events()->addEventListenerWithFixedPriority(stopper, -1);
    events()->dispatchKey(KeyCode::KEY_BACK, false);
    EXPECT_EQ(calls, (Calls{"stopper"}));
}

// A callback may remove listeners or destroy nodes while the dispatcher is still walking its list.
// What was removed must not be called again, and what is left must be handled as usual. In the
// first case the claim still swallows the touch, so "below" is not asked, and the moves and the
// end have no one to go to.
TEST_F(EventsTest, RemovalInsideACallbackIsSafe) {
    struct Case {
        const char* what;
        // What the top listener does in its touch began; `top`/`below` are their nodes.
        std::function<void(EventsTest*, Node* top, Node* below, EventListener* self)> act;
        bool topClaims;
        Calls expected;
    } cases[] = {
        {"removes itself and claims",
         [](EventsTest* t, Node*, Node*, EventListener* self) { t->events()->removeEventListener(self); },
         true,
         {"top:began"}},
        {"deletes its own node",
         [](EventsTest*, Node* top, Node*, EventListener*) { top->removeFromParent(); },
         false,
         {"top:began", "below:began", "below:moved", "below:ended"}},
        {"deletes the node of the next listener",
         [](EventsTest*, Node*, Node* below, EventListener*) { below->removeFromParent(); },
         false,
         {"top:began"}},
        {"removes every listener",
         [](EventsTest* t, Node*, Node*, EventListener*) { t->events()->removeAllEventListeners(); },
         false,
         {"top:began"}},
        {"removes the listeners under a subtree",
         [](EventsTest* t, Node* top, Node*, EventListener*) {
             // The parent is the layer, so the recursive call takes the listeners of both `top`
             // and `below`.
             t->events()->removeEventListenersForTarget(top->getParent(), true);
         },
         false,
         {"top:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Node* layer = box(scene(), "layer");
        Node* below = box(layer, "below");
        Node* top = box(layer, "top");
        listen(below, "below");
        auto* tl = listen(top, "top", c.topClaims);
        EventsTest* self = this;
        auto act = c.act;
        bool claims = c.topClaims;
        // Takes the place of the handler from listen(), so `claims` alone decides, whatever the
        // point. `claims` is read after `act` has run, so this closure must outlive the removal of
        // its own listener. The values are copied, as the handler is kept beyond this statement.
        tl->onTouchBegan = [self, act, claims, top, below, tl](Touch*, Event*) {
            self->calls.push_back("top:began");
            act(self, top, below, tl);
            return claims;
        };
        // Drain the pool so the tree holds the only reference to each node.
        step();
        events()->dispatchTouch(TouchPhase::BEGAN, 0, Vec2(10, 10));
        events()->dispatchTouch(TouchPhase::MOVED, 0, Vec2(20, 10));
        events()->dispatchTouch(TouchPhase::ENDED, 0, Vec2(20, 10));
        EXPECT_EQ(calls, c.expected);
        layer->removeFromParent();
        step();
    }
}

// The node and its listener go away while the last phase of their touch is being delivered.
TEST_F(EventsTest, NodeDeletedInItsOwnEndCallback) {
    Node* n = box(scene(), "n");
    auto* l = listen(n, "n");
    l->onTouchEnded = [this, n](Touch*, Event*) {
        calls.push_back("n:ended");
        n->removeFromParent();
    };
    // Without this frame the pool would still hold the node, and removing it from its parent would
    // not destroy it inside the callback.
    step();
    tap(Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"n:began", "n:ended"}));
    // Checked without running another frame: the listener must already be out of the count when
    // the dispatch returns.
    EXPECT_EQ(events()->listenerCount(), 0u);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

// Pausing covers the whole subtree here, but resuming without the flag wakes the parent alone, so
// "child" stays silent even though it is drawn on top and would be asked first.
TEST_F(EventsTest, RecursiveRemovalAndPauseForTarget) {
    Node* parent = box(scene(), "parent");
    Node* child = box(parent, "child");
    listen(parent, "parent", false);
    listen(child, "child", false);
    EXPECT_EQ(events()->listenerCount(), 2u);

    events()->pauseEventListenersForTarget(parent, true);
    tap(Vec2(10, 10));
    EXPECT_TRUE(calls.empty());
    events()->resumeEventListenersForTarget(parent);
    tap(Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"parent:began"}));

    // Without the flag only the parent's own listener goes, 2 to 1. The recursive call then
    // reaches the child's, although the parent has none left.
    events()->removeEventListenersForTarget(parent);
    EXPECT_EQ(events()->listenerCount(), 1u);
    events()->removeEventListenersForTarget(parent, true);
    EXPECT_EQ(events()->listenerCount(), 0u);
}

// Queued touches and keys share one order: the key put between the two touch phases must arrive
// between them. Nothing runs before the frame, and the second frame shows that the queue was
// emptied and is not played twice.
TEST_F(EventsTest, QueuedInputRunsInOrderOnTheNextFrame) {
    Node* n = box(scene(), "n");
    listen(n, "n");
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode, Event*) { calls.push_back("key"); };
    events()->addEventListenerWithSceneGraphPriority(keys, n);

    events()->queueTouch(TouchPhase::BEGAN, 0, Vec2(10, 10));
    events()->queueKey(KeyCode::KEY_BACK, false);
    events()->queueTouch(TouchPhase::ENDED, 0, Vec2(10, 10));
    EXPECT_TRUE(calls.empty());
    step();
    EXPECT_EQ(calls, (Calls{"n:began", "key", "n:ended"}));
    calls.clear();
    step();
    EXPECT_TRUE(calls.empty());
}

// The node sits in the incoming scene, so the same tap that is ignored during the fade must work
// after it.
TEST_F(EventsTest, TouchesAreDroppedDuringATransition) {
    Scene* next = Scene::create();
    Node* n = box(next, "n");
    listen(n, "n");
    Director::getInstance()->replaceScene(createTransitionFade(1.0f, next));
    step();
    // Asserted, not just expected, because the tap below proves nothing if no transition is
    // running.
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    tap(Vec2(10, 10));
    EXPECT_TRUE(calls.empty());
    // Twelve steps of 0.1 s make 1.2 s, which is past the fade's 1.0 s with some room for
    // rounding.
    step(0.1f, 12);
    ASSERT_FALSE(Director::getInstance()->isInTransition());
    tap(Vec2(10, 10));
    EXPECT_EQ(calls, (Calls{"n:began", "n:ended"}));
}

// Refused registrations must leave no trace but the log: the count and the listener's own state
// stay as they were.
TEST_F(EventsTest, BadRegistrationsAreLoggedAndIgnored) {
    auto* l = EventListenerTouchOneByOne::create();
    events()->addEventListenerWithFixedPriority(l, 0);
    EXPECT_EQ(events()->listenerCount(), 0u);
    EXPECT_FALSE(l->isRegistered());
    EXPECT_TRUE(logged("fixed priority 0"));

    Node* n = box(scene(), "n");
    // The listener refused above is still unregistered, so it can be used here. The next call
    // tries to register it a second time and loses: it keeps its node and is counted once.
    events()->addEventListenerWithSceneGraphPriority(l, n);
    events()->addEventListenerWithFixedPriority(l, 2);
    EXPECT_EQ(events()->listenerCount(), 1u);
    EXPECT_EQ(l->getAssociatedNode(), n);
    EXPECT_TRUE(logged("already registered"));

    // A null node is refused too, so the count stays at 1.
    events()->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), nullptr);
    EXPECT_EQ(events()->listenerCount(), 1u);
}

} // namespace
