// An absence whose one-minute steps stop changing anything ends with its last,
// shorter step; the result must be the step-by-step one, bit for bit.
#include "StallFixture.h"

#include "BalloonMan.h"
#include "GameMan.h"
#include "GuestMan.h"

#include "engine/Clock.h"

#include <functional>

namespace {

class SettledAbsenceTest : public StallFixture {
protected:
    void TearDown() override {
        GuestMan::SetSettledShortcut(true);
        StallFixture::TearDown();
    }

    struct Outcome {
        uint64_t record;
        int seated;
        size_t balloons;
        float appearTimer;
        int nextDraw;
        long steps;
    };

    Outcome away(const std::function<void()>& setUp, double seconds, bool shortcut) {
        if (_game) stopGame();
        removeStore();
        engine::Clock::setFixed(1.7e9);
        startStall();
        setUp();
        GuestMan::SetSettledShortcut(shortcut);
        long steps = GuestMan::StepsRun();
        awayFor(seconds);
        return {recordDigest(),
                seatedGuests(),
                game()->GetBalloonMan()->GetBalloons().size(),
                game()->GetGuestMan()->GetAppearTimer(),
                game()->Range(0, 1 << 30),
                GuestMan::StepsRun() - steps};
    }
};

} // namespace

TEST_F(SettledAbsenceTest, TheShortcutEndsWhereEveryStepWould) {
    // Three guests who cannot leave while their balloons float, and an empty pot.
    auto crowded = [this] {
        fillPot();
        for (int i = 0;
             i < 6000 && (seatedGuests() < 3 || game()->GetBalloonMan()->GetBalloons().size() < 10); ++i)
            play(0.1f);
        record().potTime = 0;
        // Where their timers stand after some 34 years: a minute more no longer shows in a float.
        for (int s = 0; s < 3; ++s)
            record().seatTalkTimer[s] = record().seatPhaseTime[s] = 3e9f;
    };
    // The same, a few thousand minutes before the timers stop.
    auto nearlySettled = [crowded, this] {
        crowded();
        for (int s = 0; s < 3; ++s)
            record().seatTalkTimer[s] = record().seatPhaseTime[s] = 1073000000.0f;
    };
    // A second of play first, so the absence is measured from a frame.
    auto emptyStall = [this] { play(1); };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        double seconds;
        bool settles;
    } cases[] = {
        {"crowded, thirty days and a bit", crowded, 30 * 86400.0 + 37.25, true},
        {"crowded, whole minutes only", crowded, 30 * 86400.0, true},
        // The first minute still moves something: nothing to leave out.
        {"crowded, two minutes and a bit", crowded, 125.5, false},
        {"crowded, timers still counting", nearlySettled, 20 * 86400.0 + 0.75, true},
        // Each minute draws for a guest who never comes: never settled.
        {"an empty stall, two days", emptyStall, 2 * 86400.0 + 30, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome slow = away(c.setUp, c.seconds, false);
        Outcome fast = away(c.setUp, c.seconds, true);
        EXPECT_EQ(fast.record, slow.record);
        EXPECT_EQ(fast.seated, slow.seated);
        EXPECT_EQ(fast.balloons, slow.balloons);
        EXPECT_EQ(fast.appearTimer, slow.appearTimer);
        EXPECT_EQ(fast.nextDraw, slow.nextDraw);
        // A settled stall ends in a look's worth of steps at most, whether the
        // look or the stall's own waiting guests see it first; the rest run whole.
        if (c.settles)
            EXPECT_LE(fast.steps, 1025) << fast.steps << " of " << slow.steps << " steps";
        else
            EXPECT_EQ(fast.steps, slow.steps);
    }
}
