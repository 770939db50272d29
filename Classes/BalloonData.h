#ifndef BALLOON_DATA_H
#define BALLOON_DATA_H

// One snippet a guest can say: what it looks like as a balloon, when it may
// be said, what it pays and what it unlocks. The texts themselves live in
// the story tables of content/GameTexts.h, indexed by the same id.
//
// BALLOON_DATA[g] is guest g's list in snippet order, closed by an entry
// whose id is 0. The lists are constant; nothing writes them at run time.

#include <cstdint>

struct BalloonData {
    // (guest + 1) * 1000 + snippet number; 0 closes a list
    int32_t id;
    // balloon picture and list icon, 0..6
    int32_t image;
    // feel[f] set: may be said at feel level f (0..3)
    uint8_t feel[4];
    // 0 = none; p < 1000: snippet p of the same guest must be collected
    // first; otherwise snippet p % 1000 of guest p / 1000 - 1
    int32_t prerequisite;
    // 0..2; pays (rank + 1) charge units
    int32_t rank;
    // 0 = none; else the OWNER_LINES entry this snippet unlocks
    int32_t ownerLine;
    // 0 = none; else guest index + 1 who must be seated at the same time
    int32_t requiredGuest;
    // bit j set: guest j's ending must be open
    int32_t endingMask;

    // guest 0..11
    int GetGuest() const { return id / 1000 - 1; }
    // snippet number, from 1
    int GetIndex() const { return id % 1000; }
};

extern const BalloonData* const BALLOON_DATA[12];

#endif
