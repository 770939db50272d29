#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "sdl/KeyMap.h"
#include "sdl/PlatformDetail.h"
#include "sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace engine::detail {

namespace {

#ifdef ODEN_HAVE_WINDOW
// Null until both the window and its renderer exist; the message box, the title and windowIsOpen
// go by it.
SDL_Window* g_window = nullptr;
#endif
std::string g_title = "Oden Stall";

const char* const kNoDisplay = "no display: run with --headless --frames N --screenshot out.png";

// Mouse and fingers share the dispatcher's touch ids: 0 is the mouse.
class TouchIds {
public:
    // Gives a finger the lowest id from 1 up that no held finger has, and the same id again until
    // release. With 1 and 2 held and 1 released, the next new finger gets 1.
    int forFinger(SDL_FingerID f) {
        auto it = _ids.find(f);
        if (it != _ids.end()) return it->second;
        int id = 1;
        while (std::any_of(_ids.begin(), _ids.end(), [&](const auto& kv) { return kv.second == id; }))
            ++id;
        _ids[f] = id;
        return id;
    }
    void release(SDL_FingerID f) { _ids.erase(f); }

private:
    std::map<SDL_FingerID, int> _ids;
};

} // namespace

#ifndef ODEN_HAVE_WINDOW
int runWindowed(Application&, const RunOptions&) {
    std::fprintf(stderr, "built without a window: run with --headless --frames N --screenshot out.png\n");
    return 1;
}
#else

int runWindowed(Application& app, const RunOptions& o) {
    // SDL would otherwise turn SIGINT and SIGTERM into SDL_QUIT; here the loop calls
    // serviceSignals instead.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With both conversions off, one touch is not queued a second time as a mouse press, nor a
    // click as a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The window draws with SDL's software renderer straight into the window's
    // framebuffer: the pixels of the headless frames, a few ms a stall frame, and
    // no GL loaded (SDL would open GL on X11 only to ask whether a framebuffer
    // texture is accelerated, about 90 MB more). SDL_RENDER_DRIVER in the
    // environment (opengl, opengles2) still chooses another renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Frames on a fixed step wait for nobody, the display included.
    if (o.fixedFrame > 0) SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    bool asked = driver && *driver;
    auto set = [](const char* name) { return SDL_getenv(name) && *SDL_getenv(name); };
    // Probing for Wayland with nothing there prints its own complaints; skip it.
    bool ok = asked || set("DISPLAY") || set("WAYLAND_DISPLAY");
    // The && chain keeps SDL from being initialised when nothing points to a display, and the
    // display count is asked for only after that succeeded.
    ok = ok && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 && SDL_GetNumVideoDisplays() > 0;
    if (ok) {
        // SDL falls back to drivers that show nothing; use those only when asked for by name.
        std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // The dummy driver is turned down either way; offscreen passes when SDL_VIDEODRIVER is
        // set.
        ok = current != "dummy" && (current != "offscreen" || asked);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", kNoDisplay);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }

    int w = o.width, h = o.height;
    // One side at zero or below is enough to drop both and take the default size.
    if (w <= 0 || h <= 0) {
        // The phone's 640x1136, shrunk to fit the screen when it is smaller.
        Size def = GLView::defaultFrameSize();
        w = int(def.width), h = int(def.height);
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
            // The 1 in the list keeps the window from growing past its default. On a usable area
            // of 1366x768, 768 * 0.92 / 1136 gives 0.622, the smallest of the three, and the
            // window becomes 398x706.
            float k = std::min({1.f, usable.h * 0.92f / h, usable.w * 0.92f / w});
            w = int(w * k), h = int(h * k);
        }
    }
    int wx = o.windowX == RunOptions::kCentred ? int(SDL_WINDOWPOS_CENTERED) : o.windowX;
    int wy = o.windowY == RunOptions::kCentred ? int(SDL_WINDOWPOS_CENTERED) : o.windowY;
    if (o.windowX != RunOptions::kCentred && o.windowY != RunOptions::kCentred) {
        // A place remembered from another screen layout must still show the window.
        SDL_Rect all{0, 0, 0, 0};
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(i, &b) == 0) SDL_UnionRect(&all, &b, &all);
        }
        SDL_Rect win{wx, wy, w, h}, seen;
        // Less than 64 pixels in view on either axis gives up the remembered place on both: with
        // displays 1920 wide, a window at x 1900 shows 20 and is centred.
        if (!SDL_IntersectRect(&all, &win, &seen) || seen.w < 64 || seen.h < 64)
            wx = wy = int(SDL_WINDOWPOS_CENTERED);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(g_title.c_str(), wx, wy, w, h, flags);
    if (!window) {
        std::fprintf(stderr, "%s (%s)\n", kNoDisplay, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    auto renderer = SdlRenderer::createForWindow(window);
    if (!renderer) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    g_window = window;
    logTagged("Platform", "window %dx%d on %s, renderer %s%s", w, h, SDL_GetCurrentVideoDriver(),
              renderer->driverName(), renderer->isSoftware() ? " (software)" : "");

    Director* d = Director::getInstance();
    // The view and the renderer are set before applicationDidFinishLaunching, so the application
    // starts with both in place.
    ensureView(float(w), float(h));
    d->setRenderer(renderer.get());
    if (!app.applicationDidFinishLaunching()) {
        logTagged("Platform", "the application did not start");
        tearDownEngine();
        renderer.reset();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    // The window may have come up in another size than the one asked for, full screen above all,
    // so the view is fitted to the real one.
    SDL_GetWindowSize(window, &w, &h);
    GLView* view = ensureView(float(w), float(h));

    EventDispatcher* events = d->getEventDispatcher();
    TouchIds fingers;
    // mouseDown ties moves and releases to a press that was queued: hovering, or letting go of a
    // press the loop did not see, sends no touch.
    bool mouseDown = false, minimised = false;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();

    // The last windowed place and size, kept while full screen for the close report.
    int keptX = 0, keptY = 0, keptW = w, keptH = h;
    SDL_GetWindowPosition(window, &keptX, &keptY);
    auto isFullscreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    // Leaves the kept values alone while full screen, minimised or maximised, so they go on
    // describing the ordinary window to come back to.
    auto keepGeometry = [&] {
        if (isFullscreen() || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
            return;
        SDL_GetWindowPosition(window, &keptX, &keptY);
        SDL_GetWindowSize(window, &keptW, &keptH);
    };
    auto toDesign = [&](float x, float y) { return d->getOpenGLView()->frameToDesign(Vec2(x, y)); };
    // Compares with the state it remembers, so the application hears of each change once: RESTORED
    // followed by MAXIMIZED makes one call to applicationWillEnterForeground, and a window
    // maximised from the start makes none.
    auto background = [&](bool enter) {
        if (enter == minimised) return;
        minimised = enter;
        if (enter)
            app.applicationDidEnterBackground();
        else
            app.applicationWillEnterForeground();
    };

    while (!d->isEnded()) {
        SDL_Event e;
        // Stopped (in the background): wait for the OS instead of spinning.
        bool idle = !d->isAnimating();
        // At most the first call blocks, for up to 100 ms; idle is cleared in the body, so the
        // rest of the queue is drained by polling. When the wait brings nothing, the loop still
        // goes on to serviceSignals.
        while (idle ? SDL_WaitEventTimeout(&e, 100) : SDL_PollEvent(&e)) {
            idle = false;
            switch (e.type) {
            case SDL_QUIT:
                // The loop is left through isEnded further down, so the close report and the
                // teardown still run.
                requestQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown = true;
                    events->queueTouch(TouchPhase::BEGAN, 0, toDesign(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                    events->queueTouch(TouchPhase::MOVED, 0, toDesign(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    events->queueTouch(TouchPhase::ENDED, 0, toDesign(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the window.
                Vec2 p = toDesign(e.tfinger.x * view->getFrameSize().width,
                                  e.tfinger.y * view->getFrameSize().height);
                int id = fingers.forFinger(e.tfinger.fingerId);
                TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::BEGAN
                                : e.type == SDL_FINGERUP ? TouchPhase::ENDED
                                                         : TouchPhase::MOVED;
                // The id was looked up before this, so the ENDED touch carries it, and the next
                // finger down may take it over.
                if (e.type == SDL_FINGERUP) fingers.release(e.tfinger.fingerId);
                events->queueTouch(ph, id, p);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // F11 stays with the window: neither its press nor its release reaches the
                // dispatcher.
                if (e.key.keysym.sym == SDLK_F11) {
                    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                        // Taken before the switch, while the window still has its ordinary place
                        // and size.
                        keepGeometry();
                        SDL_SetWindowFullscreen(window, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    break;
                }
                // Auto-repeat is dropped, so a held key is queued as one press and one release.
                if (!e.key.repeat) events->queueKey(mapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                // Not HIDDEN/SHOWN: some X servers send those while the window is mapped.
                case SDL_WINDOWEVENT_MINIMIZED:
                    background(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    background(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    view = ensureView(float(e.window.data1), float(e.window.data2));
                    keepGeometry();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    keepGeometry();
                    break;
                default:
                    break;
                }
                break;
            default:
                break;
            }
        }
        // Signals and the frame hook may both end the director, hence a check after each, so no
        // further frame is run.
        serviceSignals();
        if (d->isEnded()) break;
        if (o.frameHook && d->isAnimating()) {
            o.frameHook();
            if (d->isEnded()) break;
        }

        Uint64 now = SDL_GetPerformanceCounter();
        double dt = double(now - last) / double(freq);
        double interval = d->getAnimationInterval();
        if (o.fixedFrame > 0) {
            // A paced run keeps fixed steps at about 60 a second of real time: 10 ms after the
            // last frame it sleeps 6 ms, the fraction being cut off. Unpaced frames follow each
            // other at once. The step passed on is fixedFrame in both cases.
            if (o.paced && dt < 1.0 / 60) SDL_Delay(Uint32((1.0 / 60 - dt) * 1000));
            last = SDL_GetPerformanceCounter();
            if (d->isAnimating()) d->mainLoop(o.fixedFrame);
            view = d->getOpenGLView();
            continue;
        }
        if (dt < interval) {
            // vsync may already pace us; sleep off what is left.
            SDL_Delay(Uint32((interval - dt) * 1000));
            // Measured again because SDL_Delay can sleep longer than asked, and the frame should
            // get the time that really passed.
            now = SDL_GetPerformanceCounter();
            dt = double(now - last) / double(freq);
        }
        // Set before dt is capped, so time beyond the cap is dropped rather than caught up later.
        // With an interval of 1/60 the cap is 4/60 + 0.1, about 0.17 seconds.
        last = now;
        // A stall (a debugger, a suspended process) must not jump every action to
        // its end; the game measures real time with the wall clock on its own.
        dt = std::min(dt, 4 * interval + 0.1);
        if (d->isAnimating()) d->mainLoop(float(dt));
        view = d->getOpenGLView();
    }

    // A window moved or resized since the last event is picked up here; in full screen the earlier
    // values stand.
    keepGeometry();
    if (o.onWindowClosing) o.onWindowClosing(keptX, keptY, keptW, keptH, isFullscreen());
    tearDownEngine();
    // Reset by hand: left to its destructor, the renderer would outlive the window destroyed
    // below.
    renderer.reset();
    g_window = nullptr;
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}
#endif

// False means that no window was there to ask, and answer is left as it was; true means answer is
// set, even when the box could not be shown.
bool windowAskYesNo(const std::string& title, const std::string& message, bool& answer) {
#ifdef ODEN_HAVE_WINDOW
    if (!g_window) return false;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = g_window;
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    // Only button 1 counts as yes, so a box closed without choosing a button reads as no.
    int hit = -1;
    if (SDL_ShowMessageBox(&box, &hit) != 0) {
        logTagged("Platform", "message box failed (%s): taken as yes", SDL_GetError());
        answer = true;
        return true;
    }
    answer = hit == 1;
    return true;
#else
    (void)title;
    (void)message;
    (void)answer;
    return false;
#endif
}

bool windowIsOpen() {
#ifdef ODEN_HAVE_WINDOW
    return g_window != nullptr;
#else
    return false;
#endif
}

} // namespace engine::detail

namespace engine {

// The text is remembered as well as shown, since runWindowed creates its window with it.
void setWindowTitle(const std::string& title) {
    detail::g_title = title;
#ifdef ODEN_HAVE_WINDOW
    if (detail::g_window) SDL_SetWindowTitle(detail::g_window, title.c_str());
#endif
}

} // namespace engine
