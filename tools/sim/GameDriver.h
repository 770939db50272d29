// What the simulator needs from a running game: boot it headless with a seed
// and a virtual clock, run frames, and touch it the way a finger, the back key
// and the phone's lifecycle do. Every input arrives through the engine's
// dispatcher or the application's callbacks, as a player's would; nothing
// writes the save record.
//
//   std::unique_ptr<GameDriver> game = makeGameDriver();
//   game->boot({dataDir, seed, clock});
//   game->tap({-216, -366});          // the stocking button
//   game->frames(60);
//   game->away(4 * 3600);             // background, four hours, foreground
//   game->restart(4 * 3600, error);   // ended in the background, started again
//
// Coordinates are design units with the origin at the centre of the 640 x 1136
// frame and y up: the game scene's and the menus' own coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

struct Point {
    float x = 0, y = 0;
};

struct BootOptions {
    std::string dataDir; // the store lives here
    uint32_t seed = 1;
    int64_t clock = 0; // epoch seconds the virtual clock starts at
};

class GameDriver {
public:
    virtual ~GameDriver() = default;

    // Starts the app and brings it to the stall (through the splash and the
    // title where the app has them). False, with `error` set, when it cannot.
    virtual bool boot(const BootOptions& options, std::string& error) = 0;
    // Runs n frames of 1/60 s; the clock moves with them. Nothing is drawn.
    virtual void frames(int n) = 0;
    // Touch begins at p; one frame; ends there; one frame.
    virtual void tap(Point p) = 0;
    // Touch begins at a; one frame; n = max(1, round(seconds * 60)) moves of a
    // further 1/n of the way with a frame each; ends at b; one frame.
    virtual void drag(Point a, Point b, double seconds) = 0;
    // The device's back key; one frame.
    virtual void back() = 0;
    // The background callback, the clock forward by `seconds`, the foreground
    // callback, one frame (which applies the whole absence).
    virtual void away(double seconds) = 0;
    // The app ended in the background as a phone ends it: saved, then the
    // engine, the game, the platform side and the store discarded; the clock
    // on by `seconds`; started again from the save through the start entry and
    // brought to the stall as boot() does. The game's seed for the new start
    // is `seed`. False, with `error` set, when it does not come back.
    virtual bool restart(double seconds, uint32_t seed, std::string& error) = 0;
    // The platform side sends a code through the exported entry; one frame.
    virtual void code(int n) = 0;
    // Saves and quits as closing the window does.
    virtual void quit() = 0;

    // Frames run since the first boot, restarts included.
    virtual int64_t frameCount() const = 0;
    // Which driver this is, for the summary.
    virtual const char* name() const = 0;
};

std::unique_ptr<GameDriver> makeGameDriver();

} // namespace sim
