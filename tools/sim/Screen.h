// What a player sees of the running game, read from the game's own objects:
// which window or menu is up, where the balloons float, the money and the pot.
// The player model decides from this alone; it never writes game state.
#pragma once

#include "GameDriver.h"

#include <vector>

struct PlayerRecordData;

namespace sim {

struct BalloonSight {
    const void* id = nullptr; // the balloon's identity while it lives
    Point pos;
    bool spoiled = false;
};

struct Screen {
    bool stall = false;       // the game scene is up with its record
    bool checkout = false;    // a guest's bill waits for the tap
    bool notice = false;      // an announcement window is up
    bool ending = false;      // an ending rolls
    bool menu = false;        // some menu is open
    int currentMenu = 0;      // GameMan::MENU, 0 with none
    bool offerButton = false; // the reward-video offer is on screen, at offerPos
    Point offerPos;
    bool offerLayer = false; // the offer's accept / decline layer
    int money = 0;
    float potTime = 0;
    int foodCount = 0;
    int seated = 0;
    std::vector<BalloonSight> balloons; // floating ones only
};

Screen look();
// The live record, or null before the stall is up.
const PlayerRecordData* liveRecord();

} // namespace sim
