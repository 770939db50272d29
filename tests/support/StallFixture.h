// The stall on a headless director, laid out as the game scene lays it: a layer
// at the screen centre whose update drives GameMan::Update, and a background
// listener that claims every touch and hands its moves to the game manager (so
// a finger dragged over the stall collects the balloons it passes).
//
//   GameMan* gm = startStall();
//   fillPot();
//   play(60);                       // a minute of frames at 10 per second
//   tapAt(balloon->GetPos());       // game-layer coordinates
//   awayFor(2 * 86400);             // the app closed for two days, then one frame
#pragma once

#include "GameFixture.h"

#include "engine/Types.h"

#include <vector>

class Balloon;

class StallFixture : public GameFixture {
protected:
    GameMan* startStall();
    GameMan* restartStall();
    // Every unlocked ingredient in the pot and a full pot.
    void fillPot();
    // Frames of `dt` seconds for `seconds` of play; the clock moves with them.
    void play(float seconds, float dt = 0.1f);
    // The app away for `seconds`: the clock jumps, then one ordinary frame.
    void awayFor(double seconds);

    // Touches in game-layer coordinates, dispatched as a finger's would be.
    void tapAt(const engine::Vec2& p);
    void swipe(const std::vector<engine::Vec2>& path);
    std::vector<Balloon*> floatingBalloons() const;
    int seatedGuests() const;

    engine::Vec2 toWorld(const engine::Vec2& p) const;
    int _touchId = 0;
};
