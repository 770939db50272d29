/*
 * Checks that reminders scheduled through LocalNotification reach the notifier of a living
 * DesktopNotifications only when due and minimised, and that the F12 key writes one picture file.
 * The reminder tests replace the notifier with one that records its texts, wait for the pending
 * list to empty, and destroy the object before they read the record. The key test runs one step
 * with a software renderer and a temporary data directory, then puts both settings back before it
 * judges the result.
 */
#include "EngineFixture.h"

#include "CaptureKey.h"
#include "DesktopNotifications.h"
#include "LocalNotification.h"

#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using namespace engine;
using oden::DesktopNotifications;

namespace {

class DesktopNotificationsTest : public EngineFixture {
protected:
    // Filled by the notifier while the test may be looking, hence the lock. It is declared before
    // the DesktopNotifications that refers to it, so it is destroyed later.
    struct Shown {
        std::mutex mutex;
        std::vector<std::string> texts;
        size_t size() {
            std::lock_guard<std::mutex> lock(mutex);
            return texts.size();
        }
    };
    // Waits until nothing is pending (the watcher took it); the bound of a
    // minute only ends a hang, however busy the machine.
    static bool drained(DesktopNotifications& n) {
        for (int i = 0; i < 6000 && !n.pending().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Asks once more instead of reporting how the loop ended, so running out of time gives
        // false. An empty list only says the reminder was taken; its notifier call may still be
        // going on.
        return n.pending().empty();
    }
};

} // namespace

TEST_F(DesktopNotificationsTest, ADueReminderIsShownOnlyWhileMinimised) {
    struct Case {
        // shown counts calls of the notifier, not successes: without a service it is still called
        // once and answers false, while in front it is not called at all.
        const char* name;
        bool minimised, serviceAnswers;
        size_t shown;
        const char* line;
    } cases[] = {
        {"minimised", true, true, 1, "reminder (tag 3) shown: 关东煮要冷掉了！"},
        {"no service", true, false, 1,
         "reminder (tag 3) due, but no desktop notification service: 关东煮要冷掉了！"},
        {"in front", false, true, 0, "reminder (tag 3) due with the game in front; not shown"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scheduling line is the same in every case, so lines left from the case before could
        // satisfy the checks of this one.
        _lines.clear();
        Shown shown;
        {
            // The inner block destroys n before the record is read; the access to texts[0] below
            // takes no lock and relies on that order.
            DesktopNotifications n;
            n.setMinimised(c.minimised);
            n.setNotifier([&shown, &c](const std::string& title, const std::string& text) {
                std::lock_guard<std::mutex> lock(shown.mutex);
                shown.texts.push_back(title + "|" + text);
                return c.serviceAnswers;
            });
            // Through the game's own call, as the save makes it.
            LocalNotification::show("关东煮要冷掉了！", 0, 3);
            EXPECT_TRUE(drained(n));
        }
        ASSERT_EQ(shown.size(), c.shown);
        if (c.shown) {
            EXPECT_EQ(shown.texts[0], "关东煮小摊|关东煮要冷掉了！");
        }
        EXPECT_TRUE(logged("reminder in 0 s (tag 3): 关东煮要冷掉了！"));
        EXPECT_TRUE(logged(c.line));
    }
}

TEST_F(DesktopNotificationsTest, CancelledOrReplacedRemindersNeverShow) {
    Shown shown;
    {
        DesktopNotifications n;
        // A due reminder would be shown in this state, so the count of 0 at the end is owed to the
        // cancelling and not to the window being in front.
        n.setMinimised(true);
        n.setNotifier([&shown](const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(shown.mutex);
            shown.texts.push_back(text);
            return true;
        });
        // An hour's delay keeps both reminders pending for the whole test, so the list can be
        // examined without a race.
        LocalNotification::show("first", 3600, 1);
        LocalNotification::show("second", 3600, 1); // same tag: replaces
        EXPECT_EQ(n.pending(), (std::vector<std::pair<int, std::string>>{{1, "second"}}));
        LocalNotification::cancel(1);
        EXPECT_TRUE(n.pending().empty());
        // Cancelling a tag that is no longer pending is allowed and leaves only the log line
        // checked below.
        LocalNotification::cancel(1);
    }
    EXPECT_EQ(shown.size(), 0u);
    EXPECT_TRUE(logged("reminder (tag 1) cancelled; none was pending"));
}

TEST_F(DesktopNotificationsTest, F12SavesTheFrameIntoTheDataDirectory) {
    auto* d = Director::getInstance();
    d->getOpenGLView()->setFrameSize(320, 568);
    auto renderer = createSoftwareRenderer(320, 568);
    ASSERT_TRUE(renderer);
    d->setRenderer(renderer.get());
    std::string old = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(tempDir() + "/data");
    oden::installCaptureKey();
    d->getEventDispatcher()->queueKey(KeyCode::KEY_F12, true);
    // Press and release are both queued before the step, and a single file is expected from the
    // pair.
    d->getEventDispatcher()->queueKey(KeyCode::KEY_F12, false);
    step();
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(tempDir() + "/data"))
        files.push_back(e.path().filename().string());
    // The director was given a bare pointer to a renderer this test owns, so it is taken back
    // before the renderer is destroyed. Doing this ahead of the assertions means a failed one
    // cannot skip it.
    d->setRenderer(nullptr);
    FileUtils::getInstance()->setWritablePath(old);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("capture-", 0), 0u);
    // Only the length of the sample name matters, 31 characters; its digits are arbitrary.
    EXPECT_EQ(files[0].size(), std::string("capture-20260101-000000-000.png").size());
    EXPECT_TRUE(logged("screen captured to " + tempDir() + "/data/" + files[0]));
    // Local time: 14 or 15 November 2023 depending on the zone; the milliseconds follow the seconds.
    std::string name = oden::captureFileName(1.7e9 + 0.25);
    // Fifteen characters stop just before the last digit of the day, the one that depends on the
    // zone.
    EXPECT_EQ(name.substr(0, 15), "capture-2023111");
    // A quarter of a second is exact in binary, so the milliseconds are 250 with no rounding to
    // allow for.
    EXPECT_EQ(name.substr(name.size() - 8), "-250.png");
}
