// The reward's twenty bonus passes: paid only by passes that emit, owed
// across updates and restarts otherwise.
#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "Guest.h"
#include "GuestMan.h"
#include "Kexmanager.h"

#include "engine/KeyValueStore.h"

using namespace engine;

namespace {

class RewardBonusTest : public StallFixture {
protected:
    void SetUp() override {
        StallFixture::SetUp();
        Kexmanager::getInstance()->Reset();
    }
    void TearDown() override {
        StallFixture::TearDown();
        Kexmanager::getInstance()->Reset();
    }
    // Seats three guests well into a long visit, on a stall with no other arrivals.
    void seatThree() {
        const int guests[3] = {4, 8, 11};
        PlayerRecordData& r = record();
        for (int s = 0; s < 3; ++s) {
            int g = guests[s];
            r.seatGuest[s] = g;
            r.seatStatus[s] = Guest::GUEST_SEATED;
            r.seatTalksLeft[s] = 30;
            r.seatTalkCount[s] = 1;
            r.seatPhaseTime[s] = 100;
            r.seatTalkTimer[s] = 0;
            r.seatBill[s] = 0;
            if (r.guestPoints[g] < 0) r.guestPoints[g] = 0;
        }
        restartStall();
        game()->GetGuestMan()->SetAppearTimer(-1e9f);
    }
    int balloons() const { return int(_game->GetBalloonMan()->GetBalloons().size()); }
    // Frames short enough that no ordinary balloon falls due.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            step(0.016f);
    }
    Kexmanager* kex() { return Kexmanager::getInstance(); }
};

TEST_F(RewardBonusTest, FullPotPaysExactlyTwentyPassesThatEachEmit) {
    startStall();
    seatThree();
    fillPot();
    int before = balloons();
    kex()->rewardBonus = true;
    frames(30);
    EXPECT_EQ(balloons() - before, 20);
    EXPECT_FALSE(kex()->rewardBonus);
    EXPECT_EQ(kex()->bonusCount, 0);
    // A second reward during a payout only keeps it going; the count is not reset.
    kex()->rewardBonus = true;
    kex()->bonusCount = 15;
    kex()->rewardBonus = true;
    before = balloons();
    frames(10);
    EXPECT_EQ(balloons() - before, 5);
}

TEST_F(RewardBonusTest, PassesThatCannotEmitStayOwed) {
    struct Case {
        const char* name;
        bool emptyPot;
        int afloat; // balloons already up
        int paid;   // passes that emit
    };
    const Case cases[] = {
        {"empty pot", true, 0, 0},
        {"thirty afloat", false, 30, 0},
        {"room for three", false, 27, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startStall();
        seatThree();
        fillPot();
        if (c.emptyPot) record().potTime = 0;
        const BalloonData* any = BalloonMan::GetBalloonDataArray(4);
        while (balloons() < c.afloat)
            _game->GetBalloonMan()->AddText(0, any, 0);
        int before = balloons();
        kex()->rewardBonus = true;
        frames(20);
        EXPECT_EQ(balloons() - before, c.paid);
        EXPECT_EQ(kex()->GetBonusOwed(), 20 - c.paid);
        EXPECT_TRUE(kex()->rewardBonus);
        TearDown();
    }
}

TEST_F(RewardBonusTest, OwedPassesSurviveARestart) {
    startStall();
    seatThree();
    record().potTime = 0;
    kex()->rewardBonus = true;
    kex()->bonusCount = 6;
    frames(5);
    EXPECT_EQ(kex()->GetBonusOwed(), 14);
    stopGame(); // saves
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey(GameMan::BONUS_OWED_KEY, -1), 14);
    // A new process: the manager starts with nothing owed.
    kex()->Reset();
    reopenStore();
    startStall();
    EXPECT_EQ(kex()->GetBonusOwed(), 14);
    game()->GetGuestMan()->SetAppearTimer(-1e9f);
    fillPot();
    int before = balloons();
    frames(20);
    EXPECT_EQ(balloons() - before, 14);
    EXPECT_FALSE(kex()->rewardBonus);
    // Paid: the next save clears what was owed.
    stopGame();
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey(GameMan::BONUS_OWED_KEY, -1), 0);
}

} // namespace
