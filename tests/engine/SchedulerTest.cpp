#include "engine/Scheduler.h"
#include "engine/Director.h"
#include "engine/Node.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

struct Recorder {
    Scheduler s;
    std::vector<std::string> ran;
    int targets[8] = {};

    Scheduler::Callback say(const std::string& what) {
        return [this, what](float) { ran.push_back(what); };
    }
    std::vector<std::string> frame() {
        ran.clear();
        s.update(1.0f / 60);
        return ran;
    }
};

} // namespace

TEST(SchedulerTest, UpdatesRunByPriorityThenOrderOfScheduling) {
    Recorder r;
    int* t = r.targets;
    r.s.scheduleUpdate(&t[0], 1, false, r.say("a"));
    r.s.scheduleUpdate(&t[1], 0, false, r.say("b"));
    r.s.scheduleUpdate(&t[2], 1, false, r.say("c"));
    r.s.scheduleUpdate(&t[3], -1, false, r.say("d"));
    using V = std::vector<std::string>;
    EXPECT_EQ(r.frame(), (V{"d", "b", "a", "c"}));

    // From inside a frame: one added waits for the next frame, one removed stops at once.
    r.s.scheduleUpdate(&t[1], 0, false, [&](float) {
        r.ran.push_back("b");
        r.s.scheduleUpdate(&t[4], 0, false, r.say("e"));
        r.s.unscheduleUpdate(&t[2]);
    });
    EXPECT_EQ(r.frame(), (V{"d", "b", "a"}));
    EXPECT_EQ(r.frame(), (V{"d", "b", "e", "a"}));

    // A changed priority counts from the next frame; among equals the entry keeps its place.
    r.s.scheduleUpdate(&t[3], 1, false, r.say("d"));
    r.s.pauseTarget(&t[1]);
    EXPECT_EQ(r.frame(), (V{"e", "d", "a"}));
    r.s.resumeTarget(&t[1]);
    r.s.unscheduleAllForTarget(&t[0]);
    EXPECT_EQ(r.frame(), (V{"b", "e", "d"}));
    EXPECT_FALSE(r.s.isTargetPaused(&t[1]));
}

TEST(SchedulerTest, CallbacksStayWholeWhileTheyChangeTheScheduler) {
    Recorder r;
    int* t = r.targets;
    std::string seen;
    // Long enough to live on the heap: a freed capture shows under the sanitizer.
    std::string note(64, 'x');
    r.s.scheduleUpdate(&t[0], 0, false, [&, note](float) {
        for (int i = 0; i < 200; ++i)
            r.s.scheduleUpdate(&r.targets[1] + (i % 7), i, false, r.say("more"));
        r.s.scheduleUpdate(&t[0], 1000, false, r.say("replaced"));
        seen = note;
    });
    r.s.schedule(
        [&, note](float) {
            for (int i = 0; i < 200; ++i)
                r.s.schedule(r.say("timer"), &t[1], 0, 0, 1, false, std::to_string(i));
            r.s.unscheduleAllForTarget(&t[2]);
            seen += note;
        },
        &t[2], 0, REPEAT_FOREVER, 0, false, "grow");
    r.frame();
    EXPECT_EQ(seen, note + note);
    EXPECT_FALSE(r.s.isScheduled("grow", &t[2]));
    EXPECT_TRUE(r.s.isScheduled("199", &t[1]));
    std::vector<std::string> next = r.frame();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.back(), "replaced");
}

TEST(SchedulerTest, RemovedCallbacksAreFreedOutsideAFrameAtOnceInsideItAtItsEnd) {
    Scheduler s;
    int a = 0, b = 0;
    auto held = std::make_shared<int>(0);
    s.schedule([held](float) {}, &a, 1, REPEAT_FOREVER, 0, false, "k");
    s.scheduleUpdate(&a, 0, false, [held](float) {});
    EXPECT_EQ(held.use_count(), 3);
    s.unschedule("k", &a);
    EXPECT_EQ(held.use_count(), 2);
    s.unscheduleUpdate(&a);
    EXPECT_EQ(held.use_count(), 1);

    long during = 0;
    s.scheduleUpdate(&a, 0, false, [held](float) {});
    s.scheduleUpdate(&b, 1, false, [&](float) {
        s.unscheduleAllForTarget(&a);
        during = held.use_count();
    });
    s.update(0.1f);
    EXPECT_EQ(during, 2);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_FALSE(s.isTargetPaused(&a));
}

// repeat counts the runs after the first; each comes one interval after the last.
TEST(SchedulerTest, TimerWithRepeatTwoRunsThreeTimes) {
    Recorder r;
    std::vector<int> frames;
    int frame = 0;
    r.s.schedule([&](float) { frames.push_back(frame); }, &r.targets[0], 0.5f, 2, 0.25f, false, "t");
    for (frame = 1; frame <= 120; ++frame)
        r.s.update(1.0f / 60);
    // The delay of 0.25 s, then every 0.5 s: frames 15, 45 and 75; then it is gone.
    EXPECT_EQ(frames, (std::vector<int>{15, 45, 75}));
    EXPECT_FALSE(r.s.isScheduled("t", &r.targets[0]));
}

TEST(EngineThreadTest, WorkFromOtherThreadsRunsOnTheEngineThreadAtTheNextFrame) {
    Director::reset();
    Director* d = Director::getInstance();
    d->step(0); // this thread runs the frames
    std::vector<int> order;
    std::vector<std::thread::id> where;
    d->runOnEngineThread([&] { order.push_back(0); }); // here: at once
    EXPECT_EQ(order, std::vector<int>{0});
    std::vector<std::thread> others;
    std::atomic<bool> sawEngineThread{false};
    for (int t = 0; t < 4; ++t)
        others.emplace_back([&, t] {
            if (d->isEngineThread()) sawEngineThread = true;
            for (int i = 0; i < 100; ++i)
                d->runOnEngineThread([&, t] {
                    order.push_back(1 + t);
                    where.push_back(std::this_thread::get_id());
                });
        });
    for (auto& th : others)
        th.join();
    EXPECT_FALSE(sawEngineThread);
    EXPECT_EQ(order.size(), 1u);
    // Work queued by queued work waits for the frame after.
    d->getScheduler()->performInEngineThread(
        [&] { d->getScheduler()->performInEngineThread([&] { order.push_back(9); }); });
    d->step(1.0f / 60);
    EXPECT_EQ(order.size(), 401u);
    for (auto& id : where)
        EXPECT_EQ(id, std::this_thread::get_id());
    d->step(1.0f / 60);
    EXPECT_EQ(order.back(), 9);
    // A reset drops what was queued.
    d->getScheduler()->performInEngineThread([&] { order.push_back(10); });
    Director::reset();
    Director::getInstance()->step(0);
    EXPECT_EQ(order.back(), 9);
    Director::reset();
}
