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
//
// A finger held over frames, for menus (each call dispatches one event; frames
// run only where the test steps them):
//   touchDown(p); step(); touchMove(q); step(); touchUp();   // or touchCancel()
//   drag(from, to, 6);              // down, six moves a frame apart, up
//   ads().hides                     // the stall's ad switch, counted
#pragma once

#include "GameFixture.h"
#include "Guest.h"

#include "GameShowAdDelegate.h"

#include "engine/Types.h"

#include <string>
#include <vector>

class Balloon;

// Counts what the game asks of the scene's ads.
class AdRecorder : public GameShowAdDelegate {
public:
    void ShowAd() override { ++shows; }
    void HideAd() override { ++hides; }
    int shows = 0;
    int hides = 0;
};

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
    // One finger at a time; touchMove/touchUp/touchCancel act on the finger down.
    void touchDown(const engine::Vec2& p);
    void touchMove(const engine::Vec2& p);
    void touchUp();
    void touchCancel();
    // Down at `from`, `moves` even steps to `to` with a frame of `dt` before each, up.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int moves, float dt = 1.0f / 60);
    bool fingerDown() const { return _fingerId != 0; }
    AdRecorder& ads() { return _ads; }
    // Closes the announcement on screen as a player would, with a tap on its close
    // button. False when none is shown.
    bool closeNotice();
    // With a software renderer set on the director: draws a frame and writes it
    // as "<build dir>/shots/<name>.png" (the directory is made as needed).
    bool saveShot(const std::string& name);
    std::vector<Balloon*> floatingBalloons() const;
    int seatedGuests() const;

    engine::Vec2 toWorld(const engine::Vec2& p) const;
    int _touchId = 0;
    int _fingerId = 0;
    engine::Vec2 _fingerAt;
    AdRecorder _ads;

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
