// The record's invariants: a sound record passes visit after visit, and each
// kind of breakage is caught and named by its field.
#include "Invariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

PlayerRecordData soundRecord() {
    PlayerRecordData r;
    std::memset(&r, 0, sizeof r);
    r.version = 9;
    r.money = 1200;
    r.potTime = 5000;
    r.foodCount = 7;
    for (int& s : r.seatGuest)
        s = -1;
    for (int& p : r.guestPoints)
        p = -1;
    r.seatGuest[1] = 4;
    r.seatStatus[1] = 1;
    r.guestPoints[4] = 12;
    r.textCount[4][3] = 2;
    r.endingOpen[2] = 1;
    r.balloonDataId[0] = 5003;
    r.balloonSeat[0] = 1;
    r.balloonAge[0] = 4.5f;
    return r;
}

struct Breakage {
    const char* what;
    std::function<void(PlayerRecordData&)> change;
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
    };
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Invariants inv;
        PlayerRecordData r = soundRecord();
        ASSERT_EQ(inv.check(r, 1, 1), "");
        // A visit that only gains passes.
        r.money += 500;
        r.textCount[4][3] += 1;
        r.guestPoints[4] += 2;
        ASSERT_EQ(inv.check(r, 1, 1), "");
        r = soundRecord();
        r.textCount[4][3] += 1;
        r.guestPoints[4] += 2;
        c.change(r);
        std::string e = inv.check(r, c.seated, c.balloons);
        EXPECT_EQ(e.rfind(c.field, 0), 0u) << "got: " << e;
    }
}

TEST(Invariants, MoneyMayFallAndThePotMayEmpty) {
    sim::Invariants inv;
    PlayerRecordData r = soundRecord();
    ASSERT_EQ(inv.check(r, 1, 1), "");
    r.money = 0;
    r.potTime = 0;
    r.seatGuest[1] = -1;
    r.foodInPot[0] = 0;
    EXPECT_EQ(inv.check(r, 0, 0), "");
    r.potTime = 10800;
    r.money = 999999999;
    EXPECT_EQ(inv.check(r, 3, 30), "");
}

} // namespace
