// The save record's invariants, checked after each visit against the record
// of the visit before: money and the pot within bounds, counts that never
// fall, flags that are 0 or 1, seats and balloons within their limits.
#pragma once

#include "PlayerRecord.h"

#include <string>

namespace sim {

class Invariants {
public:
    // Empty when all hold; otherwise the field and what is wrong with it.
    // `seated` and `balloons` are the live counts beside the record.
    std::string check(const PlayerRecordData& now, int seated, int balloons);

private:
    PlayerRecordData _last{};
    bool _haveLast = false;
};

} // namespace sim
