// Drives the real game from its start entry, as a phone would: boot with a
// seed and a clock, run frames, inject touches, the back key, time away and
// platform codes, take pictures of the screen and read the game's state.
// The desktop runner's scripted mode and the balancing simulator sit on it.
//
//   oden::SessionDriver::Config c;
//   c.seed = 7; c.hasSeed = true;          // GameMan's random source
//   c.clock = 1767225600; c.hasClock = true;
//   oden::SessionDriver d(c);
//   d.boot();                              // start entry, delegate, splash
//   d.frames(90);                          // headless: 1/60 s of virtual time each
//   d.tap(0, 0);                           // design units: centre origin, y up
//   oden::SessionState s = d.state();      // what a dump writes
//
// Headless the driver runs the frames itself on a virtual clock. In a window
// the engine's window loop runs them and the driver only feeds input between
// them (see frameHook in the runner): in real time, or with virtualClock on
// the headless clock, frame for frame.
#pragma once

#include "DesktopNotifications.h"
#include "DesktopPlatform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Renderer;
}

namespace oden {

struct SessionState {
    std::string scene; // "splash", "title", "game" (or "" before the first scene)
    int money = 0, foodCount = 0, firstPlay = 0;
    double potTime = 0;
    int seated = 0, balloons = 0;
    int uiState = 0, currentMenu = 0, menuDepth = 0, windowRequests = 0;
    bool windowShown = false, endingShown = false, ownerNew = false;
    int guestsMet = 0, textsCollected = 0, endingsOpen = 0;
    std::vector<std::string> platformMessages;
};

// One JSON object, keys in the order of SessionState.
std::string toJson(const SessionState& state);

class SessionDriver {
public:
    struct Config {
        bool headless = true;
        int width = 640, height = 1136; // headless frame in pixels
        bool hasSeed = false;
        uint32_t seed = 0;
        bool hasClock = false;
        int64_t clock = 0;   // epoch seconds the platform clock starts at
        std::string dataDir; // writable directory; "" keeps the engine's default
        // Decoded pictures outlive the session (a headless run that draws
        // nothing and starts the app again and again).
        bool keepPictures = false;
        // A window on the headless clock: frame() moves it by FRAME while the
        // window loop steps the game by FRAME (a script in a window).
        bool virtualClock = false;
    };

    static constexpr float FRAME = 1.0f / 60;

    explicit SessionDriver(const Config& config);
    ~SessionDriver();
    SessionDriver(const SessionDriver&) = delete;
    SessionDriver& operator=(const SessionDriver&) = delete;

    // Headless: sets up the view, the store and the clock, then calls the start
    // entry and the delegate's start. In a window the engine has done the view;
    // boot() is then called from the delegate's start (see the runner).
    bool boot();
    // Only what boot() does before the delegate starts: seed, clock, the
    // store, platform side, start entry. The window runner lets the engine
    // start the delegate. False (and error() says why) when the save is held
    // by another copy of the game.
    bool prepare();
    const std::string& error() const { return _error; }

    // Headless: one frame of 1/60 s, the clock moving with it. In a window the
    // coming frame: the virtual clock moves on 1/60 s, the wall clock by itself.
    void frame();
    void frames(int n);

    // Input for the next frame, in design units (centre origin, y up).
    void touchBegan(float x, float y);
    void touchMoved(float x, float y);
    void touchEnded(float x, float y);
    void backKey();
    // The background callback, the clock `seconds` on, the foreground callback.
    void away(double seconds);
    // A code from the platform side through the exported KexCallC entry.
    void code(int n);

    // Convenience: the frames of a scripted tap, drag, back, away and code.
    void tap(float x, float y);
    void drag(float x1, float y1, float x2, float y2, float seconds);

    // Draws the current frame offscreen and writes it as PNG.
    bool shot(const std::string& path, std::string* error = nullptr);
    SessionState state() const;

    // Saves and ends the director, as closing the window does.
    void quit();
    bool ended() const;

    DesktopPlatform& platform() { return *_platform; }
    DesktopNotifications& notifications() { return *_notifications; }
    const Config& config() const { return _config; }
    uint64_t frameCount() const { return _frames; }

private:
    void injectTouch(int phase, float x, float y);
    void tearDown();

    Config _config;
    std::string _error;
    std::unique_ptr<DesktopPlatform> _platform;
    std::unique_ptr<DesktopNotifications> _notifications;
    // Draws the shots when the director's renderer cannot (headless) or shows
    // another size; kept, so its textures stay uploaded from one shot to the next.
    std::unique_ptr<engine::Renderer> _shotRenderer;
    bool _booted = false;
    int _touchId = 0;
    uint64_t _frames = 0;
};

// Saves the game if it is running and ends the director: the quit path of the
// window's close button, SIGINT, SIGTERM and the end of a script.
void saveAndQuit();

} // namespace oden
