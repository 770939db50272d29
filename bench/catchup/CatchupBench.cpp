// What a return after a long absence costs: the stall with three guests seated
// and balloons floating, a full pot, then one frame that carries the whole
// absence (1, 30 and 365 days). The guest manager works through it in 60-second
// steps, so the cost should grow linearly with the time away.

#include "Balloon.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "Guest.h"
#include "GuestMan.h"
#include "PlayerRecord.h"
#include "Util.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace engine;

namespace {

std::string g_dir;

void boot() {
    static bool done = false;
    if (done) return;
    done = true;
    setLogSink([](const std::string&, const std::string&) {}, true);
    char pattern[] = "/tmp/oden-bench-XXXXXX";
    g_dir = mkdtemp(pattern) ? pattern : "/tmp";
    FileUtils::getInstance()->setWritablePath(g_dir);
    kivro::Util::setResourcePaths();
    GameMan::SetFixedSeed(7);
}

// A stall in mid-evening: three regulars talking, a dozen balloons up.
GameMan* buildStall() {
    Director::reset();
    KeyValueStore::destroyInstance();
    std::filesystem::remove(g_dir + "/store.sqlite");
    KeyValueStore::getInstance()->open(g_dir + "/store.sqlite");
    Clock::setFixed(1.7e9);
    Director* d = Director::getInstance();
    d->setOpenGLView(GLView::create("bench"));
    d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Layer* layer = Layer::create();
    layer->setPosition(320, 568);
    scene->addChild(layer);
    GameMan* gm = GameMan::GetInstance();
    gm->Setup(layer, nullptr);
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    for (int i = 0; i < 18; ++i) r.foodInPot[i] = i < 6 ? 1 : 0;
    r.potTime = 10800;
    gm->Update(1.0f / 60);
    // Play until all three seats are taken and balloons float.
    for (int frame = 0; frame < 60 * 600; ++frame) {
        Clock::advance(1.0 / 60);
        d->step(1.0f / 60);
        gm->Update(1.0f / 60);
        int seated = 0;
        for (int s = 0; s < 3; ++s) seated += gm->GetGuestMan()->GetGuest(s) != nullptr;
        if (seated == 3 && gm->GetBalloonMan()->GetBalloons().size() >= 12) break;
    }
    r.potTime = 10800;
    return gm;
}

double absenceMs(GameMan* gm, double days) {
    Clock::advance(days * 86400);
    auto t0 = std::chrono::steady_clock::now();
    gm->Update(1.0f / 60);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void BM_Absence(benchmark::State& state) {
    boot();
    double days = double(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        GameMan* gm = buildStall();
        state.ResumeTiming();
        Clock::advance(days * 86400);
        gm->Update(1.0f / 60);
        state.PauseTiming();
        GameMan::GetInstance()->Destroy();
        Director::reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = days * 1440;
    state.SetLabel(std::to_string(int(days)) + "-day absence");
}

BENCHMARK(BM_Absence)->Arg(1)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    boot();
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        GameMan* gm = buildStall();
        if (i == 0) {
            int seated = 0;
            for (int s = 0; s < 3; ++s) seated += gm->GetGuestMan()->GetGuest(s) != nullptr;
            std::printf("stall before the absence: %d guests, %zu balloons\n", seated,
                        gm->GetBalloonMan()->GetBalloons().size());
        }
        best = std::min(best, absenceMs(gm, 365));
        gm->Destroy();
        Director::reset();
    }
    double steps = 365.0 * 1440;
    std::printf("365-day absence: %.1f ms (%.0f ns per 60-s step)\n", best, best * 1e6 / steps);
    KeyValueStore::destroyInstance();
    std::filesystem::remove_all(g_dir);
    return 0;
}
