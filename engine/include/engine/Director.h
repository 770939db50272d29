// The director runs the frame loop: it dispatches queued input, runs the
// scheduler and the actions, swaps in a pending scene, draws the running scene
// and drains the autorelease pool. A backend (window or headless) calls
// mainLoop() once a frame; tests call step(dt).
//
//   auto* d = Director::getInstance();
//   d->setOpenGLView(GLView::create("Kivro"));
//   d->runWithScene(MyScene::create());
//   d->step(1.0f / 60);
#pragma once

#include "engine/Types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TransitionFade;

class Director {
public:
    static Director* getInstance();
    // Tears down scenes, listeners, timers and actions and forgets the view; for tests.
    static void reset();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }
    // The design size (the frame size until a design resolution is set).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }

    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _running; }
    // The scene the player is being shown or led to: a pending scene, the
    // incoming one of a running fade, else the running scene.
    Scene* getPresentedScene() const;

    // Frame loop stop and start (going to the background and back).
    void stopAnimation() { _animating = false; }
    void startAnimation();
    bool isAnimating() const { return _animating; }
    // Ends the program after the current frame.
    void end() { _ended = true; }
    bool isEnded() const { return _ended; }

    // One frame with a measured delta; skipped while animation is stopped.
    void mainLoop(float dt);
    // One frame regardless of the animation state (tests, tools).
    void step(float dt);
    // The delta of the frame in progress (the first frame after a start is 0 or small).
    float getDeltaTime() const { return _dt; }
    unsigned getTotalFrames() const { return _frames; }

    // The thread that runs the frames (until the first frame, the one that made the director).
    bool isEngineThread() const { return std::this_thread::get_id() == _engineThread.load(); }
    // On the engine's thread `fn` runs at once; from any other thread it is
    // queued and runs at the start of the next frame.
    void runOnEngineThread(std::function<void()> fn);

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actions.get(); }
    EventDispatcher* getEventDispatcher() const { return _events.get(); }
    // The renderer frames are drawn with; a NullRenderer until a backend sets one.
    Renderer* getRenderer() const { return _renderer; }
    void setRenderer(Renderer* renderer);
    void setClearColor(const Color4B& c) { _clear = c; }
    // Off: frames run without drawing (a headless session that wants no pixels).
    void setDrawEnabled(bool on) { _drawEnabled = on; }
    bool isDrawEnabled() const { return _drawEnabled; }
    // Draws the running scene as it stands, without running a frame.
    void drawFrame() { drawScene(); }

    // True while a fade transition runs; touches are not delivered then.
    bool isInTransition() const;
    // Called by the fade transition when it is over.
    void finishTransition(TransitionFade* transition);

    // Converts a point of the frame (pixels, top-left origin) to design units.
    Vec2 convertToGL(const Vec2& framePoint) const;

private:
    Director();
    ~Director();
    void drawScene();
    void setNextScene();

    GLView* _view = nullptr;
    Scene* _running = nullptr;
    Scene* _next = nullptr;
    TransitionFade* _finishing = nullptr;
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actions;
    std::unique_ptr<EventDispatcher> _events;
    std::unique_ptr<Renderer> _nullRenderer;
    Renderer* _renderer = nullptr;
    Color4B _clear{0, 0, 0, 255};
    double _animationInterval = 1.0 / 60;
    bool _animating = true;
    bool _ended = false;
    bool _drawEnabled = true;
    // A scene has gone this frame: its pictures leave the texture cache once the pool drains.
    bool _sceneLeft = false;
    float _dt = 0;
    unsigned _frames = 0;
    std::atomic<std::thread::id> _engineThread{std::this_thread::get_id()};
};

// Fades the running scene out to a colour and the new scene in, over `duration` seconds.
Scene* createTransitionFade(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);

} // namespace engine
