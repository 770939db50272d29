/*
 * Stands in for the two static Java methods behind the bridge and checks when the game schedules a
 * reminder and when it takes one back. The handlers append each call's arguments to vectors on the
 * fixture, which the tests compare with the push setting and the record's pot time. That setting
 * lives in a singleton shared between tests, so it is switched on both before and after each one.
 */
#include "MenuFixture.h"

#include "KivroCore.h"

#include "engine/Bridge.h"
#include "engine/ControlButton.h"

#include <cmath>

using namespace engine;

namespace {

const char* const NOTIFICATION = "kivrobase/adaptors/LocalNotification";

class ReminderTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        Bridge::registerStatic(NOTIFICATION, "showLocalNotification", "(Ljava/lang/String;II)V",
                               [this](const BridgeArgs& a) {
                                   // The indices follow the registered signature: one string, then
                                   // two ints.
                                   shown.push_back({a[0].asString(), a[1].asInt(), a[2].asInt()});
                                   return BridgeValue();
                               });
        Bridge::registerStatic(NOTIFICATION, "cancelLocalNotification", "(I)V", [this](const BridgeArgs& a) {
            cancelled.push_back(a[0].asInt());
            return BridgeValue();
        });
        kivro::KivroCore::getInstance()->setPush(true);
    }
    void TearDown() override {
        // The handlers capture this fixture, so they must be gone before it is destroyed.
        Bridge::unregisterAll();
        kivro::KivroCore::getInstance()->setPush(true);
        MenuFixture::TearDown();
    }
    struct Shown {
        std::string text;
        int interval, tag;
    };
    std::vector<Shown> shown;
    std::vector<int> cancelled;
};

} // namespace

TEST_F(ReminderTest, SwitchingRemindersOffTakesTheScheduledOneBack) {
    openStall();
    gm()->SetMenu(GameMan::MENU_SETTING);
    settle();
    ControlButton* push = gm()->GetSettingButton(GameMan::TAG_SWITCH_PUSH);
    ASSERT_NE(push, nullptr);
    tapNode(push); // off
    EXPECT_FALSE(kivro::KivroCore::getInstance()->isPush());
    EXPECT_EQ(cancelled, std::vector<int>{GameMan::REMINDER_TAG});
    tapNode(push); // on again: nothing to take back
    EXPECT_TRUE(kivro::KivroCore::getInstance()->isPush());
    EXPECT_EQ(cancelled.size(), 1u);
}

TEST_F(ReminderTest, EachSaveWithRemindersOnSchedulesOneUnderTheFixedTag) {
    openStall();
    struct Case {
        bool push;
        // The fraction is cut off, so 3600.75 must arrive as 3600; a pot time of 0 still schedules
        // one reminder.
        float potTime;
        size_t shown;
    } cases[] = {{true, 3600.75f, 1}, {true, 0.0f, 1}, {false, 5000.0f, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.potTime);
        shown.clear();
        kivro::KivroCore::getInstance()->setPush(c.push);
        record().potTime = c.potTime;
        gm()->Save();
        // Fatal on a mismatch, because shown[0] is read below.
        ASSERT_EQ(shown.size(), c.shown);
        if (c.shown) {
            EXPECT_FALSE(shown[0].text.empty());
            EXPECT_EQ(shown[0].interval, int(c.potTime));
            EXPECT_EQ(shown[0].tag, GameMan::REMINDER_TAG);
        }
    }
}
