/*
 * Checks one guest's visit from fade-in through talking and checkout to fade-out, by stepping
 * Guest::Update with chosen time steps and comparing the outcome with the saved record. Many tests
 * start the stall, fill the pot, restore a visit in a given state and then update the guest
 * directly or let the whole game play. Results are read from the balloon list, the seat fields of
 * the record, the queued window requests and the sound log. Guest, balloons and record are shared
 * live state, so a value written to the record between two updates steers the next one.
 */
#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonData.h"
#include "BalloonMan.h"
#include "Guest.h"
#include "GuestMan.h"
#include "Kexmanager.h"
#include "Number.h"

#include "engine/Audio.h"
#include "engine/KeyValueStore.h"
#include "engine/Sprite.h"

#include <algorithm>

using namespace engine;

namespace {

class GuestTest : public StallFixture {
protected:
    // Guest g seated on seat 0, 100 s into a restored visit; the only guest to watch.
    Guest* seat(int g, int talksLeft, int talkCount = 0) {
        Visit v;
        v.guest = g;
        v.talksLeft = talksLeft;
        v.talkCount = talkCount;
        return restoreVisit(v);
    }
    // Ages come back in the order of the balloon list, so comparing the vector checks the order of
    // creation as well as the number of balloons.
    std::vector<float> agesOfSeat(int s) {
        std::vector<float> ages;
        for (Balloon* b : game()->GetBalloonMan()->GetBalloons())
            if (b->GetSeat() == s) ages.push_back(b->GetAge());
        return ages;
    }
    int soundsPlayed(const char* file) {
        int n = 0;
        for (auto& rec : SimpleAudioEngine::getInstance()->getRecords())
            if (rec.kind == AudioRecord::EFFECT && rec.op == AudioRecord::PLAY && rec.file == file) ++n;
        return n;
    }
    // Counts requests still waiting in the queue; a window already open is not looked at.
    int requestsOf(int type) {
        int n = 0;
        for (auto* req : game()->GetWindowRequests())
            if (req->type == type) ++n;
        return n;
    }
};

// One balloon falls due every 10 s, so a 60 s step makes 60 / 10 = 6. Talks left go from 9 to 3,
// the talk count from 0 to 6, and the phase time from 100 to 160.
TEST_F(GuestTest, OneMinuteUpdateEmitsSixBalloonsAgedBackwardsAndSilently) {
    startStall();
    fillPot();
    Guest* g = seat(4, 9);
    ASSERT_NE(g, nullptr);
    // Drops what start-up and seating may have logged, so the sound counts below cover the guest's
    // updates alone.
    SimpleAudioEngine::getInstance()->clearRecords();
    g->Update(60);
    std::vector<float> expected = {0, -10, -20, -30, -40, -50};
    EXPECT_EQ(agesOfSeat(0), expected);
    // The first rises from the seat; the ones said earlier in the minute show up
    // already drifted: scattered over the floating area and at rest.
    const auto& made = game()->GetBalloonMan()->GetBalloons();
    EXPECT_EQ(made[0]->GetPos(), Vec2(Guest::GetPos(0)->x, 120));
    EXPECT_GT(made[0]->Velocity().y, 0);
    for (size_t i = 1; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->Velocity(), Vec2(0, 0)) << i;
        EXPECT_TRUE(Balloon::GetRange().containsPoint(made[i]->GetPos())) << i;
        // Compares neighbours only, which is enough to notice balloons piled up on one spot.
        EXPECT_NE(made[i]->GetPos(), made[i - 1]->GetPos()) << i;
    }
    EXPECT_EQ(soundsPlayed("SE_Balloon.ogg"), 0);
    EXPECT_EQ(record().seatTalksLeft[0], 3);
    EXPECT_EQ(record().seatTalkCount[0], 6);
    EXPECT_FLOAT_EQ(record().seatPhaseTime[0], 160);

    // An ordinary frame's balloon does make its sound.
    g->Update(10);
    EXPECT_EQ(soundsPlayed("SE_Balloon.ogg"), 0) << "a 10 s step is a catch-up";
    g->Update(0.5f);
    // 9.9 + 0.2 passes the 10 s interval within a short step, so this balloon belongs to an
    // ordinary frame and is heard.
    record().seatTalkTimer[0] = 9.9f;
    g->Update(0.2f);
    EXPECT_EQ(soundsPlayed("SE_Balloon.ogg"), 1);
}

// Balloon k of the call, counted from 0, appears only if 10 * k is strictly below the pot time at
// the start. With 25 s left, 0, 10 and 20 pass, giving three; with 30 s the fourth fails because
// 30 is not below 30; 30.5 lets it through.
TEST_F(GuestTest, PotTestIsRelativeToTheStartOfTheCall) {
    struct Case {
        float potTime;
        size_t balloons;
    } cases[] = {{0, 0}, {5, 1}, {25, 3}, {30, 3}, {30.5f, 4}, {10800, 6}};
    for (const Case& c : cases) {
        startStall();
        fillPot();
        Guest* g = seat(2, 9);
        record().potTime = c.potTime;
        g->Update(60);
        EXPECT_EQ(agesOfSeat(0).size(), c.balloons) << "pot " << c.potTime;
        // The interval is spent even when the pot stopped the balloon.
        EXPECT_FLOAT_EQ(record().seatPhaseTime[0], 160);
        // The save must go before the next case, or its stall would start from this case's record.
        stopGame();
        KeyValueStore::getInstance()->deleteValueForKey("savedata");
        KeyValueStore::getInstance()->flush();
    }
}

TEST_F(GuestTest, VisitFromFadeInToGone) {
    startStall();
    fillPot();
    Visit v;
    v.guest = 3; // has come before (points 0): greeted, not announced
    v.status = Guest::GUEST_FADE_IN;
    v.phaseTime = 0;
    v.talksLeft = 1;
    Guest* g = restoreVisit(v);
    ASSERT_NE(g, nullptr);
    PlayerRecordData& rec = record();
    GuestMan* gm = game()->GetGuestMan();
    size_t windowsBefore = game()->GetWindows().size();
    // The fade-in lasts one second: 0.5 s gives half opacity, about 127 of 255, and the next 0.6 s
    // brings the total to 1.1 and seats the guest.
    g->Update(0.5f);
    EXPECT_EQ(g->GetStatus(), Guest::GUEST_FADE_IN);
    EXPECT_NEAR(g->GetSprite()->getOpacity(), 127, 1);
    g->Update(0.6f);
    EXPECT_EQ(g->GetStatus(), Guest::GUEST_SEATED);
    // The owner's welcome and the guest's arrival line.
    EXPECT_EQ(game()->GetWindows().size(), windowsBefore + 2);
    EXPECT_EQ(rec.seatStatus[0], Guest::GUEST_SEATED);

    // Its one balloon: the guest waits for it to be collected before asking to pay.
    g->Update(10);
    ASSERT_EQ(floatingBalloons().size(), 1u);
    EXPECT_EQ(g->GetStatus(), Guest::GUEST_SEATED);
    rec.potTime = 10800;
    // Six ingredients of charge 10 in the pot.
    const int unit = 60;
    Balloon* b = floatingBalloons()[0];
    int rank = b->GetData()->rank;
    tapAt(b->GetPos());
    // Price and points both grow with rank + 1: a snippet of rank 1 adds 2 * 60 = 120 to the bill
    // and 2 points.
    EXPECT_EQ(g->GetCharge(), (rank + 1) * unit);
    EXPECT_EQ(rec.textCount[3][b->GetData()->GetIndex()], 1);
    EXPECT_EQ(rec.guestPoints[3], rank + 1);
    play(1.5f); // the collect animation ends and the balloon is gone
    EXPECT_TRUE(game()->GetBalloonMan()->GetBalloons().empty());
    // Notices wait for the stall to be idle; close them so the checkout can start.
    while (!game()->GetWindowRequests().empty() || game()->GetPropertyWindow()) {
        play(0.1f);
        closeNotice();
    }
    play(0.2f);
    EXPECT_EQ(g->GetStatus(), Guest::GUEST_CHECKOUT);
    EXPECT_EQ(game()->GetUIState(), GameMan::UI_WINDOW);

    int moneyBefore = rec.money;
    // This tap settles the bill. The money is added and the seat cleared in the record at once,
    // while the guest object lives on to fade out.
    tapAt(Vec2(0, 0));
    EXPECT_EQ(rec.money, moneyBefore + (rank + 1) * unit);
    EXPECT_EQ(rec.seatGuest[0], -1);
    EXPECT_EQ(game()->GetUIState(), GameMan::UI_FREE);
    EXPECT_EQ(g->GetStatus(), Guest::GUEST_FADE_OUT);
    // The guest is deleted during this step, so g must not be used afterwards; the checks below go
    // through gm instead.
    play(1.2f);
    // Faded out and deleted; nobody else may come meanwhile.
    EXPECT_EQ(gm->GetGuest(0), nullptr);
    EXPECT_TRUE(game()->GetCoins().empty()) << "the coin landed";
    EXPECT_EQ(game()->GetMoneyNumber()->GetNumber(), rec.money);
}

// Points of -1 mark a guest who has never come. Taking the seat raises them to 0 and queues an
// announcement in place of the two greeting windows.
TEST_F(GuestTest, FirstEverVisitIsAnnouncedNotGreeted) {
    startStall();
    fillPot();
    ASSERT_EQ(record().guestPoints[5], -1);
    Visit v;
    v.seat = 1;
    v.guest = 5;
    v.status = Guest::GUEST_FADE_IN;
    // 0.9 + 0.2 = 1.1 s, so the single update below completes the fade-in.
    v.phaseTime = 0.9f;
    v.talksLeft = 3;
    v.points = -1;
    Guest* g = restoreVisit(v);
    size_t windowsBefore = game()->GetWindows().size();
    g->Update(0.2f);
    EXPECT_EQ(record().guestPoints[5], 0);
    EXPECT_EQ(requestsOf(GameMan::WINDOW_NEW_GUEST), 1);
    EXPECT_EQ(game()->GetWindows().size(), windowsBefore);
}

TEST_F(GuestTest, SpoiledBalloonPaysTenAndChangesNothingElse) {
    startStall();
    fillPot();
    Guest* g = seat(0, 5);
    const BalloonData* data = BalloonMan::GetBalloonData(1001);
    // Created with an age already past the spoiling time, so no waiting is needed before the tap.
    Balloon* b = game()->GetBalloonMan()->AddText(0, data, Balloon::SPOIL_TIME + 5);
    // A full copy of the record, not a reference; otherwise the comparisons below would compare
    // the record with itself.
    PlayerRecordData before = record();
    tapAt(b->GetPos());
    EXPECT_EQ(g->GetCharge(), 10);
    EXPECT_EQ(record().textCount[0][1], before.textCount[0][1]);
    EXPECT_EQ(record().guestPoints[0], before.guestPoints[0]);
    EXPECT_TRUE(game()->GetWindowRequests().empty());
}

TEST_F(GuestTest, LastNewSnippetRequestsTheEndingOnce) {
    startStall();
    fillPot();
    Guest* g = seat(10, 5);
    PlayerRecordData& r = record();
    const BalloonData* list = BalloonMan::GetBalloonDataArray(10);
    const BalloonData* last = nullptr;
    // The array has no stored length; a record with id 0 ends it.
    for (const BalloonData* d = list; d->id != 0; ++d) {
        r.textCount[10][d->GetIndex()] = 1;
        last = d;
    }
    // Reopens just the final snippet, so that one collection completes the set.
    r.textCount[10][last->GetIndex()] = 0;
    g->CollectBalloon(last, true);
    EXPECT_EQ(requestsOf(GameMan::WINDOW_ENDING), 1);
    EXPECT_EQ(requestsOf(GameMan::WINDOW_NEW_TEXT), 1);
    EXPECT_TRUE(r.endingOpen[10]);
    // Its count goes from 1 to 2, and the set was already complete, so neither this nor the next
    // call may queue a second ending.
    g->CollectBalloon(last, true);
    g->CollectBalloon(list, true);
    EXPECT_EQ(requestsOf(GameMan::WINDOW_ENDING), 1);
    EXPECT_EQ(r.textCount[10][last->GetIndex()], 2);
}

TEST_F(GuestTest, CountsStopAtNineThousandNineHundredNinetyNine) {
    startStall();
    Guest* g = seat(1, 5);
    // One below the cap: the first collection reaches 9999 and the second must leave it there.
    record().textCount[1][1] = 9998;
    const BalloonData* d = BalloonMan::GetBalloonData(2001);
    g->CollectBalloon(d, true);
    g->CollectBalloon(d, true);
    EXPECT_EQ(record().textCount[1][1], 9999);
}

TEST_F(GuestTest, RegularLevelUpIsQueuedWhenPointsCrossAThreshold) {
    startStall();
    Guest* g = seat(6, 5);
    // One point short of the threshold: this snippet is worth a single point, and 49 + 1 = 50
    // starts the next level.
    record().guestPoints[6] = 49;
    g->CollectBalloon(BalloonMan::GetBalloonData(7001), true);
    EXPECT_EQ(record().guestPoints[6], 50);
    EXPECT_EQ(requestsOf(GameMan::WINDOW_REGULAR_UP), 1);
    EXPECT_EQ(Guest::GetRegularLevel(-1), 0);
    EXPECT_EQ(Guest::GetRegularLevel(149), 1);
    EXPECT_EQ(Guest::GetRegularLevel(300), 3);
}

TEST_F(GuestTest, OnlyOneNeverCollectedSnippetOfAGuestFloatsAtATime) {
    startStall();
    fillPot();
    Guest* g = seat(7, 30);
    // Several long updates are used because a change of feel level ends a pass early, leaving
    // talks over for later calls.
    for (int i = 0; i < 5; ++i)
        g->Update(60);
    std::vector<int> fresh;
    for (Balloon* b : game()->GetBalloonMan()->GetBalloons()) {
        const BalloonData* d = b->GetData();
        // Gathers distinct ids with a collected count of zero. The same new snippet floating twice
        // counts once; two different ones would fail the test.
        if (record().textCount[7][d->GetIndex()] == 0 &&
            std::find(fresh.begin(), fresh.end(), d->id) == fresh.end())
            fresh.push_back(d->id);
    }
    EXPECT_EQ(fresh.size(), 1u);
}

TEST_F(GuestTest, FeelLevelsAboveThreeShowTheLastPictureAndKeepTalking) {
    startStall();
    fillPot();
    // The reward bonus can push a visit past 39 balloons.
    Guest* g = seat(8, 5, 45);
    ASSERT_NE(g->GetSprite(), nullptr);
    // Picture 3 is the last one, so a visit with 45 talks must fall back to it instead of asking
    // for a file with a higher number.
    EXPECT_EQ(g->GetSprite()->getTexture(), Sprite::create(Guest::GetGuestFileName(8, 3))->getTexture());
    g->Update(10);
    EXPECT_EQ(agesOfSeat(0).size(), 1u);
}

TEST_F(GuestTest, RewardBonusRunsTwentyExtraPasses) {
    startStall();
    fillPot();
    // Only 3 talks are left, yet 20 balloons are expected: the bonus ignores the allowance and
    // drives the stored number below zero.
    Guest* g = seat(11, 3, 30);
    // The flag lives in a singleton outside the guest, so the checks below also make sure that it
    // is cleared and its counter is back at 0.
    Kexmanager::getInstance()->rewardBonus = true;
    // A change of feel level ends a pass early; the bonus goes on in the next updates.
    for (int i = 0; i < 5 && Kexmanager::getInstance()->rewardBonus; ++i)
        g->Update(0.016f);
    EXPECT_FALSE(Kexmanager::getInstance()->rewardBonus);
    EXPECT_EQ(Kexmanager::getInstance()->bonusCount, 0);
    EXPECT_EQ(agesOfSeat(0).size(), 20u);
    EXPECT_LT(record().seatTalksLeft[0], 0);
}

// A visit saved during checkout is restored as seated. With no talks left, the next update enters
// checkout again and reopens the bill window.
TEST_F(GuestTest, RestoredCheckoutShowsTheBillAgain) {
    startStall();
    fillPot();
    Visit v;
    v.seat = 2;
    v.guest = 2;
    v.status = Guest::GUEST_CHECKOUT;
    v.talksLeft = 0;
    v.bill = 120;
    v.phaseTime = 3;
    Guest* g = restoreVisit(v);
    EXPECT_EQ(g->GetStatus(), Guest::GUEST_SEATED);
    play(0.1f);
    EXPECT_EQ(g->GetStatus(), Guest::GUEST_CHECKOUT);
    EXPECT_EQ(game()->GetUIState(), GameMan::UI_WINDOW);
}

TEST_F(GuestTest, ThreeHoursSeatedIsEnoughEvenWithTalksLeft) {
    startStall();
    // An empty pot: no balloon holds the checkout back.
    // The time is judged as it stood when the update began.
    struct Case {
        float seated;
        bool leaves;
    } cases[] = {{10795, false}, {10800, false}, {10800.5f, true}};
    // The limit is strict and is tested before the step is added: 10800 + 0.01 exceeds it, yet
    // that guest stays until a later update, while 10800.5 leaves now.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seated);
        Visit v;
        v.talksLeft = 9;
        v.phaseTime = c.seated;
        Guest* g = restoreVisit(v);
        record().potTime = 0;
        g->Update(0.01f);
        EXPECT_EQ(g->GetStatus(), c.leaves ? Guest::GUEST_CHECKOUT : Guest::GUEST_SEATED);
        // Leaving on time does not use up the remaining talks.
        EXPECT_EQ(record().seatTalksLeft[0], 9);
    }
}

TEST_F(GuestTest, TheGreetingIsForOrdinaryFramesOnly) {
    startStall();
    fillPot();
    struct Case {
        float dt;
        size_t greetings;
    } cases[] = {{0.6f, 2}, {0.99f, 2}, {1.0f, 0}, {30, 0}};
    // Each step completes the fade-in from 0.5 s, so the status is the same in all four cases.
    // Only a step shorter than 1 s opens the two greeting windows: 0.99 does, 1.0 does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Visit v;
        v.guest = 3;
        v.status = Guest::GUEST_FADE_IN;
        v.phaseTime = 0.5f;
        v.talksLeft = 5;
        Guest* g = restoreVisit(v);
        size_t before = game()->GetWindows().size();
        g->Update(c.dt);
        EXPECT_EQ(g->GetStatus(), Guest::GUEST_SEATED);
        // The owner's welcome and the guest's arrival line.
        EXPECT_EQ(game()->GetWindows().size(), before + c.greetings);
    }
}

// Guest 0's snippet 29 needs guest 2's ending (and its own snippet 28, and the
// highest feel level).
TEST_F(GuestTest, ASnippetGatedOnAnotherEndingWaitsForIt) {
    startStall();
    fillPot();
    // Thirty talks put the guest at the highest feel level, so that condition is met from the
    // start.
    Guest* g = seat(0, 30, 30);
    record().textCount[0][28] = 1;
    // The choice is random and may yield null, so it is repeated 2000 times. Zero hits then points
    // to a closed gate rather than bad luck. Id 1029 is guest 0's snippet 29: (0 + 1) * 1000 + 29.
    auto offered = [&] {
        int n = 0;
        for (int i = 0; i < 2000; ++i) {
            const BalloonData* d = g->GetNewBalloonData();
            if (d && d->id == 1029) ++n;
        }
        return n;
    };
    EXPECT_EQ(offered(), 0);
    record().endingOpen[1] = 1;
    record().endingOpen[3] = 1;
    EXPECT_EQ(offered(), 0) << "other endings do not count";
    record().endingOpen[2] = 1;
    EXPECT_GT(offered(), 0);
}

// Valid guests are 0 to 11 and valid seats 0 to 2; the name and position lookups return null
// outside those ranges.
TEST_F(GuestTest, StaticLookups) {
    EXPECT_EQ(Guest::GetName(12), nullptr);
    EXPECT_EQ(Guest::GetName(-1), nullptr);
    EXPECT_STREQ(Guest::GetName(9), "存在感薄的少女");
    EXPECT_STREQ(Guest::GetAppear(7), Guest::GetAppear(11));
    EXPECT_EQ(Guest::GetPos(3), nullptr);
    EXPECT_EQ(*Guest::GetPos(1), Vec2(-160, -184));
    // File numbers count from 1 while the arguments count from 0, so guest 11 with picture 3
    // becomes 12 and 04.
    EXPECT_STREQ(Guest::GetGuestFileName(11, 3), "chara/ch1_12_04.png");
    EXPECT_EQ(Guest::GetIndexRect(5, 2), Rect(592, 320, 272, 240));
}

} // namespace
