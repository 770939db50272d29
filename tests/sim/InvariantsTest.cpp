// The record's invariants: a sound record passes visit after visit, each
// kind of breakage is caught and named by its field, each rule a broken build
// would break is caught, and the ledger counts only the money moves the rules
// explain.
#include "Invariants.h"

#include "BalloonData.h"
#include "BalloonMan.h"
#include "Food.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Every test starts from this one record, and each call builds it afresh, so two calls give equal
// records that a case can then set apart with a single change.
PlayerRecordData soundRecord() {
    PlayerRecordData r;
    std::memset(&r, 0, sizeof r);
    r.version = 9;
    r.money = 1200;
    r.potTime = 5000;
    // With a count of 7, ingredients 0 to 6 are the unlocked ones: the rule cases expect a 1 in
    // foodInPot[6] to pass and a 1 in foodInPot[7] to be caught.
    r.foodCount = 7;
    // The zero left by memset would read as a guest index, so empty seats need -1 set by hand.
    for (int& s : r.seatGuest)
        s = -1;
    for (int& p : r.guestPoints)
        p = -1;
    r.seatGuest[1] = 4;
    r.seatStatus[1] = 1;
    r.guestPoints[4] = 12;
    r.textCount[4][3] = 2;
    // Guest 2 has every text, so the ending is open.
    for (const BalloonData* d = BalloonMan::GetBalloonDataArray(2); d && d->id; ++d)
        r.textCount[2][d->GetIndex()] = 1;
    r.endingOpen[2] = 1;
    // This balloon goes with guest 4, who sits on seat 1. The rule cases depend on that tie: they
    // empty the seat or move the balloon to another guest and expect balloonSeat[0] to be named.
    r.balloonDataId[0] = 5003;
    r.balloonSeat[0] = 1;
    // An age may also be negative: -9.166636 passes in the rule cases, while -10800.5 and a NaN
    // are refused.
    r.balloonAge[0] = 4.5f;
    return r;
}

struct Breakage {
    const char* what;
    std::function<void(PlayerRecordData&)> change;
    // These counts go to check beside the record, so a case can break them alone: the ones with
    // four seated and 31 balloons leave the record as it is.
    int seated, balloons;
    const char* field; // expected at the start of the message
};

TEST(Invariants, EachBreakageIsNamedByItsField) {
    const Breakage cases[] = {
        {"money below 0", [](PlayerRecordData& r) { r.money = -1; }, 1, 1, "money"},
        {"money above the cap", [](PlayerRecordData& r) { r.money = 1000000000; }, 1, 1, "money"},
        {"pot above three hours", [](PlayerRecordData& r) { r.potTime = 10800.5f; }, 1, 1, "potTime"},
        {"pot below 0", [](PlayerRecordData& r) { r.potTime = -0.01f; }, 1, 1, "potTime"},
        {"pot not a number", [](PlayerRecordData& r) { r.potTime = std::nanf(""); }, 1, 1, "potTime"},
        {"ingredients fall", [](PlayerRecordData& r) { r.foodCount = 6; }, 1, 1, "foodCount fell"},
        {"a text count falls", [](PlayerRecordData& r) { r.textCount[4][3] = 1; }, 1, 1,
         "textCount[4][3] fell"},
        {"guest points fall", [](PlayerRecordData& r) { r.guestPoints[4] = 11; }, 1, 1,
         "guestPoints[4] fell"},
        {"a flag of 2", [](PlayerRecordData& r) { r.textRead[0][1] = 2; }, 1, 1, "textRead[0][1]"},
        {"an ending closes again", [](PlayerRecordData& r) { r.endingOpen[2] = 0; }, 1, 1,
         "endingOpen[2] fell"},
        {"a pot flag of 3", [](PlayerRecordData& r) { r.foodInPot[5] = 3; }, 1, 1, "foodInPot[5]"},
        {"the help comes back", [](PlayerRecordData& r) { r.firstPlay = 1; }, 1, 1, "firstPlay"},
        {"a guest on two seats", [](PlayerRecordData& r) { r.seatGuest[2] = 4; }, 2, 1, "seatGuest[2]"},
        {"a guest index of 12", [](PlayerRecordData& r) { r.seatGuest[0] = 12; }, 2, 1, "seatGuest[0]"},
        {"four seated", [](PlayerRecordData&) {}, 4, 1, "seated guests"},
        {"31 balloons", [](PlayerRecordData&) {}, 1, 31, "balloons"},
        {"a balloon of no text", [](PlayerRecordData& r) { r.balloonDataId[0] = 5099; }, 1, 1,
         "balloonDataId[0]"},
        {"a balloon on seat 3", [](PlayerRecordData& r) { r.balloonSeat[0] = 3; }, 1, 1, "balloonSeat[0]"},
        {"a balloon older than it can be young", [](PlayerRecordData& r) { r.balloonAge[0] = -10800.5f; }, 1,
         1, "balloonAge[0]"},
        {"a balloon age not a number", [](PlayerRecordData& r) { r.balloonAge[0] = std::nanf(""); }, 1, 1,
         "balloonAge[0]"},
    };
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.what);
        // The checker remembers the last record it saw, so each case needs its own; otherwise one
        // case's values would count as the past of the next.
        sim::Invariants inv;
        PlayerRecordData r = soundRecord();
        // This first call gives the checker a record to compare with. A failed ASSERT leaves the
        // whole test, so the cases after it do not run.
        ASSERT_EQ(inv.check(r, 1, 1, {}), "");
        // A visit that only gains passes.
        r.money += 500;
        r.textCount[4][3] += 1;
        r.guestPoints[4] += 2;
        // The ledger has to explain the rise: 1200 + 500 earned = 1700.
        ASSERT_EQ(inv.check(r, 1, 1, {500, 0}), "");
        // Starting over would put the text count back from 3 to 2 and the points from 14 to 12,
        // which the checker reports as falls. Both are raised again so that the case's own change
        // is the only breakage.
        r = soundRecord();
        r.textCount[4][3] += 1;
        r.guestPoints[4] += 2;
        c.change(r);
        // Money went back from 1700 to 1200 with the fresh record, so the ledger shows 500 spent.
        std::string e = inv.check(r, c.seated, c.balloons, {0, 500});
        // rfind with position 0 matches only at the start of the message. An empty message,
        // meaning nothing was caught, gives npos and fails here too.
        EXPECT_EQ(e.rfind(c.field, 0), 0u) << "got: " << e;
    }
}

TEST(Invariants, MoneyMayFallAndThePotMayEmpty) {
    sim::Invariants inv;
    PlayerRecordData r = soundRecord();
    ASSERT_EQ(inv.check(r, 1, 1, {}), "");
    r.money = 0;
    r.potTime = 0;
    r.foodInPot[0] = 0;
    EXPECT_EQ(inv.check(r, 1, 1, {0, 1200}), "");
    // The upper limits belong to the allowed range: a pot of exactly 10800 seconds, money of
    // 999999999, three seated and 30 balloons all pass, whereas one step more is refused in the
    // breakage cases.
    r.potTime = 10800;
    r.money = 999999999;
    EXPECT_EQ(inv.check(r, 3, 30, {999999999, 0}), "");
}

// A record as a build with one rule broken would leave it after a visit.
struct BrokenRule {
    const char* what;
    std::function<void(PlayerRecordData&)> change;
    sim::Ledger moved; // since the sound record
    const char* field; // "" = the rule holds
};

// Gives guest g at least one of each text. The max keeps counts that are already higher: guest 4
// has 2 of text 3, and setting it to 1 would be reported as a fall instead of the rule under test.
void collectAll(PlayerRecordData& r, int g) {
    for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d)
        r.textCount[g][d->GetIndex()] = std::max(1, r.textCount[g][d->GetIndex()]);
}

TEST(Invariants, EachBrokenRuleIsCaught) {
    // The money cases weigh the change against the ledger. A bill of 240 and a pot of 300 must
    // leave 1200 + 240 - 300 = 1140, while a rise of 480 with only 240 earned is caught.
    const BrokenRule cases[] = {
        {"money by a bill taken", [](PlayerRecordData& r) { r.money += 240; }, {240, 0}, ""},
        {"money from nowhere", [](PlayerRecordData& r) { r.money += 10; }, {}, "money"},
        {"a bill paid twice", [](PlayerRecordData& r) { r.money += 480; }, {240, 0}, "money"},
        {"a pot bought for nothing", [](PlayerRecordData&) {}, {0, 300}, "money"},
        {"a pot and a bill", [](PlayerRecordData& r) { r.money += 240 - 300; }, {240, 300}, ""},
        {"money lost", [](PlayerRecordData& r) { r.money -= 1; }, {}, "money"},
        {"an ending opened early", [](PlayerRecordData& r) { r.endingOpen[4] = 1; }, {}, "endingOpen[4]"},
        {"an ending held back",
         [](PlayerRecordData& r) {
             // All texts are there but the flag stays 0, which must be caught just like a flag set
             // without the texts.
             collectAll(r, 4);
             r.guestPoints[4] += 100;
         },
         {},
         "endingOpen[4]"},
        {"an ending with its texts",
         [](PlayerRecordData& r) {
             collectAll(r, 4);
             r.endingOpen[4] = 1;
         },
         {},
         ""},
        {"a locked ingredient in the pot",
         [](PlayerRecordData& r) { r.foodInPot[7] = 1; },
         {},
         "foodInPot[7]"},
        {"the last unlocked one in the pot", [](PlayerRecordData& r) { r.foodInPot[6] = 1; }, {}, ""},
        {"a balloon whose guest has gone",
         [](PlayerRecordData& r) { r.seatGuest[1] = -1; },
         {},
         "balloonSeat[0]"},
        {"a balloon on another guest's seat",
         [](PlayerRecordData& r) {
             // Seat 0 is taken, so the balloon does have a guest beneath it, only not guest 4, to
             // whom it belongs.
             r.seatGuest[0] = 6;
             r.balloonSeat[0] = 0;
         },
         {},
         "balloonSeat[0]"},
        {"the manager beside the new employee",
         [](PlayerRecordData& r) { r.seatGuest[0] = 3; },
         {},
         "seatGuest[1]"},
        {"the girl who sits alone with company",
         [](PlayerRecordData& r) { r.seatGuest[2] = 9; },
         {},
         "seatGuest[2]"},
        {"two who may sit together", [](PlayerRecordData& r) { r.seatGuest[2] = 6; }, {}, ""},
        {"a balloon from a catch-up pass", [](PlayerRecordData& r) { r.balloonAge[0] = -9.166636f; }, {}, ""},
    };
    for (const BrokenRule& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Invariants inv;
        PlayerRecordData r = soundRecord();
        ASSERT_EQ(inv.check(r, 1, 1, {}), "");
        c.change(r);
        // The seated count stays 1 even where a case adds a second guest. Since one of those
        // expects no error, the count is not held against seatGuest.
        std::string e = inv.check(r, 1, 1, c.moved);
        // The empty field needs its own branch: rfind of an empty string at 0 gives 0 for any
        // message, so the prefix test would pass whatever came back.
        if (*c.field)
            EXPECT_EQ(e.rfind(c.field, 0), 0u) << "got: " << e;
        else
            EXPECT_EQ(e, "");
    }
}

// One input's money move, before and after.
struct Move {
    const char* what;
    std::function<void(PlayerRecordData& before, PlayerRecordData& after)> change;
    // What account must add to the ledger, not the totals it ends with.
    long long earned, spent;
};

TEST(Invariants, TheLedgerCountsOnlyWhatTheRulesExplain) {
    const int pot = Food::GetPrice(0) + Food::GetPrice(6);
    // The pot refilled with ingredients 0 and 6, `paid` gone.
    auto filled = [](PlayerRecordData& b, PlayerRecordData& a, int paid) {
        // The jump in potTime is what marks a refill. The last case sets the same food flags and
        // takes the same price without it, and nothing may be counted as spent.
        b.potTime = 20;
        a.potTime = 10799.98f;
        a.foodInPot[0] = a.foodInPot[6] = 1;
        a.money = b.money - paid;
    };
    const Move cases[] = {
        {"nothing moves", [](PlayerRecordData&, PlayerRecordData&) {}, 0, 0},
        {"a checkout pays the bill",
         [](PlayerRecordData& b, PlayerRecordData& a) {
             // The bill is read from the record before the input, on seat 1 where guest 4 sits.
             b.seatBill[1] = 240;
             a.money = b.money + 240;
         },
         240, 0},
        {"a checkout pays twice the bill",
         [](PlayerRecordData& b, PlayerRecordData& a) {
             // A rise of 480 does not match the bill of 240, so nothing is counted, not even the
             // 240 that was due.
             b.seatBill[1] = 240;
             a.money = b.money + 480;
         },
         0, 0},
        {"an empty seat's stale bill",
         [](PlayerRecordData& b, PlayerRecordData& a) {
             // Seat 0 holds -1, so its bill explains no income even though the amounts match.
             b.seatBill[0] = 90;
             a.money = b.money + 90;
         },
         0, 0},
        {"a bill up to the cap",
         [](PlayerRecordData& b, PlayerRecordData& a) {
             // 999999900 + 500 would pass the cap, so money stops at 999999999 and only the 99
             // really gained count as earned.
             b.money = 999999900;
             b.seatBill[1] = 500;
             a.money = 999999999;
         },
         99, 0},
        {"a pot at its price", [&](PlayerRecordData& b, PlayerRecordData& a) { filled(b, a, pot); }, 0, pot},
        {"a pot at another price", [&](PlayerRecordData& b, PlayerRecordData& a) { filled(b, a, pot + 10); },
         0, 0},
        {"money gone with no pot filled",
         [pot](PlayerRecordData& b, PlayerRecordData& a) {
             a.foodInPot[0] = a.foodInPot[6] = 1;
             a.money = b.money - pot;
         },
         0, 0},
    };
    for (const Move& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRecordData before = soundRecord(), after = soundRecord();
        c.change(before, after);
        // Starting above zero shows that account adds to the ledger instead of overwriting it: the
        // 240 bill must give 247 earned and leave 3 spent.
        sim::Ledger l{7, 3};
        sim::Invariants::account(before, after, l);
        EXPECT_EQ(l.earned, 7 + c.earned);
        EXPECT_EQ(l.spent, 3 + c.spent);
    }
}

} // namespace
