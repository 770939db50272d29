// The browser's run loop, in place of the window's: SDL's canvas and events,
// one frame per animation frame of the page, never blocking. The yes/no
// question is the page's confirm.
#include "WebRun.h"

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
#include <emscripten.h>

#include <algorithm>
#include <map>
#include <memory>

namespace engine::detail {

namespace {

// Set only by runWindowed and cleared in finish(); the yes/no question and windowIsOpen() depend
// on it.
SDL_Window* g_window = nullptr;

// State kept from one animation frame to the next. It lives on the heap because frame() and
// setBackground() use it after runWindowed has handed control to the page.
struct Loop {
    Application* app = nullptr;
    RunOptions options;
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::map<SDL_FingerID, int> fingers; // finger -> touch id (0 is the mouse)
    bool mouseDown = false, background = false;
    double last = 0;
    long frames = 0;
};
Loop* g_loop = nullptr;

// Gives a finger the lowest free id from 1 up and keeps it until the finger lifts. With 1 and 2
// down, lifting the first frees 1 for the next finger while the other remains 2.
int fingerId(Loop& l, SDL_FingerID f) {
    auto it = l.fingers.find(f);
    if (it != l.fingers.end()) return it->second;
    int id = 1;
    while (std::any_of(l.fingers.begin(), l.fingers.end(), [&](const auto& kv) { return kv.second == id; }))
        ++id;
    return l.fingers[f] = id;
}

// The order matters: no more frames first, then the engine, which was given a raw pointer to the
// renderer, then the renderer, and last the window it draws to.
void finish(Loop& l) {
    emscripten_cancel_main_loop();
    tearDownEngine();
    l.renderer.reset();
    SDL_DestroyWindow(l.window);
    g_window = nullptr;
    EM_ASM({
        if (Module.odenEnded) Module.odenEnded();
    });
}

// One turn of the game: queue the pending input, run the hook, then step the director. Ending is
// checked after each stage that may cause it, because once finish() has run the renderer is gone
// and nothing below may execute.
void frame(void* arg) {
    Loop& l = *static_cast<Loop*>(arg);
    // After the splash's first frame, nothing moves until the rest of the
    // files are in: the splash hands over to pictures it did not bring.
    if (l.frames > 0 && EM_ASM_INT({ return Module.odenHold ? 1 : 0; })) return;
    ++l.frames;
    Director* d = Director::getInstance();
    GLView* view = d->getOpenGLView();
    EventDispatcher* events = d->getEventDispatcher();
    auto toDesign = [&](float x, float y) { return view->frameToDesign(Vec2(x, y)); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL derives from touches are skipped, or one finger would arrive
            // both as touch 0 and under its own id.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                l.mouseDown = true;
                events->queueTouch(TouchPhase::BEGAN, 0, toDesign(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (l.mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                events->queueTouch(TouchPhase::MOVED, 0, toDesign(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // Needs a press seen earlier, so touch 0 never ends without having begun.
            if (e.button.button == SDL_BUTTON_LEFT && l.mouseDown) {
                l.mouseDown = false;
                events->queueTouch(TouchPhase::ENDED, 0, toDesign(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the canvas.
            Vec2 p =
                toDesign(e.tfinger.x * view->getFrameSize().width, e.tfinger.y * view->getFrameSize().height);
            int id = fingerId(l, e.tfinger.fingerId);
            TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::BEGAN
                            : e.type == SDL_FINGERUP ? TouchPhase::ENDED
                                                     : TouchPhase::MOVED;
            // The id was looked up above, so this touch still ends under the number it began with.
            if (e.type == SDL_FINGERUP) l.fingers.erase(e.tfinger.fingerId);
            events->queueTouch(ph, id, p);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped: a held key gives one press and one release.
            if (!e.key.repeat) events->queueKey(mapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        default:
            break;
        }
    }
    if (d->isEnded()) return finish(l);
    if (l.options.frameHook && d->isAnimating()) {
        l.options.frameHook();
        if (d->isEnded()) return finish(l);
    }
    // The step is capped at four intervals plus a tenth of a second. At an interval of 1/60 s that
    // is about 0.167 s, so a ten-second pause still moves the game by only that much.
    double now = emscripten_get_now() / 1000.0;
    double interval = d->getAnimationInterval();
    // A tab in the background gets no frames; the game measures the time away
    // with the wall clock on its own.
    double dt = std::min(now - l.last, 4 * interval + 0.1);
    // Updated even while the director is not animating, so the paused time does not pile up into
    // the next step.
    l.last = now;
    if (d->isAnimating()) d->mainLoop(float(dt));
    if (d->isEnded()) finish(l);
}

// SDL's software renderer on the page's canvas.
std::unique_ptr<SdlRenderer> openCanvas(int w, int h, SDL_Window** window) {
    // Both hints stop SDL from turning touches into mouse events and the reverse, which would
    // double the input.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logTagged("Platform", "no canvas: %s", SDL_GetError());
        return nullptr;
    }
    *window = SDL_CreateWindow("Oden Stall", 0, 0, w, h, 0);
    std::unique_ptr<SdlRenderer> renderer;
    if (*window) renderer = SdlRenderer::createForWindow(*window);
    if (!renderer) logTagged("Platform", "no renderer on the canvas: %s", SDL_GetError());
    return renderer;
}

} // namespace

// Sets up canvas, view and renderer before the application launches, so its start code finds them
// in place. A width or height of zero or less takes the default frame size. The application is
// kept by pointer and must outlive the loop.
int runWindowed(Application& app, const RunOptions& o) {
    Size def = GLView::defaultFrameSize();
    int w = o.width > 0 ? o.width : int(def.width), h = o.height > 0 ? o.height : int(def.height);
    auto* l = new Loop;
    l->app = &app;
    l->options = o;
    l->renderer = openCanvas(w, h, &l->window);
    if (!l->renderer) return 1;
    g_window = l->window;
    g_loop = l;
    logTagged("Platform", "canvas %dx%d, renderer %s", w, h, l->renderer->driverName());
    Director* d = Director::getInstance();
    ensureView(float(w), float(h));
    d->setRenderer(l->renderer.get());
    if (!app.applicationDidFinishLaunching()) {
        logTagged("Platform", "the application did not start");
        return 1;
    }
    // Read after launching, so the time spent starting up is not part of the first step.
    l->last = emscripten_get_now() / 1000.0;
    // Animation frames; main's locals (the session driver) stay alive.
    emscripten_set_main_loop_arg(frame, l, 0, 1);
    return 0;
}

// False means the question was not asked and `answer` is untouched; the user's choice is in
// `answer` only. The page's confirm blocks until it is answered.
bool windowAskYesNo(const std::string& title, const std::string& message, bool& answer) {
    if (!g_window) return false;
    answer = EM_ASM_INT({ return confirm(UTF8ToString($0) + "\n\n" + UTF8ToString($1)) ? 1 : 0; },
                        title.c_str(), message.c_str()) != 0;
    return true;
}

bool windowIsOpen() {
    return g_window != nullptr;
}

} // namespace engine::detail

namespace oden::web {

// Leaves g_window and g_loop unset, so with a canvas opened this way windowIsOpen() is false and
// setBackground() does nothing.
std::unique_ptr<engine::Renderer> openCanvas(int width, int height) {
    SDL_Window* window = nullptr;
    return engine::detail::openCanvas(width, height, &window);
}

void setBackground(bool background) {
    engine::detail::Loop* l = engine::detail::g_loop;
    // Repeated calls with the same state are ignored, so the application sees its enter and leave
    // callbacks strictly in turn.
    if (!l || l->background == background || engine::Director::getInstance()->isEnded()) return;
    l->background = background;
    if (background)
        l->app->applicationDidEnterBackground();
    else
        l->app->applicationWillEnterForeground();
    // Restarts the frame clock, so the time away is not counted in the next step.
    l->last = emscripten_get_now() / 1000.0;
}

// Queues press and release together, so the key is never left held down.
void backKey() {
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    events->queueKey(engine::KeyCode::KEY_BACK, true);
    events->queueKey(engine::KeyCode::KEY_BACK, false);
}

} // namespace oden::web
