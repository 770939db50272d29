#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "Guest.h"
#include "GuestMan.h"

#include "engine/KeyValueStore.h"

#include <algorithm>
#include <set>
#include <string>

using namespace engine;

namespace {

class GuestManTest : public StallFixture {
protected:
    void potWith(std::initializer_list<int> foods) {
        PlayerRecordData& r = record();
        for (int i = 0; i < 18; ++i)
            r.foodInPot[i] = 0;
        for (int f : foods)
            r.foodInPot[f] = 1;
        r.potTime = 10800;
    }
    void seatRestored(int seat, int g, int status = Guest::GUEST_SEATED) {
        Visit v;
        v.seat = seat;
        v.guest = g;
        v.status = status;
        v.talksLeft = 50;
        v.phaseTime = status == Guest::GUEST_FADE_OUT ? 0.5f : 10;
        recordVisit(v);
    }
    std::set<int> arrivals(int freeSeats, int draws = 400) {
        std::set<int> seen;
        for (int i = 0; i < draws; ++i) {
            int g = game()->GetGuestMan()->GetAppearGuestNumber(freeSeats);
            if (g >= 0) seen.insert(g);
        }
        return seen;
    }
};

TEST_F(GuestManTest, NobodyComesToAnEmptyPot) {
    startStall();
    record().potTime = 0;
    play(3600, 1.0f);
    EXPECT_EQ(seatedGuests(), 0);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(record().seatGuest[s], -1);
}

TEST_F(GuestManTest, WhoMayArriveDependsOnThePotAndWhoIsSeated) {
    struct Case {
        const char* what;
        std::vector<int> pot;
        std::vector<std::pair<int, int>> seated; // seat, guest (seated; a negative guest -g-1 is fading out)
        int freeSeats;
        std::set<int> possible;
    } cases[] = {
        {"only 松茸: guest 9, to an empty stall", {16}, {}, 3, {9}},
        {"only 松茸 with someone seated: nobody", {16}, {{0, 2}}, 2, {}},
        {"guest 9 seated: nobody else", {0, 1, 2, 3, 4, 5}, {{1, 9}}, 2, {}},
        {"蒟蒻 with guest 0 seated: not guest 1", {4}, {{0, 0}}, 2, {3}},
        {"蒟蒻 with guest 3 seated: guest 1 only", {4}, {{2, 3}}, 2, {1}},
        {"海带卷 with guest 8 seated: not guest 5", {12, 14}, {{0, 8}}, 2, {}},
        {"水煮蛋 and 鱼肉山芋饼 to an empty stall: guests 0, 3 and 6", {1, 3}, {}, 3, {0, 3, 6}},
        {"the same with guest 0 paid and fading out: still not guest 0", {1, 3}, {{1, -0 - 1}}, 2, {3, 6}},
        {"guest 9 paid and fading out: still nobody", {0, 1, 2, 3, 4, 5}, {{2, -9 - 1}}, 2, {}},
        {"every ingredient, empty stall",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {},
         3,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        startStall();
        for (auto [seat, g] : c.seated)
            seatRestored(seat, g < 0 ? -g - 1 : g, g < 0 ? Guest::GUEST_FADE_OUT : Guest::GUEST_SEATED);
        restartStall();
        potWith({});
        for (int f : c.pot)
            record().foodInPot[f] = 1;
        EXPECT_EQ(arrivals(c.freeSeats, 2000), c.possible) << c.what;
        stopGame();
        KeyValueStore::getInstance()->deleteValueForKey("savedata");
    }
}

TEST_F(GuestManTest, EveryIngredientIsSomebodysFavourite) {
    std::set<int> foods;
    for (int g = 0; g < 12; ++g) {
        const int* f = GuestMan::GetFavoriteFood(g);
        foods.insert(f[0]);
        foods.insert(f[1]);
    }
    EXPECT_EQ(foods.size(), 18u);
    EXPECT_EQ(GuestMan::GetFavoriteFood(12), nullptr);
}

TEST_F(GuestManTest, ARecentGuestIsRefusedOnceAndStruckFromTheList) {
    startStall();
    potWith({16});
    GuestMan* gm = game()->GetGuestMan();
    gm->UpdateImpl(1); // the timer starts at 30: guest 9 sits down at once
    ASSERT_NE(gm->GetGuest(0), nullptr);
    EXPECT_EQ(gm->GetGuest(0)->GetGuestIndex(), 9);
    EXPECT_EQ(gm->GetRecentGuests(), std::vector<int>{9});
    gm->Destroy();
    EXPECT_EQ(gm->GetAppearGuestNumber(3), -1);
    EXPECT_TRUE(gm->GetRecentGuests().empty());
    EXPECT_EQ(gm->GetAppearGuestNumber(3), 9);
}

TEST_F(GuestManTest, LongStepsAreCutIntoMinutes) {
    startStall();
    potWith({0, 1, 2, 3, 4, 5});
    seatRestored(0, 4);
    record().seatTalkCount[0] = 31;
    record().seatTalkTimer[0] = 0;
    restartStall();
    GuestMan* gm = game()->GetGuestMan();
    gm->SetAppearTimer(-1e9f);
    gm->Update(130);
    std::vector<float> ages;
    for (Balloon* b : game()->GetBalloonMan()->GetBalloons())
        if (b->GetSeat() == 0) ages.push_back(b->GetAge());
    // 60 s: six balloons. 60 s: three, the third reaching 40 talks (a new feel
    // level ends the pass). 10 s: back from the picture change a second later,
    // four more that had waited in the timer.
    std::vector<float> expected = {0, -10, -20, -30, -40, -50, 0, -10, -20, -1, -11, -21, -31};
    EXPECT_EQ(ages, expected);
}

TEST_F(GuestManTest, FirstStepAfterAFreshStartSeatsAGuestAtOnce) {
    startStall();
    potWith({0, 1, 2, 3, 4, 5});
    GuestMan* gm = game()->GetGuestMan();
    EXPECT_FLOAT_EQ(gm->GetAppearTimer(), 30);
    gm->UpdateImpl(0.1f);
    // 30.1 > 10: a certain attempt fills seat 0; 20.1 > 15: one more pass for
    // the other two seats; 5.1 is below any interval.
    ASSERT_NE(gm->GetGuest(0), nullptr);
    EXPECT_NEAR(gm->GetAppearTimer(), 5.1f, 1e-4);
    for (int s = 0; s < 3; ++s) {
        int expected = gm->GetGuest(s) ? gm->GetGuest(s)->GetGuestIndex() : -1;
        EXPECT_EQ(record().seatGuest[s], expected);
    }
    // At most one more came in the second pass; it is the newest.
    std::vector<int> recent;
    for (int s = 1; s < 3; ++s)
        if (gm->GetGuest(s)) recent.push_back(gm->GetGuest(s)->GetGuestIndex());
    EXPECT_LE(recent.size(), 1u);
    recent.push_back(gm->GetGuest(0)->GetGuestIndex());
    EXPECT_EQ(gm->GetRecentGuests(), recent);
}

// An attempt comes when the timer is strictly above 60 / (2 x free seats); each
// pass takes that interval off, and a full stall stops the countdown.
TEST_F(GuestManTest, ArrivalIntervalFollowsTheFreeSeats) {
    struct Case {
        int free;
        float timer;
        bool attempt;
    } cases[] = {
        {3, 10, false}, {3, 10.5f, true}, {2, 15, false}, {2, 15.5f, true}, {1, 30, false}, {1, 30.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("free " + std::to_string(c.free) + ", timer " + std::to_string(c.timer));
        startStall();
        for (int s = 0; s < 3 - c.free; ++s)
            seatRestored(2 - s, s == 0 ? 2 : 10);
        restartStall();
        potWith({0, 1, 2, 3, 4, 5});
        GuestMan* gm = game()->GetGuestMan();
        gm->SetAppearTimer(c.timer);
        gm->UpdateImpl(0);
        int seatedNow = seatedGuests();
        bool arrived = seatedNow > 3 - c.free;
        if (!c.attempt) {
            EXPECT_FALSE(arrived);
            EXPECT_FLOAT_EQ(gm->GetAppearTimer(), c.timer);
        } else {
            // Three free seats make the attempt certain.
            if (c.free == 3) {
                EXPECT_TRUE(arrived);
            }
            EXPECT_FLOAT_EQ(gm->GetAppearTimer(), seatedNow == 3 ? 0.0f : 0.5f);
        }
        if (arrived) {
            // The first free seat, in seat order.
            EXPECT_NE(gm->GetGuest(0), nullptr);
            EXPECT_EQ(record().seatGuest[0], gm->GetGuest(0)->GetGuestIndex());
            EXPECT_EQ(gm->GetRecentGuests(), std::vector<int>{gm->GetGuest(0)->GetGuestIndex()});
        }
        stopGame();
        KeyValueStore::getInstance()->deleteValueForKey("savedata");
    }
}

// Counted over many draws of the fixed seed: an attempt goes on when a draw of
// 0..99 is at most 34 x free seats, and the pick is uniform over the candidates.
TEST_F(GuestManTest, ArrivalOddsAndTheWeightedPick) {
    startStall();
    potWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    GuestMan* gm = game()->GetGuestMan();
    const int draws = 100000;
    struct Case {
        int free;
        double odds;
    } cases[] = {{1, 0.35}, {2, 0.69}, {3, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        int counts[12] = {};
        int arrived = 0;
        for (int i = 0; i < draws; ++i) {
            int g = gm->GetAppearGuestNumber(c.free);
            if (g < 0) continue;
            ++arrived;
            ++counts[g];
        }
        EXPECT_NEAR(double(arrived) / draws, c.odds, 0.004);
        for (int g = 0; g < 12; ++g)
            EXPECT_NEAR(double(counts[g]) / arrived, 1.0 / 12, 0.006) << "guest " << g;
    }
    // The walk itself, draw by draw: with twelve candidates of weight 100 in
    // table order, the second draw r of 0..1199 picks guest r / 100.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        game()->SeedRandom(seed);
        int g = gm->GetAppearGuestNumber(3);
        game()->SeedRandom(seed);
        game()->Range(0, 100);
        EXPECT_EQ(g, game()->Range(0, 1200) / 100) << "seed " << seed;
    }
    // Two candidates: half each.
    potWith({1});
    int zero = 0, three = 0;
    for (int i = 0; i < 20000; ++i) {
        int g = gm->GetAppearGuestNumber(3);
        zero += g == 0;
        three += g == 3;
    }
    EXPECT_EQ(zero + three, 20000);
    EXPECT_NEAR(zero / 20000.0, 0.5, 0.015);
}

// Newest first, at most three; a guest drawn from among them is struck from the
// list instead of seated, and the next free seat tries again. Each pot here has
// one guest who likes it, so every step is certain.
TEST_F(GuestManTest, RecentGuestsAreTheLastThreeArrivals) {
    startStall();
    GuestMan* gm = game()->GetGuestMan();
    struct Step {
        int food;
        int seat;
        std::vector<int> recent;
    } steps[] = {
        {12, 0, {5}},
        {14, 0, {8, 5}},
        {7, 0, {10, 8, 5}},
        {8, 0, {11, 10, 8}},
        {12, 0, {5, 11, 10}},
        // Guest 10 is recent: struck on seat 0, seated on seat 1.
        {10, 1, {10, 5, 11}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.food);
        potWith({st.food});
        gm->SetAppearTimer(10.5f);
        gm->UpdateImpl(0);
        ASSERT_NE(gm->GetGuest(st.seat), nullptr);
        EXPECT_EQ(gm->GetGuest(st.seat)->GetGuestIndex(), st.recent.front());
        EXPECT_EQ(gm->GetRecentGuests(), st.recent);
        // Free the stall for the next one; the list stays.
        gm->Destroy();
        for (int s = 0; s < 3; ++s)
            record().seatGuest[s] = -1;
    }
}

TEST_F(GuestManTest, SeatsComeBackAfterARestartButNotAPaidOne) {
    startStall();
    potWith({0, 1, 2, 3, 4, 5});
    seatRestored(0, 3);
    seatRestored(2, 6);
    record().seatStatus[2] = Guest::GUEST_CHECKOUT;
    restartStall();
    GuestMan* gm = game()->GetGuestMan();
    ASSERT_NE(gm->GetGuest(0), nullptr);
    ASSERT_NE(gm->GetGuest(2), nullptr);
    EXPECT_EQ(gm->GetGuest(0)->GetGuestIndex(), 3);
    EXPECT_EQ(gm->GetGuest(2)->GetStatus(), Guest::GUEST_SEATED);
    gm->GetGuest(2)->Update(0);
    gm->Exit(2);
    EXPECT_EQ(record().seatGuest[2], -1);
    restartStall();
    EXPECT_EQ(game()->GetGuestMan()->GetGuest(2), nullptr);
    EXPECT_NE(game()->GetGuestMan()->GetGuest(0), nullptr);
}

} // namespace
