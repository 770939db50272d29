// The frame path of a busy tree on the headless director (NullRenderer): N nodes
// under one layer, each with an update, a timer and a touch listener. Measures a
// frame's step, taking the whole tree off the scene and putting it back, and
// building then freeing it.
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

class Ticker : public Node {
public:
    static Ticker* create() { return makeAutoreleased<Ticker>(); }
    void update(float dt) override { _t += dt; }
    float _t = 0;
};

Scene* boot() {
    Director::reset();
    setLogSink([](const std::string&, const std::string&) {}, true);
    Director* d = Director::getInstance();
    d->setOpenGLView(GLView::create("bench"));
    d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    d->step(1.0f / 60);
    return scene;
}

// A layer of n tickers, retained for the caller; not yet on a scene.
Node* buildTree(int n) {
    Node* layer = Node::create();
    layer->retain();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    for (int i = 0; i < n; ++i) {
        Ticker* t = Ticker::create();
        t->setPosition(Vec2(float(i % 640), float(i % 1136)));
        t->setContentSize(Size(8, 8));
        layer->addChild(t);
        t->scheduleUpdateWithPriority(i % 3);
        t->schedule([t](float dt) { t->_t -= dt; }, 0.5f, "tick");
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return false; };
        events->addEventListenerWithSceneGraphPriority(l, t);
    }
    return layer;
}

void BM_FrameStep(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene* scene = boot();
    Node* layer = buildTree(n);
    scene->addChild(layer);
    Director* d = Director::getInstance();
    d->step(1.0f / 60);
    for (auto _ : state) d->step(1.0f / 60);
    state.counters["ns_per_node"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    layer->release();
    Director::reset();
}

// A frame with one touch down and up: every listener is asked.
void BM_FrameTouch(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene* scene = boot();
    Node* layer = buildTree(n);
    scene->addChild(layer);
    Director* d = Director::getInstance();
    d->step(1.0f / 60);
    for (auto _ : state) {
        d->getEventDispatcher()->queueTouch(TouchPhase::BEGAN, 1, Vec2(100, 100));
        d->getEventDispatcher()->queueTouch(TouchPhase::ENDED, 1, Vec2(100, 100));
        d->step(1.0f / 60);
    }
    layer->release();
    Director::reset();
}

// Off the scene and back on (no cleanup): every node's exit and enter.
void BM_RemoveAddTree(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene* scene = boot();
    Node* layer = buildTree(n);
    scene->addChild(layer);
    Director::getInstance()->step(1.0f / 60);
    for (auto _ : state) {
        layer->removeFromParentAndCleanup(false);
        scene->addChild(layer);
    }
    layer->release();
    Director::reset();
}

// Build the tree on the running scene, then remove it with cleanup and free it.
void BM_BuildFreeTree(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene* scene = boot();
    Director* d = Director::getInstance();
    for (auto _ : state) {
        Node* layer = buildTree(n);
        scene->addChild(layer);
        d->step(1.0f / 60);
        layer->removeFromParent();
        layer->release();
        d->step(1.0f / 60);
    }
    Director::reset();
}

BENCHMARK(BM_FrameStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTouch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveAddTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFreeTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
