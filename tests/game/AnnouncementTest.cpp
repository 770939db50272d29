// The announcement queue and its windows: what each request shows and sounds,
// when the next one may come, and the close button.
#include "MenuFixture.h"

#include "../../Classes/content/GameTexts.h"
#include "Balloon.h"
#include "BalloonMan.h"
#include "FontWindow.h"
#include "Guest.h"
#include "GuestMan.h"

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Finds the parts of a window by looking through the direct children of its root, by type or by
// texture, so a part nested deeper is not found.
class AnnouncementTest : public MenuFixture {
protected:
    // Null when no window is shown. A story view opened from the guest menu is returned here as
    // well as an announcement.
    FontWindow* shown() const { return gm()->GetPropertyWindow(); }
    std::vector<std::string> labels(FontWindow* w) const {
        std::vector<std::string> out;
        for (Node* c : w->GetRoot()->getChildren())
            if (auto* l = dynamic_cast<Label*>(c)) out.push_back(l->getString());
        return out;
    }
    Sprite* childWithTexture(FontWindow* w, const char* file) const {
        // The cache hands out one texture per file, so comparing pointers tells which picture a
        // sprite shows. A file that fails to load gives null, which must not match a sprite
        // without a texture.
        Texture2D* t = TextureCache::getInstance()->addImage(file);
        for (Node* c : w->GetRoot()->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(c))
                if (t && s->getTexture() == t) return s;
        return nullptr;
    }
    ControlButton* closeButton(FontWindow* w) const {
        for (Node* c : w->GetRoot()->getChildren())
            if (auto* b = dynamic_cast<ControlButton*>(c)) return b;
        return nullptr;
    }
    // Seat 0 with guest 3 and one floating balloon of his, as a saved game has them.
    Balloon* seatGuestWithBalloon() {
        // The record is filled in before restartStall, so the stall comes up from these values;
        // writing them afterwards would leave the running stall as it was.
        PlayerRecordData& r = record();
        r.seatGuest[0] = 3;
        r.seatStatus[0] = Guest::GUEST_SEATED;
        r.seatTalksLeft[0] = 9;
        r.guestPoints[3] = 10;
        r.balloonDataId[0] = 4001;
        r.balloonSeat[0] = 0;
        r.balloonAge[0] = 1;
        r.potTime = 10800;
        for (int i = 0; i < 18; ++i)
            r.foodInPot[i] = i < 6;
        restartStall();
        gm()->GetGuestMan()->SetAppearTimer(-1e9f);
        frames(1);
        // Null if no balloon came up from the record; the caller asserts on it.
        return gm()->GetBalloonMan()->GetBalloons().empty() ? nullptr
                                                            : gm()->GetBalloonMan()->GetBalloons()[0];
    }
};

TEST_F(AnnouncementTest, EachTypeSoundsBuildsItsBodyAndGrowsItsBanner) {
    struct Case {
        const char* what;
        std::function<void(GameMan*)> request;
        const char* sound;
        const char* banner;
        std::string text; // the label under the body; empty: none beyond the body's own
        std::string title;
    };
    const Case cases[] = {
        {"new guest", [](GameMan* g) { g->NewGuestArrival(4); }, "Vo_Welcom1.ogg", "system/eff01_01.png",
         Guest::GetIntro(4), Guest::GetName(4)},
        {"regular up", [](GameMan* g) { g->GuestRegularUp(4); }, "SE_TrainHorn.ogg", "system/eff01_04.png",
         TEXT_STAY_LONGER, Guest::GetName(4)},
        {"new text", [](GameMan* g) { g->NewTextArrival(5003); }, "SE_RailCrossing.ogg",
         "system/eff01_02.png", "", Balloon::GetTitle(5003)},
        {"new ingredient", [](GameMan* g) { g->NewFoodArrival(9); }, "SE_TrainHorn.ogg",
         "system/eff01_03.png", "", Food::FOOD_NAMES[9]},
    };
    openStall();
    // All rows share one stall, so each must close its window and let it fade out before the next
    // begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows use the train horn; without forgetting, the second would count the first one's
        // as well.
        forgetSounds();
        c.request(gm());
        // A request only joins the queue. The window is opened by the next frame, so nothing can
        // be checked before it.
        frames(1);
        FontWindow* w = shown();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(gm()->GetUIState(), GameMan::UI_WINDOW);
        EXPECT_EQ(timesPlayed(c.sound), 1);
        std::vector<std::string> texts = labels(w);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.title), texts.end());
        if (!c.text.empty()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end());
        }
        Sprite* banner = childWithTexture(w, c.banner);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->getScaleX(), 0.0f) << "unseen for its first quarter second";
        // Together with the frame above that is 49 frames, about 0.82 s. The 45 after it bring the
        // total to 94, about 1.57 s, by which time the banner has moved up from 160 to 368.
        frames(48); // 0.8 s: grown, not yet moved
        EXPECT_NEAR(banner->getScaleX(), 1.0f, 1e-4);
        EXPECT_EQ(banner->getPosition(), Vec2(0, 160));
        frames(45);
        EXPECT_EQ(banner->getPosition(), Vec2(0, 368));
        ControlButton* close = closeButton(w);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->getPosition(), Vec2(0, -380));
        closeNotice();
        EXPECT_EQ(timesPlayed("SE_Tap_Return.ogg"), 1);
        // Closing lets go of the window at once and frees the stall, but the window object lives
        // on in GetWindows while it fades. The 40 frames below, about 0.67 s, cover that.
        EXPECT_EQ(shown(), nullptr);
        EXPECT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
        frames(40);
        EXPECT_EQ(gm()->GetWindows().size(), 0u) << "faded and destroyed";
    }
}

// Each row brings about one thing that blocks the queue, adds a request and hands back the action
// that lifts the block. The request must wait through 30 frames, survive the release itself and be
// shown by the very next frame.
TEST_F(AnnouncementTest, TheQueueWaitsForAFreeStall) {
    struct Case {
        const char* what;
        // Sets up what holds the queue back, then requests; returns what frees it.
        std::function<std::function<void()>()> hold;
    };
    const Case cases[] = {
        {"a menu open",
         [this] {
             gm()->SetMenu(GameMan::MENU_SIIRE);
             gm()->NewFoodArrival(9);
             return [this] { tapNode(gm()->GetBackButton()); };
         }},
        {"a finger held from a menu that Back closed",
         [this] {
             // The finger goes down while the menu is open and Back closes the menu under it. From
             // then on the finger alone holds the queue, so lifting it is what frees the stall.
             gm()->SetMenu(GameMan::MENU_ODEN);
             touchDown(Vec2(0, 0));
             EXPECT_TRUE(gm()->OnBackKey());
             gm()->NewFoodArrival(9);
             return [this] { touchUp(); };
         }},
        {"a finger held, then cancelled",
         [this] {
             gm()->SetMenu(GameMan::MENU_ODEN);
             touchDown(Vec2(0, 0));
             EXPECT_TRUE(gm()->OnBackKey());
             gm()->NewFoodArrival(9);
             return [this] { touchCancel(); };
         }},
        {"an announcement already shown",
         [this] {
             // The frame lets the first request open its window before the second is made, so only
             // the second is left in the queue and the count of one below holds for this row too.
             gm()->NewFoodArrival(8);
             frames(1);
             gm()->NewFoodArrival(9);
             return [this] { closeNotice(); };
         }},
        {"a checkout",
         [this] {
             gm()->StartGuestExit(0, 0);
             gm()->NewFoodArrival(9);
             return [this] { tapAt(Vec2(0, 0)); };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets a stall of its own, stopped at the end of the loop, so a menu, finger or
        // checkout cannot carry over into the next.
        openStall();
        frames(10);
        std::function<void()> release = c.hold();
        frames(30);
        EXPECT_EQ(gm()->GetWindowRequests().size(), 1u);
        // A waiting request alone is enough to forbid leaving.
        EXPECT_FALSE(gm()->CanExit());
        release();
        // Releasing opens nothing by itself; the queue is only looked at in a frame.
        EXPECT_EQ(gm()->GetWindowRequests().size(), 1u);
        frames(1);
        EXPECT_TRUE(gm()->GetWindowRequests().empty()) << "shown on the first free frame";
        ASSERT_NE(shown(), nullptr);
        EXPECT_NE(childWithTexture(shown(), "system/eff01_03.png"), nullptr);
        stopGame();
    }
}

// Requests are shown in the order they were made, one window at a time. The queue holds 2, 1 and
// then 0 requests as the windows open, since a request leaves it on being shown, not on being
// closed.
TEST_F(AnnouncementTest, ThreeRequestsInOneFrameComeOneAfterAnother) {
    openStall();
    forgetSounds();
    gm()->NewGuestArrival(4);
    gm()->NewTextArrival(5003);
    gm()->NewFoodArrival(9);
    const char* sounds[] = {"Vo_Welcom1.ogg", "SE_RailCrossing.ogg", "SE_TrainHorn.ogg"};
    for (int k = 0; k < 3; ++k) {
        frames(1);
        FontWindow* w = shown();
        ASSERT_NE(w, nullptr) << k;
        EXPECT_EQ(timesPlayed(sounds[k]), 1) << k;
        EXPECT_EQ(gm()->GetWindowRequests().size(), size_t(2 - k));
        frames(20);
        EXPECT_EQ(shown(), w) << "the next waits until this one is closed";
        EXPECT_TRUE(closeNotice());
    }
    // After the last close a further frame finds the queue empty, opens nothing and leaves the
    // stall free to exit.
    frames(1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(gm()->CanExit());
}

TEST_F(AnnouncementTest, ABusyBalloonHoldsTheQueue) {
    openStall();
    Balloon* balloon = seatGuestWithBalloon();
    ASSERT_NE(balloon, nullptr);
    tapAt(balloon->GetPos());
    ASSERT_TRUE(gm()->GetBalloonMan()->IsBusy());
    // Its first collection asks for the new-text announcement.
    ASSERT_FALSE(gm()->GetWindowRequests().empty());
    // The window must stay away in every frame for which the balloon is still busy. The frame that
    // ends the busy state ends the loop, and one more is allowed for the queue to open its window.
    while (gm()->GetBalloonMan()->IsBusy()) {
        EXPECT_EQ(shown(), nullptr);
        frames(1);
    }
    frames(1);
    EXPECT_NE(shown(), nullptr);
}

// A request that yields no window must still be taken off the queue and leave the state free;
// otherwise it would block whatever is queued behind it.
TEST_F(AnnouncementTest, RequestsWithNothingToShowLeaveTheStallFree) {
    openStall();
    size_t lines = logLines().size();
    gm()->NewTextArrival(4999); // no such text
    frames(1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
    EXPECT_TRUE(gm()->GetWindowRequests().empty());
    // The unknown text leaves exactly one line in the log, so it is neither passed over in silence
    // nor tried again every frame.
    EXPECT_EQ(logLines().size(), lines + 1);

    // An ending has no window either: the ending takes over instead.
    gm()->RequestEnding(4);
    frames(1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
    EXPECT_TRUE(gm()->GetWindowRequests().empty());
}

TEST_F(AnnouncementTest, ACloseButtonActsOnce) {
    openStall();
    // Two requests, so that the second window is already up while the first is still fading out.
    gm()->NewFoodArrival(8);
    gm()->NewFoodArrival(9);
    frames(1);
    FontWindow* first = shown();
    ASSERT_NE(first, nullptr);
    ControlButton* close = closeButton(first);
    EXPECT_TRUE(closeNotice());
    frames(1);
    FontWindow* second = shown();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // The first window is still fading with its button on screen.
    ASSERT_NE(first->GetState(), FontWindow::FW_TERM);
    // Sent straight to the old button, with no touch involved. If the button closed whatever
    // window is current, the second announcement would vanish here.
    close->sendActionsForControlEvents(ControlEvent::TOUCH_UP_INSIDE);
    EXPECT_EQ(shown(), second);
    EXPECT_EQ(gm()->GetUIState(), GameMan::UI_WINDOW);
}

TEST_F(AnnouncementTest, AStoryViewsCloseButtonPopsOneLevelOnly) {
    openStall();
    record().guestPoints[3] = 1;
    record().textCount[3][1] = 1;
    // Three levels are opened one on another: the guest menu, the guest's own page and the story.
    // Closing the story must leave the first two, hence the depth of 2 at the end; a second pop
    // would make it 1.
    gm()->SetMenu(GameMan::MENU_GUEST);
    gm()->GuestPersonalMenuInit(3);
    gm()->GuestTextInit(4001);
    ASSERT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_GUEST_TEXT);
    FontWindow* story = shown();
    ASSERT_NE(story, nullptr);
    frames(30);
    ControlButton* close = closeButton(story);
    ASSERT_NE(close, nullptr);
    tapNode(close);
    EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    // A second tap while the story fades out reaches the same button.
    close->sendActionsForControlEvents(ControlEvent::TOUCH_UP_INSIDE);
    EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    EXPECT_EQ(gm()->GetMenuDepth(), 2);
}

TEST_F(AnnouncementTest, BackKeyClosesTheAnnouncement) {
    openStall();
    // False means the key was not used here; true, further down, means that it closed something.
    EXPECT_FALSE(gm()->OnBackKey()) << "nothing open: the scene handles the key";
    gm()->NewFoodArrival(9);
    frames(1);
    ASSERT_NE(shown(), nullptr);
    // Touches elsewhere are swallowed and do nothing.
    tapAt(Vec2(0, 300));
    EXPECT_NE(shown(), nullptr);
    EXPECT_TRUE(gm()->OnBackKey());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
}

} // namespace
