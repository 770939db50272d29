// Endings: queued after the last text's announcement, rolled to their music,
// held and dragged by a finger, replayed from the profile, and the credits
// after the twelfth.
#include "MenuViewFixture.h"

#include "Guest.h"

#include "engine/Actions.h"
#include "engine/Sprite.h"

#include <cmath>
#include <vector>

using namespace engine;

namespace {

class EndingTest : public MenuViewFixture {
protected:
    // Every text of g collected but `except`.
    void collectAllBut(int g, const BalloonData* except) {
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d)
            if (d != except) collect(d->id);
    }
    const BalloonData* lastText(int g) const {
        const BalloonData* last = nullptr;
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d)
            last = d;
        return last;
    }
    // Closes announcements until the ending comes up (or nothing is left).
    void closeNoticesUntilEnding() {
        for (int i = 0; i < 20 && !_game->IsEndingShown(); ++i) {
            frames(2);
            if (_game->GetUIState() == GameMan::UI_WINDOW) _game->OnBackKey();
        }
    }
    float rollY() const { return _game->GetEndingLayer()->getPositionY(); }
};

TEST_F(EndingTest, TheLastTextQueuesItsAnnouncementThenTheEndingWhichRollsToItsMusic) {
    GameMan* gm = openStall();
    const int g = 2;
    meet(g);
    const BalloonData* last = lastText(g);
    collectAllBut(g, last);
    Guest* guest = new Guest(g, 0);
    guest->CollectBalloon(last, true);
    delete guest;
    ASSERT_EQ(record().endingOpen[g], 1);
    // The text's announcement first, the ending behind it.
    std::vector<int> types;
    for (auto* r : gm->GetWindowRequests())
        types.push_back(r->type);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[types.size() - 2], GameMan::WINDOW_NEW_TEXT);
    EXPECT_EQ(types.back(), GameMan::WINDOW_ENDING);

    int hides = ads().hides;
    closeNoticesUntilEnding();
    ASSERT_TRUE(gm->IsEndingShown());
    EXPECT_EQ(gm->GetUIState(), GameMan::UI_FREE);
    EXPECT_EQ(lastMusic(), "bgm_Ending_Bad.ogg");
    EXPECT_EQ(ads().hides, hides + 1);
    EXPECT_FALSE(gm->CanExit());
    // Two 960-point pictures from y 320, the button 36 below them, 36 more, less 480 - banner.
    EXPECT_EQ(gm->GetScrollLimit(), -(320 - 960 * 2 - 72) - (480 - 130));
    float y0 = rollY();
    frames(60 * 5);
    EXPECT_NEAR(rollY() - y0, 100, 2); // 20 points a second
    EXPECT_EQ(gm->GetEndingLayer()->getParent()->getLocalZOrder(), 1200);

    // Its button closes it: the stall's music again, ads shown.
    int shows = ads().shows;
    Node* button = nullptr;
    for (Node* c : gm->GetEndingLayer()->getChildren())
        if (dynamic_cast<ControlButton*>(c)) button = c;
    ASSERT_NE(button, nullptr);
    // Rolled so far that the button is on screen.
    gm->GetEndingLayer()->stopAllActions();
    gm->GetEndingLayer()->setPositionY(float(gm->GetScrollLimit()));
    tapNode(button);
    EXPECT_FALSE(gm->IsEndingShown());
    EXPECT_EQ(lastMusic(), "BGM_Game.ogg");
    EXPECT_EQ(ads().shows, shows + 1);
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);
}

TEST_F(EndingTest, ADragHoldsTheRollAndTheReleaseResumesItFromThere) {
    GameMan* gm = openStall();
    gm->ExecEnding(0);
    ASSERT_TRUE(gm->IsEndingShown());
    EXPECT_EQ(lastMusic(), "bgm_Ending_Normal.ogg");
    frames(60 * 10);
    float rolled = rollY();
    ASSERT_NEAR(rolled, 200, 2);

    // Held: the roll stops under the finger.
    touchDown(Vec2(0, 0));
    frames(60);
    EXPECT_EQ(rollY(), rolled);
    // Dragged down by 100, then released mid-roll.
    for (int i = 1; i <= 10; ++i) {
        touchMove(Vec2(0, -10.0f * float(i) - 12));
        frames(1);
    }
    float y = rollY();
    EXPECT_LT(y, rolled - 80);
    touchUp();
    float limit = float(gm->GetScrollLimit());
    float left = (limit - y) / 20;
    // Resumed at 20 points a second: not there a second early, there a second late.
    step(1.0f / 60, int((left - 1) * 60));
    EXPECT_LT(rollY(), limit);
    EXPECT_NEAR(rollY(), limit - 20, 2);
    step(1.0f / 60, 120);
    EXPECT_EQ(rollY(), limit);
    // The drag's last step does not carry it back once the roll is over.
    frames(60 * 5);
    EXPECT_EQ(rollY(), limit);

    // After the roll, drags move it within its range and it coasts to rest.
    drag(Vec2(0, 0), Vec2(0, -300), 10);
    frames(120);
    EXPECT_LT(rollY(), limit - 250);
    EXPECT_GE(rollY(), 0);
    gm->OnBackKey();
    EXPECT_FALSE(gm->IsEndingShown());
    EXPECT_EQ(lastMusic(), "BGM_Game.ogg");
}

TEST_F(EndingTest, ACancelledTouchResumesTheRollAndBackUnderAFingerLeavesNoTouch) {
    GameMan* gm = openStall();
    gm->ExecEnding(1);
    frames(30);
    // A touch the system cancels lets go of the roll as a release does.
    touchDown(Vec2(0, 0));
    frames(30);
    float held = rollY();
    touchCancel();
    EXPECT_FALSE(gm->IsTouching());
    frames(60);
    EXPECT_NEAR(rollY(), held + 20, 1);

    touchDown(Vec2(0, 0));
    frames(5);
    ASSERT_TRUE(gm->IsTouching());
    gm->OnBackKey();
    EXPECT_FALSE(gm->IsEndingShown());
    EXPECT_FALSE(gm->IsTouching());
    touchUp();
    // Announcements come again.
    gm->NewFoodArrival(7);
    frames(2);
    EXPECT_EQ(gm->GetUIState(), GameMan::UI_WINDOW);
}

TEST_F(EndingTest, TwoEndingsQueuedComeOneAfterTheOther) {
    GameMan* gm = openStall();
    gm->RequestEnding(3);
    gm->RequestEnding(5);
    frames(2);
    ASSERT_TRUE(gm->IsEndingShown());
    EXPECT_EQ(lastMusic(), "bgm_Ending_Normal.ogg");
    EXPECT_EQ(gm->GetWindowRequests().size(), 1u);
    frames(120);
    EXPECT_EQ(gm->GetWindowRequests().size(), 1u);
    gm->OnBackKey();
    EXPECT_EQ(lastMusic(), "BGM_Game.ogg");
    frames(1);
    ASSERT_TRUE(gm->IsEndingShown());
    EXPECT_EQ(lastMusic(), "bgm_Ending_Bad.ogg");
    EXPECT_TRUE(gm->GetWindowRequests().empty());
    gm->OnBackKey();
    EXPECT_FALSE(gm->IsEndingShown());
    EXPECT_EQ(lastMusic(), "BGM_Game.ogg");
}

TEST_F(EndingTest, TheCreditsFollowTheTwelfthFromTheStallNeverAReplay) {
    GameMan* gm = openStall();
    for (int g = 0; g < 12; ++g) {
        meet(g, 400);
        record().endingOpen[g] = 1;
        record().profileSeen[g] = 1;
    }
    // A replay from the profile: no music of its own, no roll, back to the profile.
    gm->SetMenu(GameMan::MENU_GUEST);
    settle();
    tapNode(gm->GetGuestCell(3));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    ControlButton* replay = nullptr;
    for (Node* c : gm->GetTabLayer(0)->getChildren())
        if (auto* b = dynamic_cast<ControlButton*>(c)) replay = b;
    ASSERT_NE(replay, nullptr);
    ASSERT_EQ(lastMusic(), "BGM_Game.ogg");
    tapNode(replay);
    ASSERT_TRUE(gm->IsEndingShown());
    // The stall's music plays on.
    EXPECT_EQ(lastMusic(), "BGM_Game.ogg");
    EXPECT_EQ(gm->GetEndingLayer()->getNumberOfRunningActions(), 0);
    frames(60);
    EXPECT_EQ(rollY(), 0);
    gm->OnBackKey();
    EXPECT_FALSE(gm->IsEndingShown());
    EXPECT_EQ(lastMusic(), "BGM_Game.ogg");
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    EXPECT_EQ(gm->GetCreditLayer(), nullptr);
    gm->OnBackKey();
    gm->OnBackKey();
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);

    // From the stall, with all twelve reached: the credits.
    gm->ExecEnding(11);
    int shows = ads().shows;
    gm->OnBackKey();
    EXPECT_EQ(lastMusic(), "BGM_Game.ogg");
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_CREDIT);
    ASSERT_NE(gm->GetCreditLayer(), nullptr);
    EXPECT_EQ(ads().shows, shows);
    tapAt(Vec2(0, 0));
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_EQ(ads().shows, shows + 1);

    // With one still missing, no credits: the first, one between, the last.
    for (int missing : {0, 7, 11}) {
        record().endingOpen[missing] = 0;
        int before = ads().shows;
        gm->ExecEnding(11);
        gm->OnBackKey();
        EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE) << "ending " << missing << " not reached";
        EXPECT_EQ(gm->GetCreditLayer(), nullptr) << "ending " << missing << " not reached";
        EXPECT_EQ(ads().shows, before + 1) << "ending " << missing << " not reached";
        record().endingOpen[missing] = 1;
    }
}

} // namespace
