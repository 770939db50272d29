// An absence whose one-minute steps stop changing anything ends with its last,
// shorter step, and an idle stall runs as a loop of its own; either way the
// result must be the step-by-step one, bit for bit.
#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "GuestMan.h"
#include "Kexmanager.h"
#include "PlayerRecord.h"

#include "engine/Clock.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// 9999-12-31 00:00 UTC.
const double LAST_DAY = 253402214400.0;

class SettledAbsenceTest : public StallFixture {
protected:
    void TearDown() override {
        GuestMan::SetSettledShortcut(true);
        StallFixture::TearDown();
    }

    // The seats as the record holds them, and the arrival clock.
    struct Seats {
        int32_t guest[3], status[3], talksLeft[3], talkCount[3], bill[3];
        float phase[3], talk[3];
        float appearTimer;
        bool operator==(const Seats& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    };

    Seats seats() {
        Seats s;
        const PlayerRecordData& r = record();
        std::memcpy(s.guest, r.seatGuest, sizeof s.guest);
        std::memcpy(s.status, r.seatStatus, sizeof s.status);
        std::memcpy(s.talksLeft, r.seatTalksLeft, sizeof s.talksLeft);
        std::memcpy(s.talkCount, r.seatTalkCount, sizeof s.talkCount);
        std::memcpy(s.bill, r.seatBill, sizeof s.bill);
        std::memcpy(s.phase, r.seatPhaseTime, sizeof s.phase);
        std::memcpy(s.talk, r.seatTalkTimer, sizeof s.talk);
        s.appearTimer = game()->GetGuestMan()->GetAppearTimer();
        return s;
    }

    struct Outcome {
        uint64_t record;
        Seats seats;
        int seated;
        size_t balloons;
        int nextDraw;
        long steps;
    };

    Outcome outcome(long steps) {
        return {recordDigest(),
                seats(),
                seatedGuests(),
                game()->GetBalloonMan()->GetBalloons().size(),
                game()->Range(0, 1 << 30),
                GuestMan::StepsRun() - steps};
    }

    void prepare(const std::function<void()>& setUp, bool shortcut) {
        if (_game) stopGame();
        removeStore();
        engine::Clock::setFixed(1.7e9);
        startStall();
        // The reward bonus outlives the game manager.
        Kexmanager::getInstance()->rewardBonus = false;
        Kexmanager::getInstance()->bonusCount = 0;
        GuestMan::SetSettledShortcut(true);
        setUp();
        GuestMan::SetSettledShortcut(shortcut);
    }

    Outcome away(const std::function<void()>& setUp, double seconds, bool shortcut) {
        prepare(setUp, shortcut);
        long steps = GuestMan::StepsRun();
        awayFor(seconds);
        return outcome(steps);
    }

    // Three guests who cannot leave while their balloons float, an empty pot,
    // the guests' clocks at `clocks`; then the last `freeSeats` seats freed.
    std::function<void()> crowd(int freeSeats, float clocks) {
        return [this, freeSeats, clocks] {
            fillPot();
            for (int i = 0;
                 i < 6000 && (seatedGuests() < 3 || game()->GetBalloonMan()->GetBalloons().size() < 10); ++i)
                play(0.1f);
            record().potTime = 0;
            for (int s = 0; s < 3; ++s)
                record().seatTalkTimer[s] = record().seatPhaseTime[s] = clocks;
            if (freeSeats == 0) return;
            for (int s = 3 - freeSeats; s < 3; ++s)
                record().seatGuest[s] = -1;
            restartStall();
        };
    }
};

// Where the guests' clocks stand after some 34 years: a minute more no longer
// shows in a float. And a few thousand minutes before they stop.
const float SATURATED = 3e9f;
const float NEARLY = 1073000000.0f;

} // namespace

TEST_F(SettledAbsenceTest, TheShortcutsEndWhereEveryStepWould) {
    auto crowded = crowd(0, SATURATED);
    // A second of play first, so the absence is measured from a frame; the pot
    // of a new game is empty.
    auto emptyStall = [this] { play(1); };
    // A bonus owed that no guest can pay with an empty pot.
    auto bonusOwed = [this] {
        crowd(1, NEARLY)();
        Kexmanager::getInstance()->rewardBonus = true;
        Kexmanager::getInstance()->bonusCount = 2;
    };
    // The first guest's balloons taken and the notices closed: he waits at the
    // checkout, and the other behind its window.
    auto billAsked = [this] {
        crowd(1, NEARLY)();
        play(0.1f);
        for (Balloon* b : floatingBalloons())
            if (b->GetSeat() == 0) b->Touched();
        play(1.5f);
        for (int i = 0; i < 100 && (!game()->GetWindowRequests().empty() || game()->GetPropertyWindow());
             ++i) {
            play(0.1f);
            closeNotice();
        }
        play(0.2f);
        Guest* first = game()->GetGuestMan()->GetGuest(0);
        ASSERT_TRUE(first && first->GetStatus() == Guest::GUEST_CHECKOUT);
    };
    // Nobody may sit beside the guest who comes only to an empty stall, pot or no pot.
    auto aloneWithAFullPot = [this] {
        PlayerRecordData& r = record();
        for (int i = 0; i < 18; ++i)
            r.foodInPot[i] = i == 16;
        r.potTime = 10800;
        for (int i = 0; i < 3000 && !(seatedGuests() == 1 && record().seatTalksLeft[0] <= 0); ++i)
            play(0.1f);
        r.potTime = 10800;
        ASSERT_EQ(record().seatGuest[0], 9);
    };
    // Each clock a little below a power of two, where a float's spacing
    // doubles: a minute adds 60 below 2^25, then 60, 64 (60 is a tie at a
    // spacing of 8, rounded to even), 64 and 64, and nothing from 2^30.
    auto staggered = [this] {
        crowd(1, 0)();
        for (int s = 0; s < 3; ++s) {
            record().seatPhaseTime[s] = std::ldexp(1.0f, 26 + s) - 1e6f;
            record().seatTalkTimer[s] = std::ldexp(1.0f, 25 + s) - 5e5f - 4 * s;
        }
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        double seconds;
        // The most whole steps the shortcuts may leave to run.
        long steps;
    } cases[] = {
        {"crowded, thirty days and a bit", crowded, 30 * 86400.0 + 37.25, 1},
        {"crowded, whole minutes only", crowded, 30 * 86400.0, 1},
        {"crowded, two minutes and a bit", crowded, 125.5, 1},
        {"crowded, timers still counting", crowd(0, NEARLY), 20 * 86400.0 + 0.75, 1},
        {"an empty stall, two days", emptyStall, 2 * 86400.0 + 30, 1},
        {"an empty stall, sixty days", emptyStall, 60 * 86400.0 + 17.5, 1},
        {"one seat free, timers crossing their last minute", crowd(1, NEARLY), 20 * 86400.0 + 41, 1},
        {"one seat free, saturated", crowd(1, SATURATED), 30 * 86400.0 + 3, 1},
        {"two seats free, timers crossing their last minute", crowd(2, NEARLY), 20 * 86400.0 + 59.5, 1},
        {"one seat free, clocks crossing powers of two", staggered, 30 * 86400.0 + 33, 1},
        {"a reward bonus owed", bonusOwed, 20 * 86400.0 + 12, 1},
        {"a bill asked for, a seat free", billAsked, 10 * 86400.0 + 8.5, 1},
        {"alone with a full pot", aloneWithAFullPot, 10 * 86400.0 + 25, 1},
        // A guest arrives, has his say and waits; only then is the stall idle.
        {"a seat free and a full pot, a day",
         [this] {
             crowd(1, SATURATED)();
             record().potTime = 10800;
         },
         86400.0 + 20, 1441},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome slow = away(c.setUp, c.seconds, false);
        Outcome fast = away(c.setUp, c.seconds, true);
        EXPECT_EQ(fast.record, slow.record);
        EXPECT_TRUE(fast.seats == slow.seats);
        EXPECT_EQ(fast.seated, slow.seated);
        EXPECT_EQ(fast.balloons, slow.balloons);
        EXPECT_EQ(fast.nextDraw, slow.nextDraw);
        // Every minute the slow way is the reference.
        EXPECT_EQ(slow.steps, long(std::ceil(c.seconds / 60)));
        EXPECT_LE(fast.steps, c.steps) << fast.steps << " of " << slow.steps << " steps";
    }
}

TEST_F(SettledAbsenceTest, AnAbsenceToTheLastDayEndsInTheSettledStall) {
    // Past ten years of idle minutes the arrival rolls stop, so the random engine
    // is the one thing left to differ; the seats are those of any absence long
    // enough to settle them that ends with the same last, shorter step.
    auto emptyStall = [this] { play(1); };
    struct Case {
        const char* name;
        std::function<void()> setUp;
    } cases[] = {
        {"an empty stall", emptyStall},
        {"one seat free, timers still counting", crowd(1, NEARLY)},
        {"three guests, timers still counting", crowd(0, NEARLY)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.setUp, true);
        double last = record().lastRealTime;
        double lastStep = std::fmod(double(float(LAST_DAY - last)), 60);
        long steps = GuestMan::StepsRun();
        engine::Clock::setFixed(LAST_DAY);
        step(1.0f / 60);
        Outcome far = outcome(steps);
        EXPECT_LE(far.steps, 1);

        Outcome month = away(c.setUp, 30 * 86400.0 + lastStep, false);
        EXPECT_TRUE(far.seats == month.seats);
        EXPECT_EQ(far.seated, month.seated);
        EXPECT_EQ(far.balloons, month.balloons);
    }
}
