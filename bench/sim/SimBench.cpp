// Simulated days per second: oden-sim's default player (four visits of three
// minutes a day) playing the game headless with nothing drawn, and the cost
// of one whole frame (update, touches, actions, scheduler; the catch-up frame
// of each return included). A year of this play is 15.8 million frames.
#include "GameDriver.h"
#include "Options.h"
#include "Simulation.h"

#include "engine/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

void simulatedDays(benchmark::State& state, int visits) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setLogSink([](const std::string&, const std::string&) {}, true);
    const int days = int(state.range(0));
    double wall = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        char pattern[] = "/tmp/oden-bench-sim-XXXXXX";
        if (!mkdtemp(pattern)) {
            state.SkipWithError("no temporary directory");
            return;
        }
        sim::Options o;
        o.days = days;
        o.dataDir = pattern;
        if (visits != 4) {
            o.model.visitHours.clear();
            o.model.visitsPerDay = visits;
        }
        sim::Simulation s(o);
        std::unique_ptr<sim::GameDriver> game = sim::makeGameDriver();
        std::string error;
        auto t0 = std::chrono::steady_clock::now();
        bool ok = s.run(*game, error);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += s.summary().frames;
        game.reset();
        std::filesystem::remove_all(pattern);
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    double runs = double(state.iterations());
    state.counters["days_per_s"] = days * runs / wall;
    state.counters["us_per_frame"] = wall * 1e6 / double(frames);
    state.counters["frames"] = double(frames) / runs;
    // 365 days of four three-minute visits.
    state.counters["year_s"] = 15768000.0 * wall / double(frames);
}

void BM_DefaultPlayer(benchmark::State& state) {
    simulatedDays(state, 4);
}
void BM_EightVisitsADay(benchmark::State& state) {
    simulatedDays(state, 8);
}

} // namespace

BENCHMARK(BM_DefaultPlayer)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EightVisitsADay)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
