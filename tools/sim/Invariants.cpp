/*
 * Checks a save record for values out of range, for changes the previous record rules out, and for
 * breaches of the game's rules, and reports the first problem as text. The caller passes single
 * money moves through account(), which books the explained ones in a Ledger, and later hands that
 * ledger to check(). There the range tests come first, because rules() uses seats and text ids
 * from the record as indices and for lookups without testing them again. The record just checked
 * then becomes the one the next check compares with.
 */
#include "Invariants.h"

#include "BalloonData.h"
#include "BalloonMan.h"
#include "Food.h"
#include "GameMan.h"
#include "GuestMan.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sim {
namespace {

std::string at(const char* field, int i) {
    return std::string(field) + "[" + std::to_string(i) + "]";
}
std::string at(const char* field, int i, int j) {
    return at(field, i) + "[" + std::to_string(j) + "]";
}

// An empty result means all N flags hold, which lets check() chain the calls. With oneWay a flag
// that was 1 in the last record must still be 1; without it a flag may go back to 0, as the pot's
// contents do.
template <size_t N>
std::string flags(const char* field, const uint8_t (&now)[N], const uint8_t (&last)[N], bool haveLast,
                  bool oneWay) {
    for (size_t i = 0; i < N; ++i) {
        if (now[i] > 1) return at(field, int(i)) + " = " + std::to_string(now[i]) + ", not 0 or 1";
        if (oneWay && haveLast && now[i] < last[i]) return at(field, int(i)) + " fell from 1 to 0";
    }
    return {};
}

// Null when the table has no row for the guest; apart() then reads that as excluding nobody.
const GuestAppearTable* appearRow(int g) {
    for (const GuestAppearTable& row : GUEST_APPEAR_TABLE)
        if (row.guest == g) return &row;
    return nullptr;
}

// Guest a does not arrive while b sits, or b while a sits.
bool apart(int a, int b) {
    // The exclusion may stand in only one of the two guests' rows, so both are looked up and
    // either one is enough.
    const GuestAppearTable* ra = appearRow(a);
    const GuestAppearTable* rb = appearRow(b);
    return (ra && ra->exclusive[b]) || (rb && rb->exclusive[a]);
}

// The guest's array ends at the entry whose id is 0. A guest with no texts at all counts as
// complete, so the ending would have to be open.
bool allTextsCollected(const PlayerRecordData& r, int g) {
    for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d)
        if (r.textCount[g][d->GetIndex()] <= 0) return false;
    return true;
}

// The rules of the game, on a record whose values are in range.
std::string rules(const PlayerRecordData& r, const PlayerRecordData& l, bool haveLast, const Ledger& moved) {
    if (haveLast) {
        // Exact bookkeeping: 500 before, 120 taken and 200 spent must leave 420. A move that
        // account() could not explain is in neither sum and shows up here as the difference. The
        // first check has no earlier record and skips this.
        long long want = std::min<long long>(GameMan::MONEY_MAX, l.money + moved.earned - moved.spent);
        if (r.money != want)
            return "money = " + std::to_string(r.money) + ", but " + std::to_string(l.money) + " + " +
                   std::to_string(moved.earned) + " taken - " + std::to_string(moved.spent) +
                   " spent = " + std::to_string(want);
    }
    // Tested both ways: an ending open too early fails, and so does one still shut after the last
    // text.
    for (int g = 0; g < 12; ++g) {
        bool all = allTextsCollected(r, g);
        if (bool(r.endingOpen[g]) != all)
            return at("endingOpen", g) + " = " + std::to_string(r.endingOpen[g]) + " with " +
                   (all ? "every text" : "not every text") + " of the guest collected";
    }
    // Ingredients unlock in index order, so with foodCount 6 the entries 6 to 17 must all be 0.
    for (int i = r.foodCount; i < 18; ++i)
        if (r.foodInPot[i])
            return at("foodInPot", i) + " = 1, but only " + std::to_string(r.foodCount) +
                   " ingredients are unlocked";
    // Looks at each pair of seats once: (0,1), (0,2), (1,2). A negative guest is an empty seat and
    // excludes nobody.
    for (int s = 0; s < 3; ++s)
        for (int o = 0; o < s; ++o) {
            int a = r.seatGuest[o], b = r.seatGuest[s];
            if (a >= 0 && b >= 0 && apart(a, b))
                return at("seatGuest", s) + " = guest " + std::to_string(b) + " beside guest " +
                       std::to_string(a) + ", who never sit together";
        }
    for (int k = 0; k < 30; ++k) {
        // Id 0 marks a free slot. For the others the lookup cannot give null and the seat is a
        // valid index, because check() has already refused unknown ids and seats outside 0..2.
        int id = r.balloonDataId[k];
        if (id == 0) continue;
        int g = BalloonMan::GetBalloonData(id)->GetGuest();
        if (r.seatGuest[r.balloonSeat[k]] != g)
            return at("balloonSeat", k) + " = seat " + std::to_string(r.balloonSeat[k]) + " for guest " +
                   std::to_string(g) + "'s text, but the seat holds " +
                   std::to_string(r.seatGuest[r.balloonSeat[k]]);
    }
    return {};
}

} // namespace

void Invariants::account(const PlayerRecordData& before, const PlayerRecordData& after, Ledger& ledger) {
    long long d = (long long)after.money - before.money;
    if (d > 0) {
        // Bills come from `before`, so a seat emptied by the checkout still counts. At the cap
        // only part of a bill arrives: 50 below the cap, a bill of 80 raises the money by 50, and
        // 50 is booked, not 80, so that the sum in rules() comes out. If two seats owe the same,
        // the first match serves for both.
        for (int s = 0; s < 3; ++s) {
            if (before.seatGuest[s] < 0) continue;
            long long bill = before.seatBill[s];
            if (bill == d || (after.money == GameMan::MONEY_MAX && bill > d)) {
                ledger.earned += d;
                return;
            }
        }
    } else if (d < 0 && after.potTime > before.potTime) {
        // Money fell while the pot's time rose, so this may be a purchase. It is booked only if
        // the prices of everything now in the pot add up to the exact loss: ingredients at 30 and
        // 50 explain a fall of 80 and no other.
        long long price = 0;
        for (int i = 0; i < 18; ++i)
            if (after.foodInPot[i]) price += Food::GetPrice(i);
        if (price == -d) ledger.spent += price;
    }
}

std::string Invariants::check(const PlayerRecordData& r, int seated, int balloons, const Ledger& moved) {
    std::string e;
    const PlayerRecordData& l = _last;
    // The chain ends at the first failure. The flags() branches have empty bodies because their
    // condition already stores the message in e; an empty message lets the chain go on to the next
    // test. The pot's range is written as a negated "inside" test, which a NaN fails as well.
    if (r.version != 9)
        e = "version = " + std::to_string(r.version);
    else if (r.money < 0 || r.money > 999999999)
        e = "money = " + std::to_string(r.money) + ", outside 0..999999999";
    else if (!(r.potTime >= 0 && r.potTime <= 10800))
        e = "potTime = " + std::to_string(r.potTime) + ", outside [0, 10800]";
    else if (r.foodCount < 6 || r.foodCount > 18)
        e = "foodCount = " + std::to_string(r.foodCount) + ", outside 6..18";
    else if (_haveLast && r.foodCount < l.foodCount)
        e = "foodCount fell from " + std::to_string(l.foodCount) + " to " + std::to_string(r.foodCount);
    else if (r.firstPlay > 1)
        e = "firstPlay = " + std::to_string(r.firstPlay) + ", not 0 or 1";
    else if (_haveLast && r.firstPlay > l.firstPlay)
        e = "firstPlay came back";
    else if (!(e = flags("foodChosen", r.foodChosen, l.foodChosen, _haveLast, false)).empty()) {
    } else if (!(e = flags("foodInPot", r.foodInPot, l.foodInPot, _haveLast, false)).empty()) {
    } else if (!(e = flags("profileSeen", r.profileSeen, l.profileSeen, _haveLast, true)).empty()) {
    } else if (!(e = flags("endingOpen", r.endingOpen, l.endingOpen, _haveLast, true)).empty()) {
    } else if (!(e = flags("ownerLineRead", r.ownerLineRead, l.ownerLineRead, _haveLast, true)).empty()) {
    } else if (seated < 0 || seated > 3) {
        e = "seated guests = " + std::to_string(seated) + ", more than 3";
    } else if (balloons < 0 || balloons > BalloonMan::MAX_BALLOONS) {
        e = "balloons = " + std::to_string(balloons) + ", more than 30";
    }
    // Every loop from here on also stops once e is set, so the earliest problem is the one
    // reported.
    for (int g = 0; e.empty() && g < 12; ++g) {
        if (r.guestPoints[g] < -1)
            e = at("guestPoints", g) + " = " + std::to_string(r.guestPoints[g]);
        else if (_haveLast && r.guestPoints[g] < l.guestPoints[g])
            e = at("guestPoints", g) + " fell from " + std::to_string(l.guestPoints[g]) + " to " +
                std::to_string(r.guestPoints[g]);
        for (int t = 0; e.empty() && t < 30; ++t) {
            if (r.textCount[g][t] < 0 || r.textCount[g][t] > 9999)
                e = at("textCount", g, t) + " = " + std::to_string(r.textCount[g][t]) + ", outside 0..9999";
            else if (_haveLast && r.textCount[g][t] < l.textCount[g][t])
                e = at("textCount", g, t) + " fell from " + std::to_string(l.textCount[g][t]) + " to " +
                    std::to_string(r.textCount[g][t]);
            else if (r.textRead[g][t] > 1)
                e = at("textRead", g, t) + " = " + std::to_string(r.textRead[g][t]) + ", not 0 or 1";
            else if (_haveLast && r.textRead[g][t] < l.textRead[g][t])
                e = at("textRead", g, t) + " fell from 1 to 0";
        }
    }
    for (int s = 0; e.empty() && s < 3; ++s) {
        int g = r.seatGuest[s];
        if (g < -1 || g > 11) e = at("seatGuest", s) + " = " + std::to_string(g) + ", outside -1..11";
        for (int o = 0; e.empty() && o < s; ++o)
            if (g >= 0 && r.seatGuest[o] == g)
                e = at("seatGuest", s) + " = guest " + std::to_string(g) + ", seated twice";
        // Status and bill count only while a guest sits; values left on an empty seat are ignored.
        if (e.empty() && g >= 0 && (r.seatStatus[s] < 0 || r.seatStatus[s] > 4))
            e = at("seatStatus", s) + " = " + std::to_string(r.seatStatus[s]) + ", outside 0..4";
        if (e.empty() && g >= 0 && r.seatBill[s] < 0)
            e = at("seatBill", s) + " = " + std::to_string(r.seatBill[s]);
    }
    for (int k = 0; e.empty() && k < 30; ++k) {
        int id = r.balloonDataId[k];
        if (id == 0) continue;
        // The id and seat tests must stay ahead of rules(), which dereferences the text and
        // indexes by the seat. The age test also refuses NaN and infinity.
        if (!BalloonMan::GetBalloonData(id))
            e = at("balloonDataId", k) + " = " + std::to_string(id) + ", no such text";
        else if (r.balloonSeat[k] < 0 || r.balloonSeat[k] > 2)
            e = at("balloonSeat", k) + " = " + std::to_string(r.balloonSeat[k]) + ", outside 0..2";
        else if (!(r.balloonAge[k] >= PlayerRecord::NEGATIVE_TIME_MIN) || !std::isfinite(r.balloonAge[k]))
            e = at("balloonAge", k) + " = " + std::to_string(r.balloonAge[k]) + ", below " +
                std::to_string(PlayerRecord::NEGATIVE_TIME_MIN);
    }
    if (e.empty()) e = rules(r, _last, _haveLast, moved);
    // Stored even after a failure, so a money gap is reported once and the next check starts from
    // the new amount.
    _last = r;
    _haveLast = true;
    return e;
}

} // namespace sim
