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
#include "Guest.h"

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

    // A visit as the save record holds it, brought back by the next (re)start of the stall.
    struct Visit {
        int seat = 0;
        int guest = 0;
        int status = Guest::GUEST_SEATED;
        int talksLeft = 5;
        int talkCount = 0;
        float phaseTime = 100;
        float talkTimer = 0;
        int bill = 0;
        // The guest's regular points; -1: the guest has never come.
        int points = 0;
    };
    void recordVisit(const Visit& v);
    // recordVisit, then the stall restarted around it with no further arrivals; the visit's guest.
    Guest* restoreVisit(const Visit& v);
    // A player who looks every half second: takes each bill and taps every balloon. The bills taken.
    int playTapping(float seconds);
};
