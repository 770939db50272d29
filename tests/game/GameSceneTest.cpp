// The game scene: layout, the back key and its quit question, the destructor.
#include "AppFixture.h"

#include "BalloonData.h"
#include "BalloonMan.h"

#include "engine/ControlButton.h"
#include "engine/GLView.h"

using namespace engine;

namespace {

using GameSceneTest = AppFixture;

TEST_F(GameSceneTest, LayerAndButtonRowFollowTheFrame) {
    struct Case {
        int w, h;
        int rowY; // -(H/2)/(W/640) + 130 / GL scale y + 72, whole units
    };
    const Case cases[] = {{640, 1136, -366}, {1080, 1920, -418}, {720, 1280, -380}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Each case needs a newly started app, so the fixture's methods are called by hand. The
        // test framework calls them too, before the loop and after it, so SetUp must bear two
        // calls in a row, and so must TearDown.
        SetUp();
        boot(c.w, c.h);
        toIdleStall();
        GameScene* g = game();
        EXPECT_EQ(g->getPosition(), Vec2(320, 568));
        EXPECT_FLOAT_EQ(g->getScale(), 1.0f);
        // For 640x1136 at scale 1 this is -568 + 130 + 72 = -366.
        EXPECT_EQ(g->GetButtonRowY(), c.rowY);
        for (float x : {-216.f, -72.f, 72.f, 216.f}) {
            ControlButton* b = stallButton(x);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getPositionY(), float(c.rowY));
        }
        // The caution mark sits at the owner button's top-right corner, hidden.
        ASSERT_NE(g->GetCaution(), nullptr);
        EXPECT_EQ(g->GetCaution()->getParent(), stallButton(216));
        EXPECT_EQ(g->GetCaution()->getPosition(),
                  Vec2(stallButton(216)->getContentSize().width, stallButton(216)->getContentSize().height));
        EXPECT_FALSE(g->GetCaution()->isVisible());
        TearDown();
    }
}

TEST_F(GameSceneTest, BackKeyOnTheStall) {
    // The state the stall is in when the key is pressed. OWN_WINDOW_OFF leaves the quit question
    // to the platform, so the game sends a Quit message in place of showing its own.
    enum Start { IDLE, OWN_WINDOW_OFF, NOTICE_OPEN, MENU_OPEN };
    struct Case {
        const char* name;
        Start start;
        bool questionShown;
        int quitMessages;
        bool ended;
    };
    const Case cases[] = {
        {"idle stall", IDLE, true, 0, false},
        {"platform's quit", OWN_WINDOW_OFF, false, 1, true},
        {"a notice open", NOTICE_OPEN, false, 0, false},
        {"a menu open", MENU_OPEN, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        boot();
        toIdleStall();
        GameMan* gm = GameMan::GetInstance();
        // Has to come before the key press, which then ends the app without the game's question
        // appearing.
        if (c.start == OWN_WINDOW_OFF) driver().code(99);
        if (c.start == NOTICE_OPEN) {
            gm->NewFoodArrival(3);
            // Gives the queued notice time to open. The assertion after it keeps the case from
            // passing on a stall that was merely idle.
            seconds(0.6);
            ASSERT_EQ(gm->GetUIState(), GameMan::UI_WINDOW);
        }
        if (c.start == MENU_OPEN) {
            driver().tap(-216, float(game()->GetButtonRowY()));
            seconds(0.6);
            ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_SIIRE);
        }
        DrawNode* question = game()->GetExitOverlay();
        ASSERT_NE(question, nullptr);
        driver().backKey();
        driver().frame();
        // The three results belong together: the question, the platform's message and the end of
        // the app. With a notice or a menu open, none of them may occur.
        EXPECT_EQ(question->isVisible(), c.questionShown);
        EXPECT_EQ(messages("Quit"), c.quitMessages);
        EXPECT_EQ(driver().ended(), c.ended);
        if (c.start == NOTICE_OPEN || c.start == MENU_OPEN) {
            // The back key went one step back in the game instead.
            seconds(1);
            EXPECT_EQ(gm->GetUIState(), GameMan::UI_FREE);
        }
        if (c.questionShown) {
            // The same key also answers the question with no, so pressing it twice must not quit.
            driver().backKey();
            driver().frame();
            EXPECT_FALSE(question->isVisible());
        }
        TearDown();
    }
}

TEST_F(GameSceneTest, QuitQuestionButtons) {
    boot();
    toIdleStall();
    DrawNode* question = game()->GetExitOverlay();
    driver().backKey();
    driver().frame();
    ASSERT_TRUE(question->isVisible());
    driver().tap(144, -180);
    EXPECT_FALSE(question->isVisible());
    EXPECT_FALSE(driver().ended());
    // The question is opened a second time, which also shows that declining left it usable.
    driver().backKey();
    driver().frame();
    driver().tap(-144, -180);
    EXPECT_TRUE(driver().ended());
}

TEST_F(GameSceneTest, NothingElseTakesATouchWhileTheQuestionIsUp) {
    boot();
    KeyValueStore::getInstance()->setIntegerForKey("GameTime", 5);
    toIdleStall();
    until([this] { return offerButton() != nullptr; }, 5);
    seconds(3);
    // The wait gives up after five seconds, so the button's existence is checked before its
    // position is read.
    ASSERT_NE(offerButton(), nullptr);
    // Taken before the question opens, because the same point is tapped twice: under the question
    // it must do nothing, and once that is closed it must open the offer. The second tap proves
    // that the first one was aimed correctly.
    Vec2 offer = offerPicturePoint();
    driver().backKey();
    driver().frame();
    ASSERT_TRUE(game()->GetExitOverlay()->isVisible());
    // The offer sits at z 9999, the question above it while shown.
    driver().tap(offer.x, offer.y);
    EXPECT_EQ(offerLayer(), nullptr);
    // Covers the stall's own buttons as well, not just the offer.
    EXPECT_FALSE(firstButtonTakesTouch());
    EXPECT_TRUE(game()->GetExitOverlay()->isVisible());
    driver().backKey();
    driver().frame();
    EXPECT_TRUE(firstButtonTakesTouch());
    driver().tap(offer.x, offer.y);
    EXPECT_NE(offerLayer(), nullptr);
}

TEST_F(GameSceneTest, CautionMarkFollowsAnUnreadOwnerLine) {
    boot();
    toIdleStall();
    GameMan* gm = GameMan::GetInstance();
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    // Searched for and not hard-coded, so the test survives changes to the texts. The break leaves
    // only the inner loop; the outer one stops because withLine is set.
    const BalloonData* withLine = nullptr;
    for (int g = 0; g < 12 && !withLine; ++g)
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id != 0; ++d)
            if (d->ownerLine >= 1) {
                withLine = d;
                break;
            }
    ASSERT_NE(withLine, nullptr);
    Sprite* caution = game()->GetCaution();
    EXPECT_FALSE(caution->isVisible());
    // A collected text whose owner line is unread is what raises the mark. The record is edited
    // directly, so UpdateNewOyaji has to be called for the change to be noticed.
    r.textCount[withLine->GetGuest()][withLine->GetIndex()] = 1;
    gm->UpdateNewOyaji();
    driver().frame();
    EXPECT_TRUE(caution->isVisible());
    r.ownerLineRead[withLine->ownerLine - 1] = 1;
    gm->UpdateNewOyaji();
    driver().frame();
    EXPECT_FALSE(caution->isVisible());
}

TEST_F(GameSceneTest, DestroyingAnUnbuiltSceneMakesNoGameManager) {
    boot();
    toTitle();
    {
        // The scene is created but never entered, so nothing in it has started a game.
        GameScene* g = GameScene::create();
        g->retain();
        EXPECT_FALSE(GameMan::IsAlive());
        g->release();
        // The pool holds the last reference: only now does the scene go.
        engine::AutoreleasePool::getInstance()->clear();
    }
    // GameMan::GetInstance creates a manager when there is none, so the scene's destructor must
    // not reach for it blindly. The log check after this also catches one that was made and
    // released again at once.
    EXPECT_FALSE(GameMan::IsAlive());
    EXPECT_EQ(logged("new GameMan"), 0);
}

} // namespace
