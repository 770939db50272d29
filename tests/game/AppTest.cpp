// The start-up path and the lifecycle: splash, title, background and return.
#include "AppFixture.h"

#include "Food.h"
#include "Guest.h"
#include "engine/Application.h"

#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <filesystem>

using namespace engine;

namespace {

using AppTest = AppFixture;

// The platform's first message has to be the start message, and each of the start-up lines is
// logged exactly once.
TEST_F(AppTest, StartEntryStartsTheBridgeThenTheSplash) {
    boot();
    EXPECT_EQ(logged("oden_main_init"), 1);
    ASSERT_FALSE(driver().platform().messages().empty());
    EXPECT_EQ(driver().platform().messages().front(), "start");
    EXPECT_EQ(logged("Kex ------ Kexmanager::initJni"), 1);
    EXPECT_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(scene(), "splash");
    EXPECT_EQ(logged("Display resolution width=640.000000 height=1136.000000"), 1);
}

// Timeout against touches: the first wins, the hand-over happens once.
TEST_F(AppTest, SplashLeavesOnTimeoutOrFirstTouchExactlyOnce) {
    // One row of touches and the span of time in which the splash has to give way to the title.
    struct Case {
        const char* name;
        std::vector<double> touchesAt; // seconds after start
        int twoInOneFrame;             // 1: the touches share one frame
        double leavesBy;               // seconds: the title is being shown after this
        double staysUntil;             // ... and not before this
    };
    const Case cases[] = {
        {"no touch", {}, 0, 1.05, 0.95},
        {"touch at 0.3 s", {0.3}, 0, 0.35, 0.28},
        {"touch, then timeout", {0.2, 1.5}, 0, 0.25, 0.18},
        {"two touches in one frame", {0.4, 0.4}, 1, 0.45, 0.38},
    };
    // Each row is a complete session, so the fixture's SetUp and TearDown are called by hand
    // around it. They also run once more around the whole test, which they allow: SetUp removes a
    // directory left from before, and TearDown can run with nothing open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        boot();
        std::vector<double> touches = c.touchesAt;
        double leftAt = -1;
        // 150 frames are 2.5 s, long enough to pass both the timeout at about 1 s and the late
        // touch at 1.5 s.
        for (int frame = 0; frame < 150; ++frame) {
            double t = frame / 60.0;
            for (size_t i = 0; i < touches.size(); ++i)
                if (touches[i] >= 0 && touches[i] <= t) {
                    driver().touchBegan(0, 0);
                    driver().touchEnded(0, 0);
                    // A negative time marks a touch as sent, so it is not sent again in later
                    // frames.
                    touches[i] = -1;
                    // Without the shared-frame flag at most one touch goes out per frame. With it,
                    // both touches due at 0.4 s reach the app before frame 24 runs.
                    if (!c.twoInOneFrame) break;
                }
            driver().frame();
            // Measured at the end of the frame. A touch at 0.3 s is sent before frame 18 and the
            // splash is gone after it, at 19/60 = 0.317 s, inside the row's 0.28 to 0.35.
            if (leftAt < 0 && scene() != "splash") leftAt = (frame + 1) / 60.0;
        }
        EXPECT_GE(leftAt, c.staysUntil);
        EXPECT_LE(leftAt, c.leavesBy);
        EXPECT_EQ(scene(), "title");
        EXPECT_EQ(effectsPlayed("MorvaCI.ogg"), 1);
        // A second hand-over would bring in the title twice and show up here as 2.
        EXPECT_EQ(logged("Title::onEnterTransitionDidFinish"), 1);
        TearDown();
    }
}

TEST_F(AppTest, SplashLeavesAtTheRightMomentOnATouch) {
    boot();
    seconds(0.3);
    // The touch is never lifted, so going down is enough to leave the splash, within the one frame
    // that follows.
    driver().touchBegan(0, 0);
    driver().frame();
    EXPECT_EQ(scene(), "title");
    EXPECT_EQ(effectsPlayed("MorvaCI.ogg"), 1);
    // Runs past the moment when the timeout would have come, which must not play the sound again.
    seconds(1.5);
    EXPECT_EQ(effectsPlayed("MorvaCI.ogg"), 1);
}

// The sheets loaded at the hand-over outlive the splash and the title, whose
// own pictures leave the texture cache with them.
TEST_F(AppTest, TheSheetsStayLoadedWhenTheSplashAndTitleGo) {
    boot();
    auto* cache = TextureCache::getInstance();
    // The picture has to be in the cache now, or finding it gone later would prove nothing.
    ASSERT_NE(cache->getTextureForKey("system/logobg.png"), nullptr);
    driver().touchBegan(0, 0);
    driver().frame();
    seconds(2.0); // the fade is over; the splash scene is gone
    ASSERT_EQ(scene(), "title");
    EXPECT_EQ(cache->getTextureForKey("system/logobg.png"), nullptr);
    const char* const sheets[8] = {"oden/od0_01.png",  "oden/od0_02.png",  "oden/od2_01.png",
                                   "oden/od3.png",     "chara/ch2_01.png", "chara/ch2_02.png",
                                   "chara/ch2_03.png", "chara/ch4.png"};
    for (int i = 0; i < 8; ++i) {
        // The first four names belong to Food and the last four to Guest: i = 5 is ch2_02.png,
        // held in Guest::_texture[1].
        Texture2D* held = i < 4 ? Food::_odenTexture[i] : Guest::_texture[i - 4];
        ASSERT_NE(held, nullptr) << sheets[i];
        // The cache must return the very texture that is held. Had the sheet been dropped and
        // loaded again, the pointers would differ.
        EXPECT_EQ(cache->getTextureForKey(sheets[i]), held) << sheets[i];
    }
}

TEST_F(AppTest, SplashLogoScalesByResolutionClass) {
    boot(720, 1280);
    auto* splash = layerOf<Splash>();
    ASSERT_NE(splash, nullptr);
    ASSERT_FALSE(splash->getChildren().empty());
    Node* logo = splash->getChildren().front();
    // 1.125 is 720/640, the ratio of the widths; the heights would give 1280/1136, about 1.127.
    EXPECT_FLOAT_EQ(logo->getScale(), 1.125f);
    EXPECT_EQ(logo->getPosition(), Vec2(360, 640));
}

TEST_F(AppTest, TitleIgnoresTouchesForItsFirstSecondAndAHalf) {
    boot();
    toTitle();
    // The fade to the title ended 1.5 s after start; the title counts from there.
    EXPECT_EQ(messages("ShowSplash"), 1);
    // toTitle ends 1.6 s after the start, so this touch comes about 0.1 s into the title's count
    // and the next about 1 s into it. Both are ignored without a sound; the wait after them goes
    // past 1.5 s.
    driver().tap(0, 0);
    seconds(0.9);
    driver().tap(0, 100);
    EXPECT_EQ(scene(), "title");
    EXPECT_EQ(effectsPlayed("SE_Tap_Fix.ogg"), 0);
    seconds(0.6);
    ASSERT_TRUE(layerOf<Title>()->IsStartable());
    driver().tap(0, 0);
    EXPECT_EQ(scene(), "game");
    EXPECT_EQ(effectsPlayed("SE_Tap_Fix.ogg"), 1);
}

TEST_F(AppTest, TwoTouchesInOneBatchStartOneGame) {
    boot();
    toTitle();
    seconds(1.6);
    // Both touches are queued up before a frame runs, so the second arrives while the title has
    // not yet been replaced.
    for (int i = 0; i < 2; ++i) {
        driver().touchBegan(float(i * 50), 0);
        driver().touchEnded(float(i * 50), 0);
    }
    driver().frame();
    seconds(1);
    EXPECT_EQ(effectsPlayed("SE_Tap_Fix.ogg"), 1);
    EXPECT_EQ(logged("new GameMan"), 1);
    ASSERT_NE(layerOf<GameScene>(), nullptr);
}

TEST_F(AppTest, TapTapPictureReportsInsteadOfStarting) {
    boot();
    // Sent before the title is built, which then has the picture to show.
    driver().code(98);
    toTitle();
    seconds(1.6);
    Title* title = layerOf<Title>();
    ASSERT_NE(title->GetTapTap(), nullptr);
    Rect r = title->GetTapTapRect();
    // The picture's right edge is the screen's.
    EXPECT_NEAR(r.getMaxX(), 320, 1);
    struct Point {
        float x, y;
        bool inside;
    };
    const Point points[] = {
        {r.getMidX(), r.getMidY(), true},         {r.getMinX() + 1, r.getMinY() + 1, true},
        {r.getMaxX() - 1, r.getMaxY() - 1, true}, {r.getMinX() - 2, r.getMidY(), false},
        {r.getMidX(), r.getMaxY() + 2, false},
    };
    int taps = 0;
    // The points inside come first, because they leave the title in place while a tap outside
    // starts the game.
    for (const Point& p : points) {
        if (!p.inside) continue;
        driver().tap(p.x, p.y);
        ++taps;
        EXPECT_EQ(messages("TapTap"), taps);
        EXPECT_EQ(scene(), "title");
    }
    for (const Point& p : points) {
        if (p.inside) continue;
        driver().tap(p.x, p.y);
        EXPECT_EQ(messages("TapTap"), taps);
        EXPECT_EQ(scene(), "game");
        // One tap outside is enough to leave the title, so there is no title left to tap after it.
        break;
    }
}

TEST_F(AppTest, TitleBackKeyTogglesItsQuestionOrAsksThePlatform) {
    for (bool ownWindow : {true, false}) {
        SCOPED_TRACE(ownWindow ? "own quit window" : "platform's quit");
        SetUp();
        boot();
        // Code 99 is given before the title comes up and hands the question over to the platform;
        // the title's own then stays hidden.
        if (!ownWindow) driver().code(99);
        toTitle();
        Node* question = layerOf<Title>()->GetExitLayer();
        ASSERT_NE(question, nullptr);
        driver().backKey();
        driver().frame();
        if (ownWindow) {
            EXPECT_TRUE(question->isVisible());
            EXPECT_EQ(messages("Quit"), 0);
            // The parts fade in over 0.25 s.
            EXPECT_LT(question->getChildren().front()->getOpacity(), 255);
            seconds(0.3);
            EXPECT_EQ(question->getChildren().front()->getOpacity(), 255);
            // The question takes the start touch.
            seconds(1.5);
            // By now the title is well past its first 1.5 s, so only the open question can be
            // keeping this tap from starting the game.
            driver().tap(0, 300);
            EXPECT_EQ(scene(), "title");
            driver().backKey();
            driver().frame();
            EXPECT_FALSE(question->isVisible());
            EXPECT_FALSE(driver().ended());
        } else {
            EXPECT_FALSE(question->isVisible());
            EXPECT_EQ(messages("Quit"), 1);
            // Headless, the platform's question answers yes: code 50 closes the app.
            EXPECT_TRUE(driver().ended());
        }
        TearDown();
    }
}

// Going to the background during the splash and on the title must not write a record, since no
// game exists yet.
TEST_F(AppTest, BackgroundBeforeTheGameSavesNothing) {
    boot();
    driver().away(5);
    driver().frame();
    toTitle();
    driver().away(5);
    driver().frame();
    EXPECT_EQ(logged("save done."), 0);
    EXPECT_TRUE(KeyValueStore::getInstance()->getDataForKey("savedata").empty());
}

TEST_F(AppTest, TwoMinutesAwayIsTheFirstStepBack) {
    boot();
    toGame();
    seconds(1);
    int saves = logged("save done.");
    driver().away(120);
    // One absence makes exactly one save, counted against the number before it because the game
    // may already have saved.
    EXPECT_EQ(logged("save done."), saves + 1);
    driver().frame();
    // The whole absence arrives in a single step, 120 s plus the frame's own 1/60. The step after
    // it must be an ordinary one, or the time away would be counted twice.
    EXPECT_NEAR(GameMan::GetInstance()->GetLastFrameTime(), 120 + 1 / 60.0, 0.01);
    driver().frame();
    EXPECT_NEAR(GameMan::GetInstance()->GetLastFrameTime(), 1 / 60.0, 0.001);
}

TEST_F(AppTest, KilledInTheBackgroundResumesFromThatSave) {
    boot();
    toGame();
    GameMan::GetInstance()->GetPlayerRecord()->data.money = 777;
    // Called directly, with no return to the foreground, so the save made on the way out is the
    // last thing this session writes.
    Application::getInstance()->applicationDidEnterBackground();
    // The kill: nothing more reaches the disk; the next start finds the store as it is.
    killAndBootFromDisk(START + 3600);
    EXPECT_EQ(scene(), "splash");
    toTitle();
    EXPECT_EQ(scene(), "title");
    seconds(1.6);
    driver().tap(0, 0);
    // Stops at the first frame with a built stall instead of waiting a fixed time, since the long
    // step is read from the very next frame and further frames would replace it. The limit is 120
    // frames, 2 s.
    for (int i = 0; i < 120 && !(layerOf<GameScene>() && layerOf<GameScene>()->IsBuilt()); ++i)
        driver().frame();
    ASSERT_NE(layerOf<GameScene>(), nullptr);
    EXPECT_EQ(driver().state().money, 777);
    // The save was made about 4 s into the first run, the second run started an
    // hour after the first and took as long to reach the stall: about an hour.
    driver().frame();
    EXPECT_NEAR(GameMan::GetInstance()->GetLastFrameTime(), 3600, 0.5);
}

} // namespace
