// Scrolling through the stocking menu's three pages with a finger, the arrows and
// the page dots: every gesture goes through the engine's dispatcher, so claiming,
// swallowing and listener order are part of what is tested.
#include "MenuFixture.h"

#include "Food.h"

#include "engine/ControlButton.h"
#include "engine/Sprite.h"

#include <cmath>
#include <functional>

using namespace engine;

namespace {

class ScrollTest : public MenuFixture {
protected:
    // The stocking menu, settled on `page`.
    void openOn(int page) {
        openStall(1000000);
        ASSERT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
        gm()->SetMenu(GameMan::MENU_SIIRE);
        ASSERT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_SIIRE);
        settle();
        if (page > 0) {
            tapNode(gm()->GetPageDots()[size_t(page)]);
            frames(90);
        }
        ASSERT_EQ(gm()->GetCurrentPage(), page);
        forgetSounds();
    }
    float stripX() const { return gm()->GetMenuContent()->getPositionX(); }
    Vec2 item(int i) const { return centreOf(gm()->GetSiireItem(i)); }
    int toggled() {
        int found = -1;
        for (int i = 0; i < 18; ++i)
            if (gm()->IsSelected(i) != bool(record().foodChosen[i])) found = i;
        return found;
    }
    // Finger moves one a frame, `dx` apart horizontally.
    void swipeFrom(const Vec2& start, float dx, int moves) {
        touchDown(start);
        for (int i = 1; i <= moves; ++i) {
            frames(1);
            touchMove(start + Vec2(dx * float(i), 0));
        }
        frames(1);
        touchUp();
    }
};

TEST_F(ScrollTest, GesturesOnTheStrip) {
    struct Case {
        const char* what;
        int startPage;
        std::function<void()> gesture;
        int endPage;
        int toggledItem; // -1: none
    };
    // Items 0..5 are on page 0, 6..11 on page 1, 12..17 on page 2; a new record
    // has items 0 and 1 unlocked.
    const Case cases[] = {
        {"a tap that moves 12 points selects", 0,
         [this] {
             touchDown(item(0));
             frames(3);
             touchMove(item(0) + Vec2(12, 0));
             frames(3);
             touchUp();
         },
         0, 0},
        {"a tap that moves 13 points is a drag", 0,
         [this] {
             touchDown(item(0));
             frames(1);
             touchMove(item(0) + Vec2(0, -13));
             touchUp();
         },
         0, -1},
        {"a rightward swipe on page 1 is no tap and moves nothing", 0, [this] { swipeFrom(item(1), 4, 10); },
         0, -1},
        {"a leftward swipe on the last page stays there", 2, [this] { swipeFrom(item(13), -40, 4); }, 2, -1},
        {"a quick swipe turns exactly one page", 0, [this] { swipeFrom(Vec2(100, 40), -30, 4); }, 1, -1},
        {"a quick swipe back turns exactly one page", 2, [this] { swipeFrom(Vec2(-100, 40), 30, 4); }, 1, -1},
        {"a slow drag over the boundary snaps to the page it reached", 0,
         [this] { swipeFrom(Vec2(250, 40), -5, 84); }, 1, -1},
        {"a slow drag short of the boundary snaps back", 1, [this] { swipeFrom(Vec2(-250, 40), 5, 50); }, 1,
         -1},
        {"a right-going flick on page 1 does nothing", 0, [this] { swipeFrom(Vec2(-100, 40), 30, 4); }, 0,
         -1},
        // The flick rule stands down once the drag has crossed a boundary itself.
        {"a long quick swipe over the boundary turns one page only", 0,
         [this] { swipeFrom(Vec2(250, 40), -40, 10); }, 1, -1},
        {"a long quick swipe back turns one page only", 2, [this] { swipeFrom(Vec2(-250, 40), 40, 10); }, 1,
         -1},
        // A last step past 10 points is a flick; 10 itself is not.
        {"a last step of 11 points flicks to the next page", 0, [this] { swipeFrom(Vec2(100, 40), -11, 6); },
         1, -1},
        {"a last step of 11 points back flicks to the page before", 1,
         [this] { swipeFrom(Vec2(-100, 40), 11, 6); }, 0, -1},
        {"a last step of 10 points snaps back", 0, [this] { swipeFrom(Vec2(100, 40), -10, 6); }, 0, -1},
        {"a page-dot tap turns to its page", 0, [this] { tapNode(gm()->GetPageDots()[2]); }, 2, -1},
        {"the right arrow turns one page", 1, [this] { tapNode(gm()->GetArrow(1)); }, 2, -1},
        {"the left arrow turns one page", 1, [this] { tapNode(gm()->GetArrow(0)); }, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openOn(c.startPage);
        if (HasFatalFailure()) return;
        c.gesture();
        frames(90);
        EXPECT_FALSE(gm()->IsDragging());
        EXPECT_FALSE(gm()->IsPaging());
        EXPECT_FALSE(gm()->IsTouching());
        EXPECT_EQ(gm()->GetCurrentPage(), c.endPage);
        EXPECT_FLOAT_EQ(stripX(), -640.0f * float(c.endPage));
        EXPECT_EQ(toggled(), c.toggledItem);
        // The dots follow the page.
        for (int l = 0; l < 3; ++l) {
            Texture2D* lit = gm()->GetPageDots()[size_t(l)]->getTexture();
            EXPECT_EQ(lit == Sprite::create("system/page01_02.png")->getTexture(), l == c.endPage) << l;
        }
        EXPECT_EQ(gm()->GetArrow(0)->isVisible(), c.endPage > 0);
        EXPECT_EQ(gm()->GetArrow(1)->isVisible(), c.endPage < 2);
        stopGame();
    }
}

// 640 / 21.333334: a page turn crosses the page in 30 frames (the float sum
// may leave a last sliver for a 31st).
TEST_F(ScrollTest, APageTurnTakesThirtyFrames) {
    struct Case {
        const char* what;
        int startPage;
        std::function<void()> start;
        int endPage;
    };
    const Case cases[] = {
        {"the right arrow", 0, [this] { tapNode(gm()->GetArrow(1)); }, 1},
        {"the left arrow", 2, [this] { tapNode(gm()->GetArrow(0)); }, 1},
        {"a page dot", 0, [this] { tapNode(gm()->GetPageDots()[1]); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openOn(c.startPage);
        if (HasFatalFailure()) return;
        c.start();
        int moving = 0;
        float last = stripX();
        for (int f = 0; f < 60; ++f) {
            frames(1);
            if (stripX() != last) ++moving;
            last = stripX();
        }
        EXPECT_NEAR(moving, 30, 1);
        EXPECT_FLOAT_EQ(last, -640.0f * float(c.endPage));
        stopGame();
    }
}

TEST_F(ScrollTest, OutwardStepsAreZeroedAtTheEnds) {
    openOn(0);
    touchDown(Vec2(0, 40));
    for (int i = 1; i <= 20; ++i) {
        frames(1);
        touchMove(Vec2(10.0f * float(i), 40));
        EXPECT_EQ(stripX(), 0.0f) << i;
    }
    EXPECT_TRUE(gm()->IsDragging());
    // Back the other way the strip follows at once, from where the finger is.
    frames(1);
    touchMove(Vec2(195, 40));
    EXPECT_FLOAT_EQ(stripX(), -5.0f);
    touchUp();
    frames(90);
    EXPECT_FLOAT_EQ(stripX(), 0.0f);
}

// A held finger that overshoots an end in one step leaves the content at that
// end, on the strip and on a list alike, at either end.
TEST_F(ScrollTest, AHeldDragStopsAtEitherEnd) {
    struct Case {
        const char* what;
        bool list;
        bool far; // the strip's last page, the list's bottom
        Vec2 inward;
    };
    const Case cases[] = {
        {"the strip's first page", false, false, Vec2(-30, 0)},
        {"the strip's last page", false, true, Vec2(30, 0)},
        {"the list's top", true, false, Vec2(0, 30)},
        {"the list's bottom", true, true, Vec2(0, -30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* content = nullptr;
        if (c.list) {
            openStall();
            gm()->SetMenu(GameMan::MENU_OYAJI);
            settle();
            content = gm()->GetMenuContent();
            ASSERT_GT(gm()->GetScrollLimit(), 400);
            if (c.far) content->setPositionY(float(gm()->GetScrollLimit()));
        } else {
            openOn(c.far ? 2 : 0);
            if (HasFatalFailure()) return;
            content = gm()->GetMenuContent();
        }
        ASSERT_NE(content, nullptr);
        const Vec2 end = content->getPosition();
        Vec2 finger(0, 40);
        touchDown(finger);
        // past the drag threshold, then one step in from the end
        for (int i = 0; i < 2; ++i) {
            frames(1);
            finger += c.inward;
            touchMove(finger);
        }
        ASSERT_TRUE(gm()->IsDragging());
        EXPECT_EQ(content->getPosition(), end + c.inward);
        // one step out, four times as long
        frames(1);
        finger -= c.inward * 5;
        touchMove(finger);
        EXPECT_EQ(content->getPosition(), end) << "held";
        frames(1);
        EXPECT_EQ(content->getPosition(), end) << "held a frame on";
        touchUp();
        stopGame();
    }
}

TEST_F(ScrollTest, ATouchDuringAPageTurnGrabsTheStrip) {
    openOn(0);
    tapNode(gm()->GetArrow(1));
    frames(5);
    ASSERT_TRUE(gm()->IsPaging());
    float x = stripX();
    EXPECT_LT(x, -50.0f);
    EXPECT_GT(x, -200.0f);
    // Grabbed on an item: no tap comes of it.
    touchDown(item(7) + Vec2(0, 0));
    EXPECT_FALSE(gm()->IsPaging());
    EXPECT_TRUE(gm()->IsDragging());
    frames(10);
    EXPECT_EQ(stripX(), x) << "a held strip stays under the finger";
    touchUp();
    frames(90);
    EXPECT_EQ(toggled(), -1);
    EXPECT_EQ(gm()->GetCurrentPage(), 0) << "released short of half a page, it snaps back";
}

TEST_F(ScrollTest, ACancelledTouchEndsWithoutATap) {
    openOn(0);
    touchDown(item(0));
    frames(3);
    touchCancel();
    EXPECT_FALSE(gm()->IsTouching());
    EXPECT_EQ(toggled(), -1);
    // A cancelled drag still lets the strip settle.
    touchDown(Vec2(100, 40));
    for (int i = 1; i <= 30; ++i) {
        frames(1);
        touchMove(Vec2(100.0f - 8.0f * float(i), 40));
    }
    touchCancel();
    frames(90);
    EXPECT_FALSE(gm()->IsTouching());
    EXPECT_FALSE(gm()->IsDragging());
    EXPECT_FLOAT_EQ(std::fmod(stripX(), 640.0f), 0.0f);
}

TEST_F(ScrollTest, APageDotTapIsNotClaimedByTheMenu) {
    openOn(0);
    tapNode(gm()->GetPageDots()[1]);
    EXPECT_FALSE(gm()->IsTouching()) << "the dot starts the turn; the menu does not hold the touch";
    EXPECT_TRUE(gm()->IsPaging());
    EXPECT_EQ(timesPlayed("SE_Tap_FeedPage.ogg"), 1);
    // The current page's own dot does nothing.
    frames(90);
    forgetSounds();
    tapNode(gm()->GetPageDots()[1]);
    EXPECT_FALSE(gm()->IsPaging());
    EXPECT_EQ(timesPlayed("SE_Tap_FeedPage.ogg"), 0);
}

} // namespace

namespace {

using ListScrollTest = MenuFixture;

TEST_F(ListScrollTest, TheArrowsCoastAListAbout172PointsOver37Frames) {
    openStall();
    gm()->SetMenu(GameMan::MENU_OYAJI);
    settle();
    Node* list = gm()->GetMenuContent();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(gm()->GetScrollLimit(), 400) << "the owner's list is longer than the screen";
    EXPECT_FALSE(gm()->GetArrow(2)->isVisible()) << "no up arrow at the top";
    ASSERT_TRUE(gm()->GetArrow(3)->isVisible());

    tapNode(gm()->GetArrow(3));
    int moving = 0;
    float last = list->getPositionY();
    for (int f = 0; f < 60; ++f) {
        frames(1);
        if (list->getPositionY() != last) ++moving;
        last = list->getPositionY();
    }
    EXPECT_NEAR(last, 172.0f, 1.0f);
    EXPECT_NEAR(moving, 37, 1);
    EXPECT_FALSE(gm()->IsDragging());
    EXPECT_TRUE(gm()->GetArrow(2)->isVisible());

    tapNode(gm()->GetArrow(2));
    frames(60);
    EXPECT_FLOAT_EQ(list->getPositionY(), 0.0f);
    EXPECT_FALSE(gm()->GetArrow(2)->isVisible());

    // At the top a downward drag moves nothing; an upward one follows the finger.
    drag(Vec2(0, 0), Vec2(0, -100), 10);
    frames(60);
    EXPECT_FLOAT_EQ(list->getPositionY(), 0.0f);
    touchDown(Vec2(0, 0));
    for (int i = 1; i <= 10; ++i) {
        frames(1);
        touchMove(Vec2(0, 2.0f * float(i)));
    }
    EXPECT_FLOAT_EQ(list->getPositionY(), 20.0f - 14.0f) << "the step crossing 12 points re-bases the drag";
    touchUp();
}

} // namespace
