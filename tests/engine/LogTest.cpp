#include "engine/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A sink that is not thread-safe on its own, as the tools' sinks are not.
TEST(Log, LinesFromSeveralThreadsReachTheSinkWhole) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, true);
    constexpr int THREADS = 4, EACH = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < EACH; ++i)
                engine::logTagged("T", "thread %d line %d", t, i);
        });
    for (std::thread& th : threads)
        th.join();
    engine::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), size_t(THREADS * EACH));
    for (const std::string& l : lines)
        EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
}

// Once replaced, the old sink hears nothing more, even from a thread that keeps logging.
TEST(Log, AReplacedSinkIsNotCalledAgain) {
    std::atomic<bool> stop{false};
    std::thread talker([&] {
        while (!stop)
            engine::logTagged("T", "still talking");
    });
    for (int round = 0; round < 50; ++round) {
        auto heard = std::make_unique<std::vector<std::string>>();
        auto* p = heard.get();
        engine::setLogSink([p](const std::string&, const std::string& line) { p->push_back(line); }, true);
        std::this_thread::yield();
        engine::setLogSink([](const std::string&, const std::string&) {}, true);
        heard.reset(); // a call still in flight would now write freed memory
    }
    stop = true;
    talker.join();
    engine::setLogSink(nullptr);
}

} // namespace
