// A child flushes a counter and a blob derived from it over and over and is
// killed at random moments; every reopen must find a whole state that is not
// older than the last flush the child reported.
#include "EngineFixture.h"

#include "engine/KeyValueStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

using namespace engine;

namespace {

// Size and content both follow the counter, so a torn write shows.
std::vector<uint8_t> blobFor(int counter) {
    std::vector<uint8_t> v(2424 + size_t(counter % 97));
    uint32_t x = uint32_t(counter) * 2654435761u + 1;
    for (auto& b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    return v;
}

[[noreturn]] void writeForever(const std::string& path, int start, int reportFd) {
    KeyValueStore kv;
    kv.open(path);
    for (int n = start + 1;; ++n) {
        kv.setIntegerForKey("counter", n);
        kv.setDataForKey("blob", blobFor(n));
        if (!kv.flush()) _exit(2);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(3);
    }
}

// The last whole number the child reported before it died.
int lastReported(int fd, int previous) {
    int last = previous, n = 0;
    ssize_t got;
    while ((got = read(fd, &n, sizeof n)) == sizeof n)
        last = n;
    return last;
}

class StoreCrashTest : public EngineFixture {};

} // namespace

TEST_F(StoreCrashTest, KillAtRandomMomentsKeepsLastFlushWhole) {
    std::string path = tempDir() + "/crash.sqlite";
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    int committed = 0; // the least the store must hold
    int progressed = 0;

    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writeForever(path, committed, fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        int reported = lastReported(fds[0], committed);
        close(fds[0]);

        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(kv.getPath(), path) << "the database was set aside as damaged";
        int counter = kv.getIntegerForKey("counter", 0);
        // The child may have committed one more flush than it managed to report.
        EXPECT_GE(counter, reported);
        EXPECT_LE(counter, reported + 1);
        if (counter > 0) {
            EXPECT_TRUE(kv.getDataForKey("blob") == blobFor(counter)) << "blob torn from counter " << counter;
        }
        if (counter > committed) ++progressed;
        committed = std::max(committed, counter);
    }
    EXPECT_FALSE(logged("moved aside"));
    // Most kills must land while the writer is busy, or the test proves little.
    EXPECT_GT(progressed, 50);
}
