/*
 * Drives GameMan without a real screen loop: the fixture starts, stops or restarts the game, a
 * test edits the player's record directly, and Update plays one frame. Elapsed time comes from
 * engine::Clock after the first frame, so tests move that clock and usually pass 0 to Update.
 * Money, arrivals and endings put requests in one queue, which Update empties one at a time while
 * no window is up. The later tests cover the checkout window's geometry and the steam over the
 * pot.
 */
#include "GameFixture.h"

#include "FontWindow.h"
#include "Guest.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <climits>
#include <cmath>
#include <set>
#include <stdexcept>

using engine::Clock;

class GameManTest : public GameFixture {};

TEST_F(GameManTest, OneInstanceThatSavesWhenDestroyed) {
    GameMan* gm = startGame();
    EXPECT_EQ(GameMan::GetInstance(), gm);
    EXPECT_TRUE(GameMan::IsAlive());
    EXPECT_TRUE(logged("new GameMan"));
    // Written straight into the record with no call to Save, so finding 777 after the restart
    // shows that destroying the manager saved it.
    record().money = 777;

    stopGame();
    EXPECT_FALSE(GameMan::IsAlive());
    EXPECT_TRUE(logged("delete GameMan"));
    EXPECT_TRUE(logged("save done."));

    startGame();
    EXPECT_EQ(record().money, 777);
}

TEST_F(GameManTest, NoRecordBeforeSetupSoNothingIsSaved) {
    // GetInstance creates the manager but not its record, so Save and Update both have to accept a
    // null record here.
    GameMan* gm = GameMan::GetInstance();
    EXPECT_EQ(gm->GetPlayerRecord(), nullptr);
    gm->Save();
    gm->Update(0.1f);
    EXPECT_FALSE(logged("save done."));
    // Nobody holds it: the end of the frame releases it.
    step();
    EXPECT_FALSE(GameMan::IsAlive());
    EXPECT_FALSE(logged("save done."));
}

TEST_F(GameManTest, FirstFrameUsesEngineTimeLaterFramesTheWallClock) {
    GameMan* gm = startGame();
    record().potTime = 1000;
    ASSERT_EQ(record().lastRealTime, 0.0);

    // A lastRealTime of 0 means there is no earlier frame to measure from, so the argument is
    // used: 1000 - 0.5 = 999.5. The frame then stores the wall clock for the next one.
    gm->Update(0.5f);
    EXPECT_FLOAT_EQ(gm->GetLastFrameTime(), 0.5f);
    EXPECT_FLOAT_EQ(record().potTime, 999.5f);
    EXPECT_DOUBLE_EQ(record().lastRealTime, Clock::now().toSeconds());

    // The engine's time is ignored from now on.
    Clock::advance(2.0);
    gm->Update(0.016f);
    EXPECT_FLOAT_EQ(gm->GetLastFrameTime(), 2.0f);
    EXPECT_FLOAT_EQ(record().potTime, 997.5f);

    // Clock set back an hour: nothing advances, nothing goes back.
    Clock::advance(-3600.0);
    gm->Update(0.016f);
    EXPECT_EQ(gm->GetLastFrameTime(), 0.0f);
    EXPECT_FLOAT_EQ(record().potTime, 997.5f);
    // The stored time follows the clock backwards too. Had it stayed an hour ahead, the next
    // second would again count as nothing and the pot would stand still until the clock caught up.
    EXPECT_DOUBLE_EQ(record().lastRealTime, Clock::now().toSeconds());

    Clock::advance(1.0);
    gm->Update(0.016f);
    EXPECT_FLOAT_EQ(gm->GetLastFrameTime(), 1.0f);
}

TEST_F(GameManTest, TwoHourAbsenceArrivesWholeInOneStep) {
    GameMan* gm = startGame();
    // 10800 seconds is a full pot, level 16. The frame after it sets lastRealTime, which the
    // restart has to save and load for the absence to be measured.
    record().potTime = 10800;
    gm->Update(1.0f / 60);
    float before = record().potTime;

    // Closed for two hours, the absence saved and reloaded in between.
    restartGame();
    gm = game();
    Clock::advance(7200.0);
    gm->Update(1.0f / 60);
    EXPECT_NEAR(gm->GetLastFrameTime(), 7200.0f, 0.01f);
    EXPECT_NEAR(record().potTime, before - 7200.0f, 0.01f);
    // About 3600 seconds are left, and 3600 / 675 = 5.33 rounds up to level 6. The fall from 16 to
    // 6 happens in one frame, so it costs one redraw and not ten.
    EXPECT_EQ(GameMan::GetPotLevel(record().potTime), 6);
    EXPECT_EQ(gm->GetPotRedrawCount(), 1);
}

TEST_F(GameManTest, PotRedrawsOnlyWhenItsLevelChangesOrItRunsEmpty) {
    GameMan* gm = startGame();
    gm->Update(0); // the first frame fixes lastRealTime
    // Update gets 0 because the wall clock alone supplies the time from the second frame on.
    auto frame = [&](double seconds) {
        Clock::advance(seconds);
        gm->Update(0);
    };

    record().potTime = 10800;
    frame(1);
    EXPECT_EQ(gm->GetPotRedrawCount(), 0); // still level 16

    // 15 levels: 675 seconds each.
    record().potTime = 675 * 15 + 0.5f;
    // 10125.5 / 675 is just over 15, so level 16; a second later 10124.5 is just under 15, so
    // level 15. The half second keeps the frame from landing on the boundary itself.
    frame(1);
    EXPECT_EQ(gm->GetPotRedrawCount(), 1);
    EXPECT_EQ(GameMan::GetPotLevel(record().potTime), 15);

    // Running out in the frame redraws once, and the pot stays at exactly 0.
    record().potTime = 0.25f;
    // 0.25 - 1 would be negative, so the value is clamped to 0 and level 1 becomes level 0. The
    // two frames after this one find the pot already empty and must not redraw it.
    frame(1);
    EXPECT_EQ(gm->GetPotRedrawCount(), 2);
    EXPECT_EQ(record().potTime, 0.0f);
    frame(1);
    frame(100);
    EXPECT_EQ(gm->GetPotRedrawCount(), 2);
    EXPECT_EQ(record().potTime, 0.0f);

    // An absence longer than the pot lasts also ends at exactly 0.
    record().potTime = 3000;
    frame(20000);
    EXPECT_EQ(record().potTime, 0.0f);
    // One more redraw, not two: writing 3000 into the record redraws nothing by itself, only the
    // frame that empties the pot does.
    EXPECT_EQ(gm->GetPotRedrawCount(), 3);
}

TEST_F(GameManTest, PotLevels) {
    // The level is the time divided by 675 and rounded up, with 0 for an empty or negative pot. So
    // 675 is still level 1, 675.5 is level 2, and 10799 already counts as 16.
    const std::pair<float, int> cases[] = {{0, 0},      {-5, 0},   {0.001f, 1}, {675, 1},
                                           {675.5f, 2}, {3600, 6}, {10799, 16}, {10800, 16}};
    for (auto& c : cases)
        EXPECT_EQ(GameMan::GetPotLevel(c.first), c.second) << c.first;
}

TEST_F(GameManTest, ExceptionInsideTheFrameIsLoggedAndSkipsTheRest) {
    GameMan* gm = startGame();
    gm->Update(0);
    record().potTime = -5; // step 11 would clamp this
    int reached = 0;
    // The observer is told the number of each step, which lets the test throw from the middle of a
    // frame. It captures a local by reference, so it has to be removed before the test returns if
    // frames may still run.
    gm->SetStepObserver([&](int n) {
        reached = n;
        if (n == 9) throw std::runtime_error("window broke");
    });
    Clock::advance(2.0);
    gm->Update(0);
    EXPECT_TRUE(logged("a standard exception was caught, with message 'window broke'"));
    EXPECT_EQ(reached, 9);
    // Still -5: neither the two seconds nor the clamp was applied, since both come after the step
    // that threw.
    EXPECT_EQ(record().potTime, -5.0f);
    // The clock was stored before the failing step, which is why the two seconds are lost and not
    // added to the next frame.
    EXPECT_DOUBLE_EQ(record().lastRealTime, Clock::now().toSeconds());

    // The skipped time is not applied later.
    gm->SetStepObserver(nullptr);
    record().potTime = 100;
    Clock::advance(1.0);
    gm->Update(0);
    EXPECT_FLOAT_EQ(record().potTime, 99.0f);
}

TEST_F(GameManTest, SetMoneyClamps) {
    GameMan* gm = startGame();
    const std::pair<int, int> cases[] = {
        {-5, 0},
        {0, 0},
        {12345, 12345},
        {999999999, 999999999},
        {1000000000, 999999999},
        {INT_MAX, 999999999},
        {INT_MIN, 0},
    };
    for (auto& c : cases) {
        gm->SetMoney(c.first);
        EXPECT_EQ(record().money, c.second) << c.first;
    }
    // Sums that would overflow an int still clamp.
    gm->SetMoney(999999999);
    // 999999999 + 2147483647 = 3147483646 does not fit in an int, so the sum has to be formed in a
    // wider type before it is clamped.
    gm->AddMoney(INT_MAX);
    EXPECT_EQ(record().money, 999999999);
    gm->SetMoney(10);
    gm->SubMoney(INT_MAX);
    EXPECT_EQ(record().money, 0);
    // Subtracting INT_MIN adds 2147483648, one more than an int holds, so negating the argument as
    // an int would overflow. The result is clamped to the upper limit.
    gm->SubMoney(INT_MIN);
    EXPECT_EQ(record().money, 999999999);
}

TEST_F(GameManTest, OdenLevelByMoney) {
    // The level is 6 plus the number of unlock amounts reached, as listed in FoodTest's catalogue.
    // For example, 100000 passes the six from 10000 to 60000 and its own, giving 13. Past 500000
    // it stays at 18, the number of ingredients.
    const std::pair<int, int> cases[] = {{0, 6},       {9999, 6},    {10000, 7},   {19999, 7},     {20000, 8},
                                         {100000, 13}, {499999, 17}, {500000, 18}, {999999999, 18}};
    for (auto& c : cases)
        EXPECT_EQ(GameMan::GetOdenLevel(c.first), c.second) << c.first;
}

TEST_F(GameManTest, PaymentOverTwoThresholdsQueuesTwoIngredientNoticesInOrder) {
    GameMan* gm = startGame();
    gm->SetMoney(9999);
    EXPECT_TRUE(gm->GetWindowRequests().empty());

    // 9999 + 10001 = 20000 reaches the amounts of ingredients 6 and 7 in one payment. Both must
    // unlock, lower index first, and foodCount becomes 8 because it counts indices 0 to 7.
    gm->AddMoney(10001);
    EXPECT_EQ(record().money, 20000);
    EXPECT_EQ(record().foodCount, 8);
    EXPECT_EQ(record().foodChosen[6], 1);
    EXPECT_EQ(record().foodChosen[7], 1);
    EXPECT_EQ(record().foodChosen[8], 0);
    std::vector<std::pair<int, int>> queued;
    for (auto* r : gm->GetWindowRequests())
        queued.push_back({r->type, r->param});
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{{GameMan::WINDOW_NEW_FOOD, 6},
                                                        {GameMan::WINDOW_NEW_FOOD, 7}}));

    // Spending never takes an ingredient back.
    gm->SubMoney(20000);
    EXPECT_EQ(record().foodCount, 8);
    EXPECT_EQ(gm->GetWindowRequests().size(), 2u);
}

TEST_F(GameManTest, ChargeUnitSumsUnlockedIngredientsInThePot) {
    GameMan* gm = startGame();
    EXPECT_EQ(gm->GetChargeUnit(), 0);
    for (int i = 0; i < 3; ++i)
        record().foodInPot[i] = 1;
    EXPECT_EQ(gm->GetChargeUnit(), 30);
    // In the pot but not unlocked: not counted.
    record().foodInPot[17] = 1;
    // Ingredient 17 would add 1000, but foodCount does not reach it yet.
    EXPECT_EQ(gm->GetChargeUnit(), 30);
    record().foodCount = 18;
    for (int i = 0; i < 18; ++i)
        record().foodInPot[i] = 1;
    // Six at 10, six at 20, then 40 + 60 + 100 + 200 + 400 + 1000: 60 + 120 + 1800 = 1980.
    EXPECT_EQ(gm->GetChargeUnit(), 1980);
}

TEST_F(GameManTest, RangeBounds) {
    GameMan* gm = startGame();
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // The upper bound is excluded, so a range of 0 to 1 can only give 0.
        EXPECT_EQ(gm->Range(0, 1), 0);
        int r = gm->Range(3, 5);
        EXPECT_TRUE(r == 3 || r == 4) << r;
        seen.insert(r);
        float f = gm->Range(16.0f, 32.0f);
        EXPECT_GE(f, 16.0f);
        EXPECT_LT(f, 32.0f);
    }
    // Both 3 and 4 must turn up in the 200 draws. The fixture's fixed seed keeps the outcome the
    // same on every run.
    EXPECT_EQ(seen.size(), 2u);
    // Nothing to choose from: the lower bound, no draw out of range.
    EXPECT_EQ(gm->Range(5, 5), 5);
    EXPECT_EQ(gm->Range(2.0f, 2.0f), 2.0f);
}

TEST_F(GameManTest, SeedMakesTheSequenceRepeat) {
    GameMan* gm = startGame();
    std::vector<int> first, second;
    for (int i = 0; i < 20; ++i)
        first.push_back(gm->Range(0, 1000000));
    restartGame(); // made with the fixture's fixed seed again
    for (int i = 0; i < 20; ++i)
        second.push_back(game()->Range(0, 1000000));
    EXPECT_EQ(first, second);
    // Seeding a running game must rewind the sequence as well, although 20 numbers have already
    // been drawn from it.
    game()->SeedRandom(GameFixture::SEED);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(game()->Range(0, 1000000), first[i]);
}

TEST_F(GameManTest, NoticeQueueShowsOneRequestPerIdleFrame) {
    GameMan* gm = startGame();
    gm->NewGuestArrival(4);
    gm->GuestRegularUp(4);
    gm->NewTextArrival(5003);
    gm->RequestEnding(4);
    // The calls only queue announcements; the guest's points are left alone.
    EXPECT_EQ(record().guestPoints[4], 0);
    std::vector<std::pair<int, int>> queued;
    for (auto* r : gm->GetWindowRequests())
        queued.push_back({r->type, r->param});
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{{GameMan::WINDOW_NEW_GUEST, 4},
                                                        {GameMan::WINDOW_REGULAR_UP, 4},
                                                        {GameMan::WINDOW_NEW_TEXT, 5003},
                                                        {GameMan::WINDOW_ENDING, 4}}));
    // Pending requests block leaving even though no window is up yet.
    EXPECT_FALSE(gm->CanExit());

    // One a frame, each once the one before was closed.
    for (size_t left : {3u, 2u, 1u}) {
        gm->Update(0);
        EXPECT_EQ(gm->GetWindowRequests().size(), left);
        EXPECT_EQ(gm->GetUIState(), GameMan::UI_WINDOW);
        // A second frame with the window still open must leave the queue alone; the back key then
        // closes it and frees the next frame to take a request.
        gm->Update(0);
        EXPECT_EQ(gm->GetWindowRequests().size(), left) << "nothing more while a window is up";
        EXPECT_TRUE(gm->OnBackKey());
    }
    // The ending has no window; the stall stays free.
    gm->Update(0);
    EXPECT_TRUE(gm->GetWindowRequests().empty());
    EXPECT_EQ(gm->GetPropertyWindow(), nullptr);
}

TEST_F(GameManTest, CheckoutBlocksExitAndTakesTheBackKey) {
    GameMan* gm = startGame();
    // False means the key had nothing to close, so the caller may treat it as a wish to leave.
    EXPECT_FALSE(gm->OnBackKey());
    EXPECT_TRUE(gm->CanExit());

    gm->StartGuestExit(3, 1);
    EXPECT_EQ(gm->GetUIState(), GameMan::UI_WINDOW);
    EXPECT_FALSE(gm->CanExit());
    // While a window is up, queued notices wait.
    gm->NewFoodArrival(9);
    gm->Update(0);
    EXPECT_EQ(gm->GetWindowRequests().size(), 1u);
    // Back on the checkout takes the bill and frees the stall.
    EXPECT_TRUE(gm->OnBackKey());
    EXPECT_EQ(gm->GetUIState(), GameMan::UI_FREE);
}

// The outer seats sit near the screen's edges: whatever the guest's leaving
// line, the window stays on the screen, its text on the body, its tail on the guest.
TEST_F(GameManTest, CheckoutWindowStaysOnScreenWithItsTailOnTheGuest) {
    GameMan* gm = startGame();
    for (int seat = 0; seat < 3; ++seat)
        for (int g = 0; g < 12; ++g) {
            SCOPED_TRACE("seat " + std::to_string(seat) + ", guest " + std::to_string(g));
            gm->StartGuestExit(g, seat);
            FontWindow* w = gm->GetCheckoutWindow();
            ASSERT_NE(w, nullptr);
            engine::Sprite* body = w->GetBackground();
            engine::Label* label = nullptr;
            engine::Sprite* tail = nullptr;
            // The window offers no access to its text or tail, so they are found by type: the
            // label, and the sprite that is not the body.
            for (engine::Node* c : w->GetRoot()->getChildren()) {
                if (auto* l = dynamic_cast<engine::Label*>(c)) label = l;
                if (c != body && dynamic_cast<engine::Sprite*>(c)) tail = static_cast<engine::Sprite*>(c);
            }
            ASSERT_NE(body, nullptr);
            ASSERT_NE(label, nullptr);
            ASSERT_NE(tail, nullptr);
            float x = w->GetRoot()->getPositionX();
            float half = body->getContentSize().width / 2;
            // Children are placed relative to the root, so its x is added to reach the stall's
            // coordinates. There the 640-wide screen runs from -320 to 320.
            float left = x + body->getPositionX() - half, right = x + body->getPositionX() + half;
            EXPECT_GE(left, -320.0f);
            EXPECT_LE(right, 320.0f);
            // The body may shift to stay on screen, but the tail may not: it has to point at the
            // seat's x exactly. The checks after it make sure the body still reaches over the
            // whole tail.
            EXPECT_FLOAT_EQ(x + tail->getPositionX(), Guest::GetPos(seat)->x);
            float tailHalf = tail->getContentSize().width / 2;
            EXPECT_GE(x + tail->getPositionX() - tailHalf, left);
            EXPECT_LE(x + tail->getPositionX() + tailHalf, right);
            engine::Rect text = label->getBoundingBox();
            EXPECT_GE(x + text.getMinX(), left);
            EXPECT_LE(x + text.getMaxX(), right);
            // Takes the bill, so that the next seat and guest start from a free stall.
            EXPECT_TRUE(gm->OnBackKey());
        }
}

namespace {

// Looks exactly three levels below the running scene and knows a puff by its texture's path. The
// pointers are borrowed: once the scene has been stepped, a puff may be gone, so collect them
// again.
std::vector<engine::Sprite*> steamPuffs() {
    std::vector<engine::Sprite*> puffs;
    for (engine::Node* layerChild : engine::Director::getInstance()->getRunningScene()->getChildren())
        for (engine::Node* piece : layerChild->getChildren())
            for (engine::Node* n : piece->getChildren()) {
                auto* s = dynamic_cast<engine::Sprite*>(n);
                if (s && s->getTexture() &&
                    s->getTexture()->getPath().find("oden/steam.png") != std::string::npos)
                    puffs.push_back(s);
            }
    return puffs;
}

} // namespace

TEST_F(GameManTest, SteamRisesEveryThreeSecondsOfFramesAndGoes) {
    GameMan* gm = startGame();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Stops at frame 179, then 359, one short of the multiple of 180. Frames are counted, not
        // seconds: Update(0) passes no time and the steam still comes.
        while (gm->GetFrameCount() < 180 * round - 1)
            gm->Update(0);
        EXPECT_TRUE(steamPuffs().empty());
        gm->Update(0);
        std::vector<engine::Sprite*> puffs = steamPuffs();
        EXPECT_GE(puffs.size(), 2u);
        EXPECT_LE(puffs.size(), 4u);
        for (engine::Sprite* s : puffs) {
            EXPECT_EQ(s->getLocalZOrder(), 1);
            EXPECT_EQ(s->getOpacity(), 0);
            EXPECT_GE(s->getPositionX(), 0);
            EXPECT_LT(s->getPositionX(), 100);
            EXPECT_GE(s->getPositionY(), 16);
            EXPECT_LT(s->getPositionY(), 32);
        }
        // Rise, swell, show and fade over 15 s, then gone.
        step(0.5f, 15);
        std::vector<engine::Sprite*> halfway = steamPuffs();
        // 15 steps of 0.5 s make 7.5 s, half of the puff's life. Only the old list's size is used
        // here, not its pointers.
        EXPECT_EQ(halfway.size(), puffs.size()) << "all still there halfway";
        for (engine::Sprite* s : halfway)
            EXPECT_GT(s->getOpacity(), 0);
        // 16 more steps bring the total to 15.5 s, just past the end.
        step(0.5f, 16);
        EXPECT_TRUE(steamPuffs().empty());
    }
}
