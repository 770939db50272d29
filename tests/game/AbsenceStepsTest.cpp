// A long absence is worked through in one-minute steps; the shortcuts that make
// those steps cheap must not change a bit of what they add up to. The digest
// below was taken from the step-by-step code before any shortcut.

#include "StallFixture.h"

#include "BalloonMan.h"
#include "GuestMan.h"

#include <cstdint>
#include <cstdio>

namespace {

class AbsenceStepsTest : public StallFixture {};

TEST_F(AbsenceStepsTest, ThirtyDaysAddUpBitForBitAsBefore) {
    startStall();
    fillPot();
    for (int i = 0; i < 6000 && (seatedGuests() < 3 || game()->GetBalloonMan()->GetBalloons().size() < 10);
         ++i)
        play(0.1f);
    ASSERT_EQ(seatedGuests(), 3);
    ASSERT_GE(game()->GetBalloonMan()->GetBalloons().size(), 10u);
    record().potTime = 10800;
    awayFor(30 * 86400.0);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)recordDigest());
    EXPECT_STREQ(text, "e20c9d426830abdd");
}

} // namespace
