/*
 * Runs one simulation in this process, or a sweep whose runs are started from this same program.
 * simMain() parses the arguments and chooses; runOne() readies the data directory, captures the
 * game's log, plays the run and writes the outputs asked for. The log sink refers to locals of
 * runOne(), so it is set after them and cleared before the reports begin. Once the exit status is
 * non-zero, a later output failure does not replace it.
 */
#include "SimMain.h"

#include "GameDriver.h"
#include "Options.h"
#include "Plot.h"
#include "Report.h"
#include "Simulation.h"
#include "Sweep.h"

#include "engine/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace sim {
namespace {

namespace fs = std::filesystem;

// Redraws one line on stderr, which keeps it out of a report sent to stdout. With `on` false both
// calls do nothing.
class ProgressBar {
public:
    explicit ProgressBar(bool on) : _on(on), _start(std::chrono::steady_clock::now()) {}
    void show(const Progress& p) {
        if (!_on) return;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
        // Day 10 of 40 after 5 s gives 2 days/s and 15 s left. Both divisions are guarded, so the
        // first call cannot divide by zero.
        double rate = wall > 0 ? p.day / wall : 0;
        double left = rate > 0 ? (p.days - p.day) / rate : 0;
        const int width = 30;
        // Integer division rounds down: day 10 of 40 fills 7 of the 30 cells. A run of zero days
        // shows a full bar.
        int filled = p.days ? p.day * width / p.days : width;
        std::fprintf(stderr, "\r[%-*s] day %d of %d, %.1f days/s, %.0f s left  ", width,
                     std::string(size_t(filled), '#').c_str(), p.day, p.days, rate, left);
    }
    void end() {
        if (!_on) return;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
        std::fprintf(stderr, "\n%.1f s\n", wall);
    }

private:
    bool _on;
    std::chrono::steady_clock::time_point _start;
};

} // namespace

int runOne(const Options& given, std::ostream& out) {
    Options o = given;
    // Headless: no window, no sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The last argument, 0, keeps a value already set in the environment, here and above, so the
    // caller can still pick another driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::string tempDir;
    std::error_code ec;
    if (o.dataDir.empty()) {
        // mkdtemp writes the real name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/oden-sim-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("oden-sim: a data directory");
            return 1;
        }
        // A non-empty tempDir marks the directory as made here, to be deleted at the end; one the
        // user gave is left in place.
        tempDir = o.dataDir = pattern;
    } else {
        fs::create_directories(o.dataDir, ec);
        if (fs::exists(fs::path(o.dataDir) / "store.sqlite")) {
            std::fprintf(stderr, "oden-sim: %s already holds a saved game; give an empty directory\n",
                         o.dataDir.c_str());
            return 2;
        }
    }

    // The game's log stays out of the report; its last lines and its
    // complaints are kept for when something goes wrong.
    std::deque<std::string> recent;
    // Capped at 20 below, so a complaint repeated every frame cannot flood the report.
    std::vector<std::string> complaints;
    std::ofstream log;
    if (!o.logFile.empty()) {
        log.open(o.logFile);
        if (!log) {
            std::fprintf(stderr, "oden-sim: cannot write %s\n", o.logFile.c_str());
            return 1;
        }
    }
    engine::setLogSink(
        [&](const std::string& tag, const std::string& line) {
            if (log.is_open()) log << (tag.empty() ? "" : tag + ": ") << line << "\n";
            recent.push_back(line);
            if (recent.size() > 40) recent.pop_front();
            if ((line.find("Assert failed") != std::string::npos ||
                 line.find("exception was caught") != std::string::npos) &&
                complaints.size() < 20)
                complaints.push_back(line);
        },
        true);

    Simulation simulation(o);
    ProgressBar bar(o.progress && isatty(2));
    simulation.onProgress([&](const Progress& p) { bar.show(p); });
    std::unique_ptr<GameDriver> game = makeGameDriver();
    std::string error;
    bool ok = simulation.run(*game, error);
    // Destroyed while the sink is still set, so lines logged during teardown are captured too.
    game.reset();
    bar.end();
    engine::setLogSink(nullptr);

    int rc = 0;
    // With no `failure` text the run itself could not go on: only the error and the last log lines
    // are printed. A broken invariant takes the other branch and still gets its reports, since
    // they help to explain it.
    if (!ok && simulation.summary().failure.empty()) {
        std::fprintf(stderr, "oden-sim: %s\n", error.c_str());
        for (const std::string& l : recent)
            std::fprintf(stderr, "  | %s\n", l.c_str());
        rc = 1;
    } else {
        if (!o.quiet) writeTable(out, o, simulation.summary(), simulation.rows());
        for (const std::string& c : complaints)
            std::fprintf(stderr, "oden-sim: the game logged: %s\n", c.c_str());
        if (!simulation.summary().failure.empty()) {
            std::fprintf(stderr, "oden-sim: %s\n", error.c_str());
            rc = 3;
        }
        std::string csv = o.csv;
        // The plots are drawn from the CSV, so asking for plots alone still writes one, into the
        // plot directory.
        if (csv.empty() && !o.plotDir.empty()) {
            fs::create_directories(o.plotDir, ec);
            csv = (fs::path(o.plotDir) / "visits.csv").string();
        }
        if (!csv.empty()) {
            std::ofstream f(csv);
            writeCsv(f, simulation.rows());
            if (!f) {
                std::fprintf(stderr, "oden-sim: cannot write %s\n", csv.c_str());
                // Keeps an earlier status: a 3 from a broken invariant stays 3 even if the file
                // fails as well.
                rc = rc ? rc : 1;
            }
        }
        if (!o.json.empty()) {
            std::ofstream f(o.json);
            writeJson(f, o, simulation.summary());
            if (!f) {
                std::fprintf(stderr, "oden-sim: cannot write %s\n", o.json.c_str());
                rc = rc ? rc : 1;
            }
        }
        if (!o.plotDir.empty()) {
            fs::create_directories(o.plotDir, ec);
            std::string name = describePlayer(o.model) + ", seed " + std::to_string(o.seed);
            if (!drawPlots({{csv, o.label.empty() ? name : o.label}}, o.plotDir, name)) rc = rc ? rc : 1;
        }
    }
    if (!tempDir.empty()) fs::remove_all(tempDir, ec);
    return rc;
}

int simMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    std::string error;
    bool help = false;
    if (!parseOptions(args, o, error, help)) {
        std::fprintf(stderr, "oden-sim: %s\n\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    if (help) {
        std::cout << usage();
        return 0;
    }
    if (!o.sweep.empty()) {
        std::vector<SweepRun> runs;
        if (!expandSweep(o.sweep, runs, error)) {
            std::fprintf(stderr, "oden-sim: %s\n", error.c_str());
            return 2;
        }
        // The runs are this very program.
        std::error_code ec;
        std::string self = fs::read_symlink("/proc/self/exe", ec).string();
        // Without a readable /proc link the name the program was called by has to do.
        if (ec) self = argv[0];
        return runSweep(self, sweepBaseArgs(args), runs, o.jobs, o.plotDir, o.progress && isatty(2));
    }
    return runOne(o, std::cout);
}

} // namespace sim
