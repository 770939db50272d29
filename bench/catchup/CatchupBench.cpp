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
//
// The summary is a table of the states a player leaves the stall in, each
// costing the steps differently: balloons still afloat (the first), every
// balloon taken so the guests wait to leave while a notice is pending, a
// reward bonus still owed, the pot run empty, and thirty balloons up. Each row
// gives the instructions per step of a 365-day absence and the record digests
// after 30 and 365 days.

#include "Balloon.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "Guest.h"
#include "GuestMan.h"
#include "Kexmanager.h"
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

// Frames of play from the stall as built, the clock moving with them.
void play(GameMan* gm, int frames) {
    Director* d = Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        Clock::advance(1.0 / 60);
        d->step(1.0f / 60);
        gm->Update(1.0f / 60);
    }
}

enum Case { AFLOAT, ALL_TAKEN, BONUS_OWED, EMPTY_POT, THIRTY_UP, CASES };
// The record after 30 and 365 days of each case, as the steps have always
// left it: a faster step must leave it the same, bit for bit.
const char* const PINNED[CASES][2] = {{"72d105f10b2218d5", "02cff52f08d7ba0e"},
                                      {"40e74f01286cd1e1", "164fbc5d067f3e18"},
                                      {"98b9c7c86b252e3e", "c4fa457555336f33"},
                                      {"2fd67a03b7e09929", "528ce41071674c73"},
                                      {"c7867ec9b7ec4596", "6fa7458a7fd3ff40"}};
const char* const CASE_NAMES[CASES] = {"balloons afloat", "every balloon taken, guests waiting to leave",
                                       "a reward bonus owed", "empty pot", "3 guests, 30 balloons"};

// The stall in the state of one case, just before the absence.
GameMan* buildCase(int which) {
    GameMan* gm = buildStall();
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    BalloonMan* bm = gm->GetBalloonMan();
    switch (which) {
    case ALL_TAKEN:
        // Every balloon tapped until none float; the guests have nothing left
        // to say, and the stories' notices keep them from leaving.
        for (int round = 0; round < 200 && !bm->GetBalloons().empty(); ++round) {
            std::vector<Vec2> at;
            for (Balloon* b : bm->GetBalloons())
                at.push_back(b->GetPos());
            for (const Vec2& p : at)
                bm->Touched(p);
            play(gm, 30);
        }
        for (int s = 0; s < 3; ++s)
            r.seatTalksLeft[s] = 0;
        break;
    case BONUS_OWED:
        Kexmanager::getInstance()->rewardBonus = true;
        Kexmanager::getInstance()->bonusCount = 0;
        break;
    case EMPTY_POT:
        r.potTime = 0;
        break;
    case THIRTY_UP:
        for (int frame = 0; frame < 60 * 1200 && bm->GetBalloons().size() < size_t(BalloonMan::MAX_BALLOONS);
             ++frame)
            play(gm, 1);
        r.potTime = 10800;
        break;
    default:
        break;
    }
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

std::string selfPath() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    return self;
}

// Instructions of the 365-day frame of a case, by callgrind; 0 when it cannot be run.
double countInstructions(int which, double days) {
    if (std::getenv("ODEN_BENCH_NO_CALLGRIND") || std::system("valgrind --version >/dev/null 2>&1") != 0)
        return 0;
    std::string out = g_dir + "/callgrind.out";
    std::string self = selfPath();
    if (self.empty()) return 0;
    std::string cmd = "valgrind --tool=callgrind --collect-atstart=no '--toggle-collect=*runAbsence*' "
                      "--callgrind-out-file=" +
                      out + " '" + std::string(self) + "' --absence-only " + std::to_string(int(days)) + " " +
                      std::to_string(which) + " >/dev/null 2>&1";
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

// The record digest after an absence of a case, from a fresh process: the
// singletons a stall leaves behind would otherwise carry into the next.
std::string freshDigest(int which, int days) {
    std::string cmd = "'" + selfPath() + "' --absence-only " + std::to_string(days) + " " +
                      std::to_string(which) + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "?";
    char line[256] = {0};
    std::string out = "?";
    while (std::fgets(line, sizeof line, p))
        if (std::strncmp(line, "record digest ", 14) == 0) out = std::string(line + 14, 16);
    pclose(p);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--absence-only") == 0) {
        boot();
        GameMan* gm = buildCase(argc >= 4 ? std::atoi(argv[3]) : AFLOAT);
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
    const double steps = days * MINUTES_PER_DAY;
    // What the steps cost before the waiting guests' steps were made cheap:
    // about 180 instructions a step and 3.7 million besides. No case may cost more.
    const double law = 180 * steps + 3.7e6;
    std::printf("%-70s %8s %8s %10s %18s %18s\n", "case, then one frame of 365 days", "ms", "ns/step",
                "ins/step", "digest 30 days", "digest 365 days");
    for (int which = 0; which < CASES; ++which) {
        std::vector<double> ms;
        Scenario scene;
        bool canExit = true;
        for (int i = 0; i < 3; ++i) {
            GameMan* gm = buildCase(which);
            if (i == 0) {
                scene = scenarioOf(gm);
                canExit = gm->CanExit();
            }
            auto t0 = std::chrono::steady_clock::now();
            runAbsence(gm, days);
            auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tearDown(gm);
        }
        std::sort(ms.begin(), ms.end());
        double instructions = countInstructions(which, days);
        char label[160];
        std::snprintf(label, sizeof label, "%s (%d seated, %zu up%s)", CASE_NAMES[which], scene.seated,
                      scene.balloons, canExit ? "" : ", can't leave yet");
        std::string d30 = freshDigest(which, 30), d365 = freshDigest(which, 365);
        bool pinned = d30 == PINNED[which][0] && d365 == PINNED[which][1];
        std::printf("%-70s %8.1f %8.0f %10.1f   %s   %s%s%s\n", label, ms[1], ms[1] * 1e6 / steps,
                    instructions / steps, d30.c_str(), d365.c_str(), pinned ? "" : "  NOT THE PINNED RECORD",
                    instructions > law ? "  above the linear law" : "");
    }
    std::printf("(%g steps of 60 s; instructions by callgrind, 0 where valgrind was not run)\n", steps);
    KeyValueStore::destroyInstance();
    std::filesystem::remove_all(g_dir);
    return 0;
}
