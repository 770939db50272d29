// The frame path of a busy tree on the headless director (NullRenderer): N nodes
// under one layer, each with an update, a timer and a touch listener. Measures a
// frame's step, taking the whole tree off the scene and putting it back, and
// building then freeing it. A last case draws colour layers, nine-slice sprites
// and bordered polygons on the software renderer, with and without a fade, and
// counts the heap allocations a frame makes.
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<unsigned long> g_allocations{0};
} // namespace

// Counted for the allocations-per-frame figure. GCC cannot see that these two pair up.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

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

void countAllocations(benchmark::State& state, unsigned long before) {
    state.counters["allocs_per_frame"] =
        double(g_allocations.load() - before) / double(state.iterations() ? state.iterations() : 1);
}

void BM_FrameStep(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene* scene = boot();
    Node* layer = buildTree(n);
    scene->addChild(layer);
    Director* d = Director::getInstance();
    d->step(1.0f / 60);
    unsigned long before = g_allocations.load();
    for (auto _ : state)
        d->step(1.0f / 60);
    countAllocations(state, before);
    state.counters["ns_per_node"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

// arg 0: plain frames; 1: inside a fade that never ends.
void BM_DrawnFrame(benchmark::State& state) {
    Scene* scene = boot();
    Director* d = Director::getInstance();
    auto renderer = createSoftwareRenderer(320, 568);
    d->setRenderer(renderer.get());
    std::vector<uint8_t> px(48 * 48 * 4, 200);
    Texture2D* tex = Texture2D::createWithRGBA(px.data(), 48, 48);
    for (int i = 0; i < 20; ++i) {
        auto* layer = LayerColor::create(Color4B(40, 30, 20, 120), 200, 60);
        layer->setPosition(Vec2(float(i * 20), float(i * 50)));
        scene->addChild(layer);
        auto* panel = Scale9Sprite::createWithTexture(tex);
        panel->setPreferredSize(Size(180, 70));
        panel->setPosition(Vec2(320, float(i * 50 + 40)));
        scene->addChild(panel);
        auto* shape = DrawNode::create();
        Vec2 pts[] = {Vec2(0, 0), Vec2(60, 0), Vec2(80, 40), Vec2(30, 70), Vec2(-10, 40)};
        shape->drawPolygon(pts, 5, Color4F(1, 0.5f, 0.2f, 0.8f), 2, Color4F(1, 1, 1, 1));
        shape->setPosition(Vec2(500, float(i * 50)));
        scene->addChild(shape);
    }
    if (state.range(0)) {
        d->replaceScene(createTransitionFade(1e6f, Scene::create()));
        d->step(1.0f / 60);
    }
    d->step(1.0f / 60);
    unsigned long before = g_allocations.load();
    for (auto _ : state)
        d->step(1.0f / 60);
    countAllocations(state, before);
    d->setRenderer(nullptr);
    Director::reset();
}

BENCHMARK(BM_FrameStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTouch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveAddTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFreeTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
