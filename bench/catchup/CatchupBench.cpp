// What a return after a long absence costs. The scenario: the stall played from
// a new game with a full pot until all three seats are taken and at least twelve
// balloons float, then one frame that carries the whole absence (1, 30 and 365
// days). The guest manager works through it in 60-second steps, so the cost
// grows with the time away, and with the balloons afloat (each step looks at
// the balloons of a guest who has stayed his full time).
//
// Besides the time, the program counts the instructions of the 365-day frame by
// running itself once more under callgrind (when valgrind is installed; set
// ODEN_BENCH_NO_CALLGRIND to skip), and prints a digest of the record after the
// absence: the steps must give the same sums bit for bit whatever the build.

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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

std::string g_dir;
const double MINUTES_PER_DAY = 1440;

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

struct Scenario {
    int seated = 0;
    size_t balloons = 0;
};

Scenario scenarioOf(GameMan* gm) {
    Scenario s;
    for (int i = 0; i < 3; ++i)
        s.seated += gm->GetGuestMan()->GetGuest(i) != nullptr;
    s.balloons = gm->GetBalloonMan()->GetBalloons().size();
    return s;
}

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
    for (int i = 0; i < 18; ++i)
        r.foodInPot[i] = i < 6 ? 1 : 0;
    r.potTime = 10800;
    gm->Update(1.0f / 60);
    for (int frame = 0; frame < 60 * 600; ++frame) {
        Clock::advance(1.0 / 60);
        d->step(1.0f / 60);
        gm->Update(1.0f / 60);
        Scenario s = scenarioOf(gm);
        if (s.seated == 3 && s.balloons >= 12) break;
    }
    r.potTime = 10800;
    return gm;
}

void tearDown(GameMan* gm) {
    gm->Destroy();
    Director::reset();
}

// The frame that carries the absence; callgrind counts only inside it.
__attribute__((noinline)) void runAbsence(GameMan* gm, double days) {
    Clock::advance(days * 86400);
    gm->Update(1.0f / 60);
}

// FNV-1a over the whole record, padding included.
uint64_t digest(const PlayerRecordData& r) {
    uint64_t h = 1469598103934665603ull;
    auto* p = reinterpret_cast<const unsigned char*>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void BM_Absence(benchmark::State& state) {
    boot();
    double days = double(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        GameMan* gm = buildStall();
        state.ResumeTiming();
        runAbsence(gm, days);
        state.PauseTiming();
        tearDown(gm);
        state.ResumeTiming();
    }
    state.counters["steps"] = days * MINUTES_PER_DAY;
    state.SetLabel(std::to_string(int(days)) + "-day absence");
}

// One stall per iteration, so each repetition is one absence; the median of
// nine is what to read, the mean drowns in the odd slow run.
BENCHMARK(BM_Absence)
    ->Arg(1)
    ->Arg(30)
    ->Arg(365)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Instructions of the 365-day frame, by callgrind; 0 when it cannot be run.
double countInstructions(double days) {
    if (std::getenv("ODEN_BENCH_NO_CALLGRIND") || std::system("valgrind --version >/dev/null 2>&1") != 0)
        return 0;
    std::string out = g_dir + "/callgrind.out";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 0;
    self[n] = '\0';
    std::string cmd = "valgrind --tool=callgrind --collect-atstart=no '--toggle-collect=*runAbsence*' "
                      "--callgrind-out-file=" +
                      out + " '" + std::string(self) + "' --absence-only " + std::to_string(int(days)) +
                      " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return 0;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // "summary: N" (older valgrind: "totals: N")
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--absence-only") == 0) {
        boot();
        GameMan* gm = buildStall();
        runAbsence(gm, std::atof(argv[2]));
        std::printf("record digest %016llx\n", (unsigned long long)digest(gm->GetPlayerRecord()->data));
        tearDown(gm);
        KeyValueStore::destroyInstance();
        std::filesystem::remove_all(g_dir);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    boot();

    const double days = 365;
    std::vector<double> ms;
    uint64_t hash = 0;
    Scenario scene;
    for (int i = 0; i < 9; ++i) {
        GameMan* gm = buildStall();
        if (i == 0) scene = scenarioOf(gm);
        auto t0 = std::chrono::steady_clock::now();
        runAbsence(gm, days);
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        uint64_t h = digest(gm->GetPlayerRecord()->data);
        if (i > 0 && h != hash) std::printf("the record differs between runs of the same absence\n");
        hash = h;
        tearDown(gm);
    }
    std::sort(ms.begin(), ms.end());
    double steps = days * MINUTES_PER_DAY;
    std::printf(
        "scenario: %d guests seated, %zu balloons afloat, full pot, then one frame of %g days (%g steps)\n",
        scene.seated, scene.balloons, days, steps);
    std::printf("365-day absence: median %.1f ms of 9 (%.0f ns per 60-s step), record digest %016llx\n",
                ms[ms.size() / 2], ms[ms.size() / 2] * 1e6 / steps, (unsigned long long)hash);
    double instructions = countInstructions(days);
    if (instructions > 0)
        std::printf("365-day absence: %.0f instructions (%.0f per step, callgrind)\n", instructions,
                    instructions / steps);
    else
        std::printf("365-day absence: no instruction count (valgrind not run)\n");
    KeyValueStore::destroyInstance();
    std::filesystem::remove_all(g_dir);
    return 0;
}
