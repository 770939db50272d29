// A long absence is worked through in one-minute steps; the shortcuts that make
// those steps cheap must not change a bit of what they add up to. The digest
// below was taken from the step-by-step code before any shortcut.

#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "GuestMan.h"
#include "Kexmanager.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The states a player leaves the stall in, each taking the steps down another
// path: balloons afloat, every balloon taken (the guests wait to leave while a
// notice is pending), a reward bonus owed (to guests with more to say, or
// whose time is up while they still have), the pot run empty.
enum Leaving { AFLOAT, ALL_TAKEN, BONUS_OWED, BONUS_OWED_TIME_UP, EMPTY_POT };

struct Case {
    Leaving leaving;
    const char* name;
    const char* digest;
};

class AbsenceStepsTest : public StallFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(AbsenceStepsTest, ThirtyDaysAddUpBitForBitAsBefore) {
    const Case& c = GetParam();
    startStall();
    fillPot();
    BalloonMan* bm = game()->GetBalloonMan();
    for (int i = 0; i < 6000 && (seatedGuests() < 3 || bm->GetBalloons().size() < 10); ++i)
        play(0.1f);
    ASSERT_EQ(seatedGuests(), 3);
    ASSERT_GE(bm->GetBalloons().size(), 10u);
    record().potTime = 10800;
    if (c.leaving == ALL_TAKEN) {
        for (int round = 0; round < 200 && !bm->GetBalloons().empty(); ++round) {
            std::vector<engine::Vec2> at;
            for (Balloon* b : bm->GetBalloons())
                at.push_back(b->GetPos());
            for (const engine::Vec2& p : at)
                bm->Touched(p);
            play(0.5f);
        }
        for (int s = 0; s < 3; ++s)
            record().seatTalksLeft[s] = 0;
    } else if (c.leaving == BONUS_OWED || c.leaving == BONUS_OWED_TIME_UP) {
        Kexmanager::getInstance()->rewardBonus = true;
        Kexmanager::getInstance()->bonusCount = 0;
        if (c.leaving == BONUS_OWED_TIME_UP)
            for (int s = 0; s < 3; ++s)
                record().seatPhaseTime[s] = 1e5f;
    } else if (c.leaving == EMPTY_POT) {
        record().potTime = 0;
    }
    awayFor(30 * 86400.0);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)recordDigest());
    EXPECT_STREQ(text, c.digest) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Leaving, AbsenceStepsTest,
                         ::testing::Values(Case{AFLOAT, "balloons afloat", "e20c9d426830abdd"},
                                           Case{ALL_TAKEN, "every balloon taken", "2359338403aa1116"},
                                           Case{BONUS_OWED, "a reward bonus owed", "8fdd92790e93c535"},
                                           Case{BONUS_OWED_TIME_UP, "a reward bonus owed, time up",
                                                "178929407b497f39"},
                                           Case{EMPTY_POT, "empty pot", "5440513fec04fd27"}));

} // namespace
