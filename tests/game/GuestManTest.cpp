#include "StallFixture.h"

#include "../../Classes/Balloon.h"
#include "../../Classes/BalloonMan.h"
#include "../../Classes/Guest.h"
#include "../../Classes/GuestMan.h"

#include "engine/KeyValueStore.h"

#include <set>

using namespace engine;

namespace {

class GuestManTest : public StallFixture {
protected:
    void potWith(std::initializer_list<int> foods) {
        PlayerRecordData& r = record();
        for (int i = 0; i < 18; ++i) r.foodInPot[i] = 0;
        for (int f : foods) r.foodInPot[f] = 1;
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
    for (int s = 0; s < 3; ++s) EXPECT_EQ(record().seatGuest[s], -1);
}

TEST_F(GuestManTest, WhoMayArriveDependsOnThePotAndWhoIsSeated) {
    struct Case {
        const char* what;
        std::vector<int> pot;
        std::vector<std::pair<int, int>> seated; // seat, guest
        int freeSeats;
        std::set<int> possible;
    } cases[] = {
        {"only 松茸: guest 9, to an empty stall", {16}, {}, 3, {9}},
        {"only 松茸 with someone seated: nobody", {16}, {{0, 2}}, 2, {}},
        {"guest 9 seated: nobody else", {0, 1, 2, 3, 4, 5}, {{1, 9}}, 2, {}},
        {"蒟蒻 with guest 0 seated: not guest 1", {4}, {{0, 0}}, 2, {3}},
        {"蒟蒻 with guest 3 seated: guest 1 only", {4}, {{2, 3}}, 2, {1}},
        {"海带卷 with guest 8 seated: not guest 5", {12, 14}, {{0, 8}}, 2, {}},
        {"every ingredient, empty stall", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, {}, 3,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        startStall();
        for (auto [seat, g] : c.seated) seatRestored(seat, g);
        restartStall();
        potWith({});
        for (int f : c.pot) record().foodInPot[f] = 1;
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
    EXPECT_GE(seatedGuests(), 1);
    for (int s = 0; s < 3; ++s) {
        int expected = gm->GetGuest(s) ? gm->GetGuest(s)->GetGuestIndex() : -1;
        EXPECT_EQ(record().seatGuest[s], expected);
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
