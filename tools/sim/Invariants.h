// The save record's invariants, checked after each visit against the record
// of the visit before: money and the pot within bounds, counts that never
// fall, flags that are 0 or 1, seats and balloons within their limits; and
// the game's rules: money moves only by bills taken and pots bought, an
// ending is open exactly when all its guest's texts are collected, the pot
// holds unlocked ingredients only, a balloon's guest sits on its seat, and
// guests who never sit together are not seated together.
#pragma once

#include "PlayerRecord.h"

#include <string>

namespace sim {

// Money moves the rules explain, summed since the last check.
struct Ledger {
    long long earned = 0; // bills taken at checkout
    long long spent = 0;  // pots bought
};

class Invariants {
public:
    // Empty when all hold; otherwise the field and what is wrong with it.
    // `seated` and `balloons` are the live counts beside the record; `moved`
    // is what the ledger saw since the last check.
    std::string check(const PlayerRecordData& now, int seated, int balloons, const Ledger& moved);

    // Adds to `ledger` the money move from `before` to `after` (one input)
    // when a rule explains it: a checkout pays exactly one seated guest's
    // bill (up to the cap), a purchase costs the price of what is now in a pot
    // just filled. A move no rule explains is left out, so the next check
    // finds the money off by it.
    static void account(const PlayerRecordData& before, const PlayerRecordData& after, Ledger& ledger);

private:
    PlayerRecordData _last{};
    bool _haveLast = false;
};

} // namespace sim
