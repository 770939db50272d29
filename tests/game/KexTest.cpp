// The reward-video offer: cooldown, button, layer, the platform's codes and
// the exported entries.
#include "AppFixture.h"

#include "KexUpdateNode.h"

#include "engine/Bridge.h"
#include "engine/Sprite.h"

#include <dlfcn.h>

using namespace engine;

// Declared by hand with C linkage, so that a test can call the platform's entry directly with a
// null environment and caller.
extern "C" void Java_vostrel_KivroMainActivity_KexCallC(void* env, void* caller, int32_t code);

namespace {

class KexTest : public AppFixture {
protected:
    // The game scene entered with the stored cooldown as given (GameTime 0: never entered).
    void enterWith(int gameTime, int startFromEntry) {
        // The keys are written between boot and toIdleStall, which enters the scene, because the
        // entry works the cooldown out from them. With GameTime 0 no start is written and the
        // scene has to make one itself. A startFromEntry of -400 stores START - 396, about 400 s
        // before the entry.
        boot();
        KeyValueStore* kv = KeyValueStore::getInstance();
        kv->setIntegerForKey("GameTime", gameTime);
        // The scene is entered about 3.75 s after boot.
        if (gameTime > 0) kv->setIntegerForKey("StarCDtime", int(START + 4 + startFromEntry));
        toIdleStall();
        // Read after toIdleStall, so it lies a few frames behind the true entry; comparisons with
        // it need a tolerance.
        _entry = now();
    }
    // Gives the seconds waited. It also returns when the limit runs out, so a test has to check
    // offerButton before using it.
    double untilOffer(double limit) {
        return until([this] { return offerButton() != nullptr; }, limit);
    }
    // An offer three seconds up, tapped: the layer opens.
    void openOffer() {
        enterWith(3, -400);
        untilOffer(5);
        seconds(3);
        Vec2 p = offerPicturePoint();
        driver().tap(p.x, p.y);
        ASSERT_NE(offerLayer(), nullptr);
    }
    uint32_t _entry = 0;
};

TEST_F(KexTest, CooldownAtEntryFollowsTheStoredStart) {
    struct Case {
        const char* name;
        int gameTime;
        int startFromEntry; // StarCDtime relative to the entry
        double offerAfter;  // seconds after entry
    };
    // The cooldown is 300 s from the stored start: a start 100 s back leaves 200 s. A first entry
    // gets a start 270 s back, which leaves 30 s. A start in the future counts as run out, so a
    // clock set back cannot lock the offer.
    const Case cases[] = {
        {"first entry ever", 0, 0, 30},
        {"100 s after a restart", 1, -100, 200},
        {"more than 300 s back", 3, -400, 0},
        {"in the future", 2, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp and TearDown run here for each case, on top of the framework's own calls around
        // the whole test, so the fixture has to bear repeated calls of both.
        SetUp();
        enterWith(c.gameTime, c.startFromEntry);
        EXPECT_EQ(storedInt("GameTime"), c.gameTime + 1);
        if (c.gameTime == 0) {
            // The store holds a signed int; the cast reads it as the unsigned time it stands for
            // before the subtraction is done in double.
            EXPECT_NEAR(double(uint32_t(storedInt("StarCDtime"))), double(_entry) - 270, 2);
        }
        // toIdleStall ran a few frames after the entry already.
        double waited = double(now()) - double(_entry);
        double took = untilOffer(400) + waited;
        ASSERT_NE(offerButton(), nullptr);
        EXPECT_NEAR(took, c.offerAfter, 2.0);
        EXPECT_TRUE(Kexmanager::getInstance()->offerUp);
        TearDown();
    }
}

TEST_F(KexTest, ButtonLeftAloneShowsTwoMinutesThenRestartsTheCooldown) {
    enterWith(3, -400);
    untilOffer(5);
    KexADVideoBTN* button = offerButton();
    ASSERT_NE(button, nullptr);
    // Kept to show that the start stays untouched while the button is up and is rewritten only
    // once it has gone.
    int startBefore = storedInt("StarCDtime");
    float width = button->GetPicture()->getContentSize().width;
    double slide = width / KexADVideoBTN::SPEED;
    seconds(slide + 0.1);
    // In by its own width (overshooting by a step at most): its right edge on the screen's.
    EXPECT_NEAR(button->GetPicture()->getPositionX() + width / 2, 640, 2);
    EXPECT_FALSE(button->IsSlidingIn());
    seconds(119);
    ASSERT_EQ(offerButton(), button);
    EXPECT_EQ(storedInt("StarCDtime"), startBefore);
    // Up for the rest of its two minutes, then out by the way it came.
    double left = (120 - button->GetShownTime()) + button->GetTravelled() / KexADVideoBTN::SPEED;
    double gone = until([this] { return offerButton() == nullptr; }, slide + 5);
    EXPECT_NEAR(gone, left, 0.1);
    // The cooldown starts again when the button has left, not when it came up, so the next offer
    // is a full 300 s away from here.
    EXPECT_NEAR(double(storedInt("StarCDtime")), double(now()), 1);
    EXPECT_FALSE(Kexmanager::getInstance()->offerUp);
    EXPECT_NEAR(untilOffer(400), 300, 1);
}

TEST_F(KexTest, TapWhileSlidingInOpensTheLayerAndSendsTheButtonBack) {
    enterWith(3, -400);
    // Part way in, however wide the picture and however long the entry took.
    until([this] { return offerButton() && offerButton()->GetTravelled() > 20; }, 5);
    KexADVideoBTN* button = offerButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsSlidingIn());
    // Read before the tap, since the button turns round during it. The margin of 2 below leaves
    // room for one more step inwards.
    float travelled = button->GetTravelled();
    Vec2 p = offerPicturePoint();
    driver().tap(p.x, p.y);
    ASSERT_NE(offerLayer(), nullptr);
    EXPECT_TRUE(button->IsLeaving());
    EXPECT_FALSE(button->IsTouchable());
    EXPECT_LE(button->GetTravelled(), travelled + 2);
    // The way back is only as long as the way in so far, so a button caught early leaves sooner
    // than one fully in.
    double gone = until([this] { return offerButton() == nullptr; }, 5);
    EXPECT_NEAR(gone, travelled / KexADVideoBTN::SPEED, 0.1);
    // The cooldown waits for the layer's answer.
    EXPECT_TRUE(Kexmanager::getInstance()->offerUp);
}

TEST_F(KexTest, AcceptAndDeclineRestartTheCooldown) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accept" : "decline");
        SetUp();
        openOffer();
        seconds(1);
        // Nothing under the layer takes a touch.
        EXPECT_FALSE(firstButtonTakesTouch());
        // Accept is at x -140 and decline at x 140, on the same height. Both answers close the
        // layer and restart the cooldown; only accept sends ShowVideo and starts the video.
        driver().tap(accept ? -140 : 140, -145);
        EXPECT_EQ(offerLayer(), nullptr);
        EXPECT_EQ(messages("ShowVideo"), accept ? 1 : 0);
        EXPECT_NEAR(double(storedInt("StarCDtime")), double(now()), 1);
        EXPECT_FALSE(Kexmanager::getInstance()->offerUp);
        EXPECT_EQ(driver().platform().videoPlaying(), accept);
        TearDown();
    }
}

TEST_F(KexTest, StandInVideoPaysAtItsEndAndBackClosesItWithout) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        SetUp();
        openOffer();
        driver().tap(-140, -145);
        ASSERT_TRUE(driver().platform().videoPlaying());
        seconds(2);
        // Under the video nothing takes a touch.
        EXPECT_FALSE(firstButtonTakesTouch());
        if (watch) {
            // Together with the 2 s above this makes 4.9 s, just short of the end; the 0.2 s below
            // carry it past 5 s. The reward must not come before the end, and then as the single
            // code 1.
            seconds(2.9);
            EXPECT_FALSE(Kexmanager::getInstance()->rewardBonus);
            seconds(0.2);
            EXPECT_FALSE(driver().platform().videoPlaying());
            EXPECT_EQ(driver().platform().codesSent(), std::vector<int>{1});
        } else {
            driver().backKey();
            driver().frame();
            EXPECT_FALSE(driver().platform().videoPlaying());
            // The back key ended the video only: no quit question.
            EXPECT_FALSE(game()->GetExitOverlay()->isVisible());
            // Runs the clock to 6 s, past the moment a watched video would have paid, so a payment
            // still pending after the back key would show up.
            seconds(4);
            EXPECT_TRUE(driver().platform().codesSent().empty());
            EXPECT_FALSE(Kexmanager::getInstance()->rewardBonus);
        }
        TearDown();
    }
}

TEST_F(KexTest, CodesFromThePlatform) {
    boot();
    Kexmanager* kex = Kexmanager::getInstance();
    struct Case {
        int code;
        // A pointer to member lets the table name the flag that each code is meant to change.
        bool Kexmanager::*flag;
        bool after;
    };
    const Case cases[] = {
        {1, &Kexmanager::rewardBonus, true},
        {98, &Kexmanager::tapTapOffer, true},
        {99, &Kexmanager::ownQuitWindow, false},
        {100, &Kexmanager::platformFlag, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The flag has to start at the opposite value, or the check after the call would prove
        // nothing. ownQuitWindow is the one that starts true and is cleared.
        EXPECT_NE(kex->*c.flag, c.after);
        driver().code(c.code);
        EXPECT_EQ(kex->*c.flag, c.after);
        EXPECT_EQ(logged("Kex ------ C call C++ " + std::to_string(c.code)), 1);
    }
    // A copy by value, since the codes below act on the same single instance.
    Kexmanager before = *kex;
    // Neighbours of the codes in use, and a negative one: they are logged but change nothing. 50
    // is left out because it ends the game.
    for (int code : {0, 2, 49, 51, 101, -1}) {
        driver().code(code);
        EXPECT_EQ(logged("Kex ------ C call C++ " + std::to_string(code)), 1);
    }
    EXPECT_EQ(kex->rewardBonus, before.rewardBonus);
    EXPECT_EQ(kex->bonusCount, before.bonusCount);
    EXPECT_EQ(kex->ownQuitWindow, before.ownQuitWindow);
    EXPECT_FALSE(driver().ended());
}

TEST_F(KexTest, CodeBeforeTheBridgeIsUpOnlyLogs) {
    Kexmanager::getInstance()->Reset();
    // After Reset the entry cannot pass the code on: it logs the failure and leaves the reward
    // flag alone.
    Java_vostrel_KivroMainActivity_KexCallC(nullptr, nullptr, 1);
    EXPECT_EQ(logged("Kex ------ Java call C 1 faild!"), 1);
    EXPECT_FALSE(Kexmanager::getInstance()->rewardBonus);
    // And a message with no platform method behind it is skipped.
    Bridge::unregisterAll();
    KexCallJava("ShowVideo");
    EXPECT_EQ(logged("Kex ------ C++ call java ShowVideo faild!"), 1);
}

TEST_F(KexTest, Code50SavesBeforeClosing) {
    boot();
    toIdleStall();
    // Changed in memory only; the test saves nothing itself, so the amount reaches the disk only
    // if code 50 writes it before the game ends.
    GameMan::GetInstance()->GetPlayerRecord()->data.money = 4321;
    driver().code(50);
    EXPECT_TRUE(driver().ended());
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    // The new start reads its state from the disk, so 4321 cannot be left over from the old
    // process's memory.
    killAndBootFromDisk(START + 100);
    toGame();
    EXPECT_EQ(driver().state().money, 4321);
}

TEST_F(KexTest, EntriesForThePlatformAreUnmangledExports) {
    for (const char* name : {"Java_vostrel_KivroMainActivity_KexCallC", "KexCallJava", "initKexmanager"}) {
        SCOPED_TRACE(name);
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so the names
        // are looked up in the copy under test and no second one is loaded. The handle still
        // counts as a reference, which dlclose gives back.
        void* lib = dlopen(ODEN_BINARY_DIR "/liboden-game.so", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(lib, nullptr);
        // dlsym compares the plain symbol name, so an entry that lost its C linkage or its
        // visibility would give null here.
        EXPECT_NE(dlsym(lib, name), nullptr);
        dlclose(lib);
    }
}

} // namespace
