/*
 * Runs the frame and owns the change from one scene to the next. Each step handles input, switches
 * to a queued scene, updates timers and actions, switches again if they queued one, draws, and
 * then frees what is no longer used. Scene changes are queued in _next and carried out between
 * these stages, so a scene is not torn down in the middle of its own update. A fade is itself a
 * scene that runs in between: it takes over the outgoing scene and later hands over the incoming
 * one.
 */
#include "engine/Director.h"

#include "DirectorAccess.h"
#include "engine/ActionManager.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <unordered_set>

namespace engine {

namespace {
Director* g_director = nullptr;
bool g_alive = false;

// The pictures a scene shows that the renderer has not taken up yet (one
// drawn at opacity 0 is not): dropping their pixels would only decode them
// again. A hidden node may stay hidden for good; its pictures decode when shown.
void collectUndrawn(const Node* node, std::unordered_set<const Texture2D*>& out) {
    if (!node->isVisible()) return;
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        const Texture2D* t = sprite->getTexture();
        // A texture counts as taken up only if its native handle was made from the current
        // version; a changed picture still needs its pixels.
        if (t && !(t->getNativeHandle() && t->getNativeVersion() == t->getVersion())) out.insert(t);
    }
    for (const Node* child : node->getChildren())
        collectUndrawn(child, out);
}
} // namespace

// Stays false until the first director is built, so a node that dies before then does not create
// one.
bool detail::directorAlive() {
    return g_alive;
}

// Fades the outgoing scene to a colour over the first half, then the incoming
// scene from it over the second half. Touches are not delivered meanwhile.
class TransitionFade : public Scene {
public:
    using Scene::init;
    bool init(float duration, Scene* in, const Color3B& color) {
        Scene::init();
        _duration = std::max(duration, 0.0f);
        _in = in;
        // The fade's own reference, given back in the destructor; the director takes another when
        // the scene is queued at the end.
        _in->retain();
        _color = color;
        return true;
    }
    Scene* inScene() const { return _in; }

    void onEnter() override {
        Scene::onEnter();
        // The reference that the director held on its running scene passes to the fade here, so it
        // is not retained again. setOutgoing must have been called before.
        _out = _outCandidate;
        if (_out) _out->onExitTransitionDidStart();
        // The incoming scene runs from the start of the fade, though it is shown only in the
        // second half. setNextScene therefore does not enter it again.
        _in->onEnter();
        scheduleUpdate();
    }

    void update(float dt) override {
        _elapsed += dt;
        // Tested apart from the end, so one long frame, or a duration of 0, passes both points in
        // the same update, with the outgoing scene let go first.
        if (!_halfDone && _elapsed >= _duration / 2) {
            _halfDone = true;
            if (_out) {
                _out->onExit();
                _out->cleanup();
                _out->release();
                // Cleared so that neither onExit nor the destructor releases it a second time.
                _out = nullptr;
            }
        }
        if (_elapsed >= _duration && !_finished) {
            _finished = true;
            // Only queues the incoming scene; the switch follows later in the same step, once the
            // updates are done.
            Director::getInstance()->finishTransition(this);
        }
    }

    void visit(Renderer* r, const AffineTransform& parent) override {
        // With a duration of 1 s the cover is half opaque at 0.25 s over the outgoing scene, full
        // at 0.5 s, and half opaque again at 0.75 s over the incoming one. A duration of 0 skips
        // the divisions.
        float half = _duration / 2;
        float alpha;
        Scene* shown;
        if (!_halfDone && _out) {
            shown = _out;
            alpha = half > 0 ? std::min(_elapsed / half, 1.0f) : 1.0f;
        } else {
            shown = _in;
            alpha = half > 0 ? std::max(1.0f - (_elapsed - half) / half, 0.0f) : 0.0f;
        }
        shown->visit(r, parent);
        if (alpha > 0) {
            Vec2 o = Director::getInstance()->getVisibleOrigin();
            Size v = Director::getInstance()->getVisibleSize();
            _quad.resize(4);
            _quad[0] = o;
            _quad[1] = Vec2(o.x + v.width, o.y);
            _quad[2] = Vec2(o.x + v.width, o.y + v.height);
            _quad[3] = Vec2(o.x, o.y + v.height);
            r->drawPolygon(_quad, Color4F(_color.r / 255.f, _color.g / 255.f, _color.b / 255.f, alpha), 0,
                           Color4F(0, 0, 0, 0));
        }
    }

    // Replaced before it finished: neither scene it holds stays running.
    void onExit() override {
        Scene::onExit();
        if (_out) {
            if (_out->isRunning()) _out->onExit();
            _out->cleanup();
            _out->release();
            _out = nullptr;
        }
        // After a finished fade the incoming scene is the director's running scene and must not be
        // stopped here.
        if (_in && _in->isRunning() && !_handedOver) {
            _in->onExit();
            _in->cleanup();
        }
    }
    void handOver() { _handedOver = true; }

    ~TransitionFade() override {
        if (_out) _out->release();
        if (_in) _in->release();
    }

    void setOutgoing(Scene* out) { _outCandidate = out; }
    // Hands the reference to the caller, who must exit, clean up and release the scene.
    Scene* releaseOutgoingNow() {
        Scene* o = _out;
        _out = nullptr;
        return o;
    }

private:
    Scene* _in = nullptr;
    Scene* _out = nullptr;
    Scene* _outCandidate = nullptr;
    Color3B _color;
    // Kept between frames so the fade allocates nothing while it runs.
    std::vector<Vec2> _quad;
    float _duration = 0, _elapsed = 0;
    bool _halfDone = false, _finished = false, _handedOver = false;
};

Scene* createTransitionFade(float duration, Scene* scene, const Color3B& color) {
    if (!scene) return nullptr;
    return makeAutoreleased<TransitionFade>(duration, scene, color);
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director::Director()
    : _scheduler(new Scheduler), _actions(new ActionManager), _events(new EventDispatcher),
      _nullRenderer(new NullRenderer(640, 1136)) {
    _renderer = _nullRenderer.get();
    g_alive = true;
}

Director::~Director() = default;

// Brings the one director back to its starting state without replacing it. The running scene
// leaves in the usual order before the managers are emptied.
void Director::reset() {
    Director* d = getInstance();
    if (d->_running) {
        d->_running->onExitTransitionDidStart();
        d->_running->onExit();
        d->_running->cleanup();
        d->_running->release();
        d->_running = nullptr;
    }
    if (d->_next) {
        d->_next->release();
        d->_next = nullptr;
    }
    // Cleared while the managers still exist, as dying nodes take themselves off them.
    AutoreleasePool::getInstance()->clear();
    d->_events->removeAllEventListeners();
    d->_actions->removeAllActions();
    d->_scheduler->unscheduleAll();
    d->_scheduler->discardQueuedFunctions();
    if (d->_view) {
        d->_view->release();
        d->_view = nullptr;
    }
    d->_renderer = d->_nullRenderer.get();
    d->_animating = true;
    d->_ended = false;
    d->_drawEnabled = true;
    d->_frames = 0;
    d->_dt = 0;
    d->_animationInterval = 1.0 / 60;
    d->_clear = Color4B(0, 0, 0, 255);
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    // Retained before the old view is released.
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
    // Without a drawing renderer the null one takes the frame size of the view.
    if (_view && !_renderer->drawsPixels())
        static_cast<NullRenderer*>(_nullRenderer.get())
            ->resize(int(_view->getFrameSize().width), int(_view->getFrameSize().height));
}

Size Director::getWinSize() const {
    return _view ? _view->getDesignResolutionSize() : GLView::defaultFrameSize();
}
Size Director::getVisibleSize() const {
    return _view ? _view->getVisibleSize() : GLView::defaultFrameSize();
}
Vec2 Director::getVisibleOrigin() const {
    return _view ? _view->getVisibleOrigin() : Vec2::ZERO;
}

Vec2 Director::convertToGL(const Vec2& p) const {
    return _view ? _view->frameToDesign(p) : p;
}

// The renderer is not owned here; null goes back to the built-in null renderer.
void Director::setRenderer(Renderer* r) {
    _renderer = r ? r : _nullRenderer.get();
}

void Director::startAnimation() {
    _animating = true;
    // The first frame after a restart must not carry the time spent stopped.
    _dt = 0;
}

void Director::runWithScene(Scene* scene) {
    // Only the first scene starts at once; later ones are queued. The two methods cannot call each
    // other endlessly, as replaceScene ignores null and comes back here only when nothing runs.
    if (!scene || _running) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    _running = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_running) {
        runWithScene(scene);
        return;
    }
    // Retained first, so queuing the same scene twice does not free it. Of several scenes queued
    // before a switch, the last one wins.
    scene->retain();
    if (_next) _next->release();
    _next = scene;
}

void Director::finishTransition(TransitionFade* t) {
    // Lets setNextScene tell the end of this fade from an ordinary change of scene.
    _finishing = t;
    replaceScene(t->inScene());
}

void Director::setNextScene() {
    Scene* next = _next;
    _next = nullptr;
    Scene* old = _running;
    auto* trans = dynamic_cast<TransitionFade*>(next);
    // False if another scene was queued after the fade finished; the fade then leaves like any
    // other scene, and its onExit stops the incoming scene too.
    bool fromTransition = old && old == _finishing && next == _finishing->inScene();
    if (trans) {
        // The transition takes over the outgoing scene's exit; `old` stays referenced by
        // it until its first half is over. A fade replaced by another fade ends here.
        if (auto* oldTrans = dynamic_cast<TransitionFade*>(old)) {
            oldTrans->onExit();
            oldTrans->release();
            old = nullptr;
        }
        _finishing = nullptr;
        // Must come before onEnter, which reads it.
        trans->setOutgoing(old);
        _running = next;
        next->onEnter();
        return;
    }
    if (old) {
        if (!fromTransition) {
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
        } else {
            // Must come before the fade's onExit below, which would otherwise stop the scene about
            // to run.
            _finishing->handOver();
            if (Scene* o = _finishing->releaseOutgoingNow()) {
                o->onExit();
                o->cleanup();
                o->release();
            }
            old->onExit();
            old->cleanup();
        }
        old->release();
        // Asks step() to sweep the textures at the end of the frame.
        _sceneLeft = true;
    }
    _finishing = nullptr;
    _running = next;
    if (!fromTransition) next->onEnter();
    next->onEnterTransitionDidFinish();
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionFade*>(_running) != nullptr;
}

Scene* Director::getPresentedScene() const {
    // Looks ahead: a queued scene counts before the running one, and a fade stands for the scene
    // it leads to.
    Scene* s = _next ? _next : _running;
    if (auto* fade = dynamic_cast<TransitionFade*>(s)) return fade->inScene();
    return s;
}

void Director::mainLoop(float dt) {
    if (!_animating) return;
    step(dt);
}

void Director::runOnEngineThread(std::function<void()> fn) {
    if (!fn) return;
    if (isEngineThread())
        fn();
    else
        _scheduler->performInEngineThread(std::move(fn));
}

void Director::step(float dt) {
    _engineThread = std::this_thread::get_id();
    _dt = dt;
    _events->processQueuedInput();
    // Switching before the updates lets a scene queued by input get its first update in this
    // frame. The second check below shows a scene queued by the updates without a frame's delay.
    if (_next) setNextScene();
    _scheduler->update(dt);
    _actions->update(dt);
    if (_next) setNextScene();
    if (_drawEnabled) drawScene();
    AutoreleasePool::getInstance()->clear();
    if (_sceneLeft) {
        _sceneLeft = false;
        TextureCache* cache = TextureCache::getInstance();
        // Done after the pool is cleared, so nodes freed there no longer hold their textures. The
        // running scene's undrawn pictures are passed on so that they keep their pixels.
        cache->removeUnusedTextures();
        std::unordered_set<const Texture2D*> undrawn;
        if (_running) collectUndrawn(_running, undrawn);
        cache->releaseFilePixels(undrawn);
    }
    ++_frames;
}

void Director::drawScene() {
    _renderer->beginFrame(_clear);
    if (_running) _running->visit(_renderer, AffineTransform::IDENTITY);
    _renderer->endFrame();
}

} // namespace engine
