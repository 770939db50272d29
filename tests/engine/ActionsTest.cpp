/*
 * Runs actions on scene nodes and compares positions, scales, opacities, callbacks, action counts
 * and reference counts with values worked out by hand. A test hands a node an action with
 * runAction, then calls the fixture's step, which moves time on and lets the action manager drive
 * the node. Two table-driven tests cover end values and values partway; the others cover
 * composition, looping, pausing, stopping from inside a callback, and lifetime. The lifetime tests
 * rely on step also emptying the autorelease pool: only after one step does a reference count show
 * just the lasting owners.
 */
#include "EngineFixture.h"

#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Node.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Counts its own destruction, to see when the last reference went.
class TrackedNode : public Node {
public:
    // The node is autoreleased, so the caller owns nothing until a parent or a retain keeps it.
    // The bool behind the flag must outlive the node, because the destructor writes through the
    // pointer.
    static TrackedNode* create(bool* destroyed) {
        return makeAutoreleasedWith<TrackedNode>([&](TrackedNode* n) {
            n->_destroyed = destroyed;
            return true;
        });
    }

protected:
    ~TrackedNode() override {
        if (_destroyed) *_destroyed = true;
    }

private:
    bool* _destroyed = nullptr;
};

// Node state before an action starts. Cases fill it by position, so {s, 1, 1, 350} sets the
// rotation and a fifth number the opacity. The default coordinates have no exact binary form,
// which lets rounding slips show.
struct Start {
    Vec2 position{10.1f, 20.3f};
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    uint8_t opacity = 255;
};

// One row of the end-value test. It holds a factory rather than an action because the row runs
// once per step pattern and needs a new action each time.
struct EndCase {
    const char* name;
    Start start;
    std::function<FiniteTimeAction*()> make;
    std::function<void(Node*)> check; // exact end values
};

// Ways to cover a duration: steady 60 fps, uneven frames, one huge frame.
std::vector<float> stepsFor(const std::string& pattern, float duration) {
    std::vector<float> steps;
    if (pattern == "huge") return {10.0f * std::max(duration, 1.0f)};
    const std::vector<float> uneven = {0.013f, 0.041f, 0.007f, 0.029f, 0.1f};
    double sum = 0;
    // Adds frames until their sum covers the duration, so the last one is the frame in which the
    // action must end. For 0.16 s the uneven list gives 0.013 + 0.041 + 0.007 + 0.029 = 0.09,
    // still short, and the fifth frame brings 0.19. The 1e-7 margin keeps a sum that misses the
    // duration by rounding alone from asking for one frame more.
    for (size_t i = 0; sum < duration - 1e-7; ++i) {
        float dt = pattern == "60fps" ? 1.0f / 60 : uneven[i % uneven.size()];
        steps.push_back(dt);
        sum += dt;
    }
    // A duration of zero adds nothing in the loop, yet an action needs one frame to run.
    if (steps.empty()) steps.push_back(1.0f / 60);
    return steps;
}

class ActionsTest : public EngineFixture {
protected:
    Node* addNode(const Start& s = Start()) {
        Node* n = Node::create();
        n->setPosition(s.position);
        n->setScale(s.scaleX, s.scaleY);
        n->setRotation(s.rotation);
        n->setOpacity(s.opacity);
        scene()->addChild(n);
        return n;
    }
};

// Exact equality matters here: an interpolation such as start + (end - start) * 1 can miss the end
// by the last bit in float, and a tolerance would hide it.
TEST_F(ActionsTest, EveryActionEndsExactlyOnItsTargetInTheFrameThatReachesTheEnd) {
    const Vec2 s(10.1f, 20.3f);
    // By actions expect s plus the offset, added in float here as well, since the rounded sum is
    // not the decimal one. RotateTo starts at 350 and has to end on 10, not on the equal angle
    // 370. FadeIn starts at 7 to show that it need not begin at 0. Repeat gets a tolerance, as
    // three additions may round differently from one.
    const std::vector<EndCase> cases = {
        {"MoveTo",
         {},
         [] { return MoveTo::create(1, Vec2(123.4f, -56.7f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(123.4f, -56.7f)); }},
        {"MoveBy",
         {},
         [] { return MoveBy::create(0.7f, Vec2(33.3f, 0.1f)); },
         [s](Node* n) { EXPECT_EQ(n->getPosition(), s + Vec2(33.3f, 0.1f)); }},
        {"JumpTo",
         {},
         [] { return JumpTo::create(0.5f, Vec2(300.3f, 400.7f), 120, 1); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(300.3f, 400.7f)); }},
        {"JumpBy",
         {},
         [] { return JumpBy::create(0.9f, Vec2(10, -20.2f), 64, 3); },
         [s](Node* n) { EXPECT_EQ(n->getPosition(), s + Vec2(10, -20.2f)); }},
        {"ScaleTo uniform",
         {},
         [] { return ScaleTo::create(0.16f, 0.9f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.9f);
             EXPECT_EQ(n->getScaleY(), 0.9f);
         }},
        {"ScaleTo x/y",
         {},
         [] { return ScaleTo::create(0.3f, 2.1f, 0.3f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 2.1f);
             EXPECT_EQ(n->getScaleY(), 0.3f);
         }},
        {"RotateTo across 0",
         {s, 1, 1, 350},
         [] { return RotateTo::create(0.25f, 10); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 10.0f); }},
        {"FadeTo",
         {s, 1, 1, 0, 0},
         [] { return FadeTo::create(3.75f, 50); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 50); }},
        {"FadeIn",
         {s, 1, 1, 0, 7},
         [] { return FadeIn::create(1); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", {}, [] { return FadeOut::create(0.5f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"EaseOut",
         {},
         [] { return EaseOut::create(MoveTo::create(0.5f, Vec2(-300, 400.1f)), 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-300, 400.1f)); }},
        {"EaseElasticOut",
         {},
         [] { return EaseElasticOut::create(ScaleTo::create(0.16f, 1.1f), 0.5f); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.1f); }},
        {"EaseElasticOut default period",
         {},
         [] { return EaseElasticOut::create(MoveTo::create(0.4f, Vec2(1.3f, 2))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(1.3f, 2)); }},
        {"EaseBackOut",
         {s, 0, 0},
         [] { return EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.0f); }},
        {"Sequence (banner)",
         {s, 0, 1},
         [] {
             // The parts last 0.25 + 0.5 + 0.5 + 0.25 = 1.5 s. The scale is finished at 0.75 s and
             // must still be exactly 1 when the move ends.
             return Sequence::create(
                 DelayTime::create(0.25f), EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)),
                 DelayTime::create(0.5f), EaseOut::create(MoveTo::create(0.25f, Vec2(0, 368.3f)), 2));
         },
         [](Node* n) {
             EXPECT_EQ(n->getScale(), 1.0f);
             EXPECT_EQ(n->getPosition(), Vec2(0, 368.3f));
         }},
        {"Spawn (steam)",
         {s, 1, 1, 0, 0},
         [] {
             return Spawn::create({MoveBy::create(15, Vec2(0, 160)), ScaleTo::create(15, 2.0f),
                                   Sequence::create(FadeTo::create(3.75f, 50), FadeOut::create(11.25f))});
         },
         [s](Node* n) {
             EXPECT_EQ(n->getPosition(), s + Vec2(0, 160));
             EXPECT_EQ(n->getScale(), 2.0f);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"Spawn (collected balloon)",
         {s, 1, 1, 0, 255},
         [] {
             // In the first Spawn the scalings take 0.16 + 0.16 + 0.17 = 0.49 s, so the 0.5 s jump
             // sets its length; the second Spawn adds another 0.5 s. RotateTo is over halfway
             // through that, and its 33.3 must hold to the end.
             return Sequence::create(
                 Spawn::create(JumpBy::create(0.5f, Vec2::ZERO, 64, 1),
                               Sequence::create(EaseElasticOut::create(ScaleTo::create(0.16f, 0.9f), 0.5f),
                                                EaseElasticOut::create(ScaleTo::create(0.16f, 1.1f), 0.5f),
                                                EaseElasticOut::create(ScaleTo::create(0.17f, 1.0f), 0.5f))),
                 Spawn::create(EaseOut::create(JumpTo::create(0.5f, Vec2(520.5f, -80.25f), 120, 1), 2),
                               EaseOut::create(RotateTo::create(0.25f, 33.3f), 8),
                               EaseOut::create(FadeOut::create(0.5f), 2)));
         },
         [](Node* n) {
             EXPECT_EQ(n->getPosition(), Vec2(520.5f, -80.25f));
             EXPECT_EQ(n->getScale(), 1.0f);
             EXPECT_EQ(n->getRotation(), 33.3f);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"Repeat",
         {},
         [] { return Repeat::create(MoveBy::create(0.2f, Vec2(1, 0)), 3); },
         [s](Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), s.x + 3); }},
    };

    for (const char* pattern : {"60fps", "uneven", "huge"}) {
        for (const EndCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + pattern);
            Node* n = addNode(c.start);
            FiniteTimeAction* a = c.make();
            ASSERT_NE(a, nullptr);
            n->runAction(a);
            std::vector<float> steps = stepsFor(pattern, a->getDuration());
            for (size_t i = 0; i < steps.size(); ++i) {
                // Looked at before each step, so the action must still be running ahead of the
                // last one. Together with the count of 0 after the loop, this pins the end to the
                // last frame.
                EXPECT_EQ(n->getNumberOfRunningActions(), 1) << "finished early, before step " << i;
                step(steps[i]);
            }
            EXPECT_EQ(n->getNumberOfRunningActions(), 0);
            c.check(n);
            n->removeFromParent();
        }
    }
}

TEST_F(ActionsTest, ProgressInTheMiddle) {
    struct Mid {
        const char* name;
        Start start;
        std::function<FiniteTimeAction*()> make;
        float at;
        std::function<float(Node*)> read;
        float expected;
    };
    // Worked values: the second of two jumps peaks at 0.75, so y is 10 + 64 = 74. JumpTo at 0.5 is
    // at 100 * 0.5 + 50 = 100. From -170 to 170 the difference 340 wraps to -20, and half of it
    // gives -180. EaseOut raises time to 1 / rate: 0.25 at rate 2 becomes 0.5, so x = 50, and 0.5
    // at rate 8 becomes about 0.917, so x is near 91.7.
    const std::vector<Mid> cases = {
        {"MoveTo halfway",
         {{0, 0}},
         [] { return MoveTo::create(2, Vec2(100, 0)); },
         1.0f,
         [](Node* n) { return n->getPositionX(); },
         50},
        {"jump peaks at its height",
         {{0, 10}},
         [] { return JumpBy::create(1, Vec2::ZERO, 64, 1); },
         0.5f,
         [](Node* n) { return n->getPositionY(); },
         74},
        {"second of two jumps peaks too",
         {{0, 10}},
         [] { return JumpBy::create(1, Vec2::ZERO, 64, 2); },
         0.75f,
         [](Node* n) { return n->getPositionY(); },
         74},
        {"between two jumps it is down",
         {{0, 10}},
         [] { return JumpBy::create(1, Vec2::ZERO, 64, 2); },
         0.5f,
         [](Node* n) { return n->getPositionY(); },
         10},
        {"jump carries its displacement",
         {{0, 0}},
         [] { return JumpTo::create(1, Vec2(200, 100), 50, 1); },
         0.5f,
         [](Node* n) { return n->getPositionY(); },
         100},
        {"rotate 350 to 10 goes up through 360",
         {{}, 1, 1, 350},
         [] { return RotateTo::create(1, 10); },
         0.5f,
         [](Node* n) { return n->getRotation(); },
         360},
        {"rotate 10 to 350 goes down through 0",
         {{}, 1, 1, 10},
         [] { return RotateTo::create(1, 350); },
         0.5f,
         [](Node* n) { return n->getRotation(); },
         0},
        {"rotate -170 to 170 goes down",
         {{}, 1, 1, -170},
         [] { return RotateTo::create(1, 170); },
         0.5f,
         [](Node* n) { return n->getRotation(); },
         -180},
        {"FadeTo halfway",
         {{}, 1, 1, 0, 0},
         [] { return FadeTo::create(1, 200); },
         0.5f,
         [](Node* n) { return float(n->getOpacity()); },
         100},
        {"EaseOut rate 2 is sqrt",
         {{0, 0}},
         [] { return EaseOut::create(MoveBy::create(1, Vec2(100, 0)), 2); },
         0.25f,
         [](Node* n) { return n->getPositionX(); },
         50},
        {"EaseOut rate 8",
         {{0, 0}},
         [] { return EaseOut::create(MoveBy::create(1, Vec2(100, 0)), 8); },
         0.5f,
         [](Node* n) { return n->getPositionX(); },
         100 * std::pow(0.5f, 1.0f / 8)},
        {"Sequence runs its second part after the first",
         {{0, 0}},
         [] { return Sequence::create(MoveBy::create(1, Vec2(10, 0)), MoveBy::create(1, Vec2(0, 10))); },
         1.5f,
         [](Node* n) { return n->getPositionY(); },
         5},
        {"Repeat restarts the inner action",
         {{0, 0}},
         [] { return Repeat::create(MoveBy::create(1, Vec2(10, 0)), 3); },
         1.5f,
         [](Node* n) { return n->getPositionX(); },
         15},
    };
    for (const Mid& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode(c.start);
        n->runAction(c.make());
        // Rounded, not cut, because a float product may land just under the whole number and
        // cutting it would lose a frame.
        int frames = int(std::lround(c.at * 100));
        step(0.01f, frames);
        EXPECT_NEAR(c.read(n), c.expected, 0.05f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, ElasticAndBackOvershootThenSettle) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "back-out" : "elastic-out");
        Node* n = addNode({{0, 0}});
        ActionInterval* move = MoveBy::create(1, Vec2(100, 0));
        n->runAction(kind ? static_cast<Action*>(EaseBackOut::create(move))
                          : static_cast<Action*>(EaseElasticOut::create(move, 0.3f)));
        float highest = 0;
        // 0.01f is slightly below 0.01, so a hundred of them come to about 0.99999998, and the
        // test still wants the 1 s action finished in the hundredth frame.
        for (int i = 0; i < 100; ++i) {
            step(0.01f);
            highest = std::max(highest, n->getPositionX());
        }
        EXPECT_GT(highest, 105.0f);
        EXPECT_EQ(n->getPositionX(), 100.0f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    }
}

// Elastic out with period p: 2^(-10t) sin((t - p/4) 2 pi / p) + 1. With p = 0.3
// the sine is exactly 1/2 at t = 0.1 and at t = 0.5.
TEST_F(ActionsTest, ElasticOutPartway) {
    // At t = 0.1 the formula gives 2^-1 * 1/2 + 1 = 1.25, so x is 125 after 10 frames; at t = 0.5
    // it gives 2^-5 * 1/2 + 1 = 1.015625, so x is 101.5625 after 50.
    struct Case {
        int frames;
        float x;
    } cases[] = {{10, 125.0f}, {50, 101.5625f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Node* n = addNode({{0, 0}});
        n->runAction(EaseElasticOut::create(MoveBy::create(1, Vec2(100, 0)), 0.3f));
        step(0.01f, c.frames);
        EXPECT_NEAR(n->getPositionX(), c.x, 0.01f);
        n->removeFromParent();
    }
}

// Time left over by one part has to flow into the next within the same frame. The second move must
// take its start from where the first ended; starting from (0, 0) it would end on (0, 7).
TEST_F(ActionsTest, HugeStepRunsEveryPartOfASequenceOnceAndInOrder) {
    Node* n = addNode({{0, 0}});
    std::string calls;
    n->runAction(Sequence::create(
        {CallFunc::create([&] { calls += "a"; }), MoveBy::create(1, Vec2(5, 0)),
         CallFunc::create([&] { calls += "b"; }), DelayTime::create(2),
         Spawn::create(CallFunc::create([&] { calls += "c"; }), MoveBy::create(1, Vec2(0, 7))),
         CallFunc::create([&] { calls += "d"; })}));
    step(1000);
    EXPECT_EQ(calls, "abcd");
    EXPECT_EQ(n->getPosition(), Vec2(5, 7));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    step(1);
    EXPECT_EQ(calls, "abcd");
}

TEST_F(ActionsTest, InstantsInASequenceRunWhenReached) {
    Node* n = addNode();
    std::vector<unsigned> frameOf;
    auto mark = [&] { frameOf.push_back(Director::getInstance()->getTotalFrames()); };
    n->runAction(Sequence::create(CallFunc::create(mark), DelayTime::create(0.5f), CallFunc::create(mark),
                                  CallFunc::create(mark), DelayTime::create(0.5f), CallFunc::create(mark)));
    // Taken before any step, so a callback in the k-th frame reads first + k - 1. With 0.1 s
    // frames, 0.5 s is reached in the fifth and 1.0 s in the tenth, hence the offsets 4 and 9. The
    // two middle callbacks share a frame because nothing with a duration stands between them.
    unsigned first = Director::getInstance()->getTotalFrames();
    step(0.1f, 12);
    ASSERT_EQ(frameOf.size(), 4u);
    EXPECT_EQ(frameOf[0], first);     // the first frame
    EXPECT_EQ(frameOf[1], first + 4); // the frame that reaches 0.5 s
    EXPECT_EQ(frameOf[2], first + 4);
    EXPECT_EQ(frameOf[3], first + 9); // 1.0 s
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestPart) {
    Node* n = addNode({{0, 0}});
    // The move is done after 5 frames and its result must stay while the delay goes on. After 14
    // frames, at 1.4 s, the Spawn still counts as running; the fifteenth ends it.
    n->runAction(Spawn::create(MoveBy::create(0.5f, Vec2(10, 0)), DelayTime::create(1.5f)));
    step(0.1f, 5);
    EXPECT_EQ(n->getPositionX(), 10.0f);
    step(0.1f, 9);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    step(0.1f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, RepeatForeverNeverEndsAndKeepsItsPeriod) {
    Node* n = addNode({{0, 0}, 1, 1, 0, 0});
    int laps = 0;
    n->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(1), CallFunc::create([&] { ++laps; }))));
    step(0.3f, 10); // 3.0 s
    EXPECT_EQ(laps, 3);
    // This single step has to finish two laps, at 4 s and 5 s, and leave 0.5 s for the next.
    step(2.5f); // 5.5 s: the overflow of each lap is carried into the next
    EXPECT_EQ(laps, 5);
    step(0.3f, 2); // 6.1 s
    EXPECT_EQ(laps, 6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);

    // The title's blinking caption: fade in 1 s, stay 4 s, fade out 1 s, over and over.
    Node* caption = addNode({{0, 0}, 1, 1, 0, 0});
    caption->runAction(
        RepeatForever::create(Sequence::create(FadeIn::create(1), DelayTime::create(4), FadeOut::create(1))));
    // A lap is 6 s, so 11.5 s is 5.5 s into the second one, and its fade-out starts at 5 s. Half
    // of 255 is 127.5; the margin of 2 covers rounding to whole opacities.
    step(0.25f, 24 + 22); // 11.5 s: halfway through the second fade-out
    EXPECT_NEAR(caption->getOpacity(), 127, 2);
    step(0.25f, 4); // 12.5 s: halfway through the third fade-in
    EXPECT_NEAR(caption->getOpacity(), 127, 2);

    // Movements keep going from where each lap ended.
    Node* walker = addNode({{0, 0}});
    walker->runAction(RepeatForever::create(MoveBy::create(1, Vec2(10, 0))));
    // 14 frames make 3.5 s: 3 * 10 + 5 = 35. Laps that went back to the first position would give
    // 5.
    step(0.25f, 14);
    EXPECT_NEAR(walker->getPositionX(), 35, 1e-3);
}

TEST_F(ActionsTest, PauseResumeAndStopOfANodesActions) {
    Node* n = addNode({{0, 0}});
    Action* move = n->runAction(MoveBy::create(1, Vec2(100, 0)));
    move->setTag(7);
    n->runAction(FadeOut::create(1));
    step(0.25f);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-3);

    // The four paused frames add up to 1 s, enough to finish the move if paused time counted.
    // After resume one frame brings x from 25 to 50, so the missed time is not made up either.
    n->pause();
    step(0.25f, 4);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2); // paused actions still count
    n->resume();
    step(0.25f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);

    EXPECT_EQ(n->getActionByTag(7), move);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    step(0.25f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);

    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    uint8_t o = n->getOpacity();
    step(0.25f, 4);
    EXPECT_EQ(n->getOpacity(), o);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOffTheScene) {
    Node* n = Node::create();
    // Without a parent, nothing else would keep the autoreleased node beyond the first step.
    n->retain();
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    step(0.5f);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    scene()->addChild(n);
    step(0.5f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);

    // Taken off without cleanup: paused, not lost.
    n->removeFromParentAndCleanup(false);
    step(0.5f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    scene()->addChild(n);
    // Given up only once the scene holds the node again; while it was off the scene, this was its
    // last reference.
    n->release();
    step(0.5f);
    EXPECT_EQ(n->getPositionX(), 100.0f);
}

// The second of three actions stops them all, so one action started before it and one started
// after it vanish while it is being stepped.
TEST_F(ActionsTest, CallbackStoppingItsOwnNodesActions) {
    Node* n = addNode({{0, 0}});
    Node* other = addNode({{0, 0}});
    bool after = false;
    n->runAction(MoveBy::create(10, Vec2(100, 0)));
    n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { n->stopAllActions(); }),
                                  CallFunc::create([&] { after = true; })));
    n->runAction(FadeOut::create(10));
    other->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(0); // only the manager holds the actions now
    // The step goes well past the 0.5 s delay, so there is time left for the callback behind the
    // stopping one, which must stay uncalled. The other node still has to get its full second in
    // this frame.
    step(1);
    EXPECT_FALSE(after);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    EXPECT_EQ(other->getPositionX(), 10.0f);
    float x = n->getPositionX();
    step(1);
    EXPECT_EQ(n->getPositionX(), x);

    // Stopping everything and starting afresh from the callback.
    n->runAction(Sequence::create(CallFunc::create([&] {
        n->stopAllActions();
        n->runAction(MoveTo::create(1, Vec2(-5, -5)));
    })));
    // The stop inside the callback must not reach the move started after it. The checks hold
    // whether or not that move gets a share of this step, as 1 s more finishes it either way.
    step(0.5f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    step(1);
    EXPECT_EQ(n->getPosition(), Vec2(-5, -5));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

// The node goes away from inside one of its own actions while a second action runs on it. The
// manager must drop both and still carry on with the other node in the same frame.
TEST_F(ActionsTest, CallbackOrRemoveSelfTakingTheNodeAway) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*(Node*)> make;
    };
    // The callback keeps a plain pointer to the node, which adds no reference to the count under
    // test.
    const std::vector<Case> cases = {
        {"RemoveSelf", [](Node*) { return RemoveSelf::create(); }},
        {"callback", [](Node* n) { return CallFunc::create([n] { n->removeFromParent(); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false, after = false;
        TrackedNode* n = TrackedNode::create(&destroyed);
        scene()->addChild(n);
        Node* other = addNode({{0, 0}});
        n->runAction(FadeOut::create(5));
        n->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(1, 0)), c.make(n),
                                      CallFunc::create([&] { after = true; })));
        other->runAction(MoveBy::create(1, Vec2(10, 0)));
        step(0); // from now on the parent holds the only reference to the node, the manager to the actions
        step(1);
        EXPECT_TRUE(destroyed); // the parent held the last reference
        EXPECT_FALSE(after);
        EXPECT_EQ(other->getPositionX(), 10.0f);
        step(1);
        other->removeFromParent();
    }
}

TEST_F(ActionsTest, ANodeThatDiesTakesItsActionsWithIt) {
    bool destroyed = false;
    TrackedNode* n = TrackedNode::create(&destroyed);
    Action* move = MoveBy::create(1, Vec2(1, 0));
    move->retain();
    n->runAction(move);
    step(0.1f); // never added to a parent: the pool drops it
    EXPECT_TRUE(destroyed);
    // The target is cleared instead of pointing at a dead node, and the count of 1 is the test's
    // own reference, so the manager has let go.
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_EQ(move->getReferenceCount(), 1u);
    move->release();
    step(0.1f);
}

TEST_F(ActionsTest, FinishedActionIsReleasedAndCountGoesToZero) {
    Node* n = addNode();
    Action* a = Sequence::create(MoveBy::create(0.2f, Vec2(1, 1)), DelayTime::create(0.1f));
    Action* b = ScaleTo::create(0.5f, 2);
    a->retain();
    b->retain();
    n->runAction(a);
    n->runAction(b);
    // The pool gives up its references during this step; before it, they would show in the counts
    // as well.
    step(0.1f);
    EXPECT_EQ(a->getReferenceCount(), 2u); // ours and the manager's
    EXPECT_EQ(n->getNumberOfRunningActions(), 2);
    step(0.1f, 2);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    step(0.1f, 2);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    a->release();
    b->release();
}

TEST_F(ActionsTest, CloneRunsTheSameOnAnotherNodeAndSharingIsRefused) {
    Node* sprite = addNode({{0, 0}});
    Node* label = addNode({{0, 0}});
    int calls = 0;
    auto* seq =
        Sequence::create(JumpBy::create(0.5f, Vec2::ZERO, 64, 1),
                         Spawn::create(EaseOut::create(JumpTo::create(0.5f, Vec2(40, -30), 120, 1), 2),
                                       EaseOut::create(RotateTo::create(0.25f, 20), 8)),
                         CallFunc::create([&] { ++calls; }));
    sprite->runAction(seq);
    // Cloned while the original is already bound to sprite, before any step. Handing on the
    // original instead is what third tries below, and it is turned away with a log line.
    label->runAction(seq->clone());
    EXPECT_EQ(label->getNumberOfRunningActions(), 1);

    Node* third = addNode();
    third->runAction(seq);
    EXPECT_EQ(third->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(logged("already running"));

    // These 30 frames cover the 0.5 s of the first jump. The 40 after them bring the total to 70 /
    // 60 s, past the 1 s end.
    for (int i = 0; i < 30; ++i) {
        step(1.0f / 60);
        EXPECT_EQ(sprite->getPosition(), label->getPosition());
    }
    step(1.0f / 60, 40);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(label->getPosition(), Vec2(40, -30));
    EXPECT_EQ(label->getRotation(), 20.0f);
}

TEST_F(ActionsTest, MissingPartsAreLoggedAndLeftOut) {
    Node* n = addNode({{0, 0}});
    n->runAction(Sequence::create({MoveBy::create(1, Vec2(3, 0)), nullptr, MoveBy::create(1, Vec2(0, 4))}));
    EXPECT_TRUE(logged("Sequence: a missing part is left out"));
    // A wrapper with nothing to wrap yields null, and the null passed to runAction below must
    // leave the running sequence alone.
    EXPECT_EQ(EaseOut::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    n->runAction(nullptr);
    step(3);
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));

    // An endless part would never let the whole end.
    auto* endless = RepeatForever::create(MoveBy::create(1, Vec2(1, 0)));
    // Only the finite part counts, hence the duration of 1 s. Repeat and the ease have nothing
    // left without their one part, so they return null where the sequence goes on.
    auto* seq = Sequence::create(endless, MoveBy::create(1, Vec2(0, 1)));
    EXPECT_EQ(seq->getDuration(), 1.0f);
    EXPECT_TRUE(logged("RepeatForever part is left out"));
    EXPECT_EQ(Repeat::create(endless, 2), nullptr);
    EXPECT_EQ(EaseBackOut::create(endless), nullptr);
}

} // namespace
