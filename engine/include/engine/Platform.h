// The desktop platform: runs an application delegate in an SDL window or
// headless, and turns the OS's input and lifecycle into the engine's.
//
//   int main(int argc, char** argv) {
//       MyApp app;
//       return engine::runApplication(app, engine::parseRunOptions(argc, argv));
//   }
//
// Windowed: frames in real time at the director's animation interval (or, with
// fixedFrame, a fixed step each, as fast as they are drawn); mouse and
// fingers become touches, Esc and Backspace the back key, minimise and restore
// the background and foreground callbacks, F11 full screen (letterboxed);
// closing the window, SIGINT and SIGTERM call the quit handler. Headless: N frames of 1/60 s with no display,
// optionally rendered by the software renderer and the last one saved as PNG.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Application;
class Renderer;

struct RunOptions {
    bool headless = false;
    int frames = 0;            // headless: frames to run (0: 1)
    std::string screenshot;    // headless: PNG of the last frame
    int width = 0, height = 0; // frame size in pixels (0: 640x1136, a window fitted to the screen)
    std::string dataDir;       // writable directory (the store lives there)
    bool help = false;
    std::string error; // set when the command line was not understood

    // Window only. Where the window opens (INT_MIN: centred) and at what size
    // (0: as width/height above); whether it opens full screen.
    int windowX = kCentred, windowY = kCentred;
    bool fullscreen = false;
    // Called before each frame the window loop runs (input, scripted steps).
    std::function<void()> frameHook;
    // Window only. Above 0: every frame moves the game on by exactly this many
    // seconds however long it took, and is shown as soon as it is drawn (no
    // wait for the display), so a script plays as it does headless. `paced`
    // keeps those frames to 60 a second for someone watching.
    float fixedFrame = 0;
    bool paced = false;
    // Called once as the window closes, with its last windowed place and size.
    std::function<void(int x, int y, int width, int height, bool fullscreen)> onWindowClosing;

    static constexpr int kCentred = -2147483647 - 1;
};

// Flags: --headless, --frames N, --screenshot FILE.png, --size WxH, --data-dir DIR, --help.
RunOptions parseRunOptions(int argc, char** argv);
std::string runOptionsUsage(const char* program);

// Returns the process's exit status: 3, before the application starts, when
// another process has the data directory's store open.
int runApplication(Application& app, const RunOptions& options);

// What quitting does (window closed, SIGINT, SIGTERM); the game sets its own so
// it saves first. Default: Director::end().
void setQuitHandler(std::function<void()> handler);
// Runs the quit handler (or the default).
void requestQuit();

// A yes/no question from the platform: a native message box over the window,
// or yes at once when there is no window (headless).
bool askYesNo(const std::string& title, const std::string& message);
// True while a window run is in progress.
bool hasWindow();
// The window's title, now or when it opens ("Oden Stall" until set).
void setWindowTitle(const std::string& title);

// SDL's software renderer on an offscreen surface of width x height pixels, no
// display needed (screenshots, tests, benchmarks). Null when SDL cannot make one.
std::unique_ptr<Renderer> createSoftwareRenderer(int width, int height);

} // namespace engine
