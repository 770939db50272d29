/*
 * Turns sweep options into a list of runs, plays each as a child process and prints one table line
 * per run. expandSweep builds the labels and extra arguments, sweepBaseArgs strips the caller's
 * command line, and runSweep joins the two for each child. The children hand their results back
 * through files in a temporary directory, which is read after all have finished and then removed.
 */
#include "Sweep.h"

#include "Plot.h"
#include "Report.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace sim {
namespace {

// Appends to `out` and may leave part of the list there when it fails. An empty item fails, and so
// does an empty list. Any item containing ".." is read as an integer range, so "1..3,7" gives 1,
// 2, 3, 7.
bool expandValues(const std::string& list, std::vector<std::string>& out) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t dots = item.find("..");
        if (dots == std::string::npos) {
            if (item.empty()) return false;
            out.push_back(item);
            continue;
        }
        char* e1 = nullptr;
        char* e2 = nullptr;
        std::string a = item.substr(0, dots), b = item.substr(dots + 2);
        long lo = std::strtol(a.c_str(), &e1, 10), hi = std::strtol(b.c_str(), &e2, 10);
        // Both ends must be whole decimal numbers in ascending order. The cap on the difference
        // allows at most 1001 values per range.
        if (a.empty() || b.empty() || *e1 || *e2 || hi < lo || hi - lo > 1000) return false;
        for (long v = lo; v <= hi; ++v)
            out.push_back(std::to_string(v));
    }
    return !out.empty();
}

} // namespace

bool expandSweep(const std::vector<std::string>& sweeps, std::vector<SweepRun>& runs, std::string& error) {
    // One empty run is the seed of the product: without sweeps it remains as the single base run.
    runs = {SweepRun{}};
    for (const std::string& sweep : sweeps) {
        size_t eq = sweep.find('=');
        std::string flag = sweep.substr(0, eq);
        std::vector<std::string> values;
        if (eq == std::string::npos || flag.empty() || !expandValues(sweep.substr(eq + 1), values)) {
            error = "bad --sweep " + sweep + " (want FLAG=V1,V2 or FLAG=A..B)";
            return false;
        }
        // Each sweep multiplies the runs so far, and the later sweep varies fastest: "a=1,2" then
        // "b=on,off" gives a=1 b=on, a=1 b=off, a=2 b=on, a=2 b=off.
        std::vector<SweepRun> next;
        for (const SweepRun& r : runs)
            for (const std::string& v : values) {
                SweepRun n = r;
                n.label += (n.label.empty() ? "" : " ") + flag + "=" + v;
                if (v == "on")
                    n.args.push_back("--" + flag);
                else if (v != "off") {
                    n.args.push_back("--" + flag);
                    n.args.push_back(v);
                }
                next.push_back(n);
            }
        runs.swap(next);
    }
    return true;
}

// Options match as whole arguments with their value in the next one. The two quiet flags take no
// value and are dropped because runSweep adds them to every child.
std::vector<std::string> sweepBaseArgs(const std::vector<std::string>& args) {
    static const char* const perRun[] = {"--sweep", "--jobs",     "--csv",   "--json",
                                         "--plot",  "--data-dir", "--label", "--log"};
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        bool drop = false;
        for (const char* f : perRun)
            drop = drop || args[i] == f;
        if (drop) {
            ++i; // and its value
            continue;
        }
        if (args[i] == "--quiet" || args[i] == "--no-progress") continue;
        out.push_back(args[i]);
    }
    return out;
}

int runSweep(const std::string& program, const std::vector<std::string>& baseArgs,
             const std::vector<SweepRun>& runs, int jobs, const std::string& plotDir, bool progress) {
    namespace fs = std::filesystem;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    if (jobs <= 0) jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    // mkdtemp writes the final name into this array and returns a pointer to it, so `root` is
    // valid only as long as the array is.
    char pattern[] = "/tmp/oden-sweep-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root) {
        std::perror("oden-sim: a directory for the sweep");
        return 1;
    }
    std::vector<std::string> dirs;
    for (size_t k = 0; k < runs.size(); ++k) {
        dirs.push_back(std::string(root) + "/run-" + std::to_string(k));
        fs::create_directories(dirs.back() + "/data");
    }
    std::map<pid_t, size_t> running;
    // Stays -1 for a run that never started, which the table then shows as a failure.
    std::vector<int> status(runs.size(), -1);
    size_t started = 0, done = 0;
    auto report = [&] {
        if (progress)
            std::fprintf(stderr, "\roden-sim sweep: %zu of %zu runs done, %zu running ", done, runs.size(),
                         running.size());
    };
    while (done < runs.size()) {
        while (started < runs.size() && int(running.size()) < jobs) {
            size_t k = started++;
            std::vector<std::string> a = {program};
            a.insert(a.end(), baseArgs.begin(), baseArgs.end());
            a.insert(a.end(), runs[k].args.begin(), runs[k].args.end());
            for (const char* extra : {"--quiet", "--no-progress"})
                a.push_back(extra);
            a.insert(a.end(), {"--data-dir", dirs[k] + "/data", "--json", dirs[k] + "/summary.json", "--csv",
                               dirs[k] + "/visits.csv", "--label", runs[k].label});
            // These pointers reach into the strings of `a`, so `a` must not change or go away
            // before the spawn.
            std::vector<char*> argv;
            for (std::string& s : a)
                argv.push_back(s.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
                std::fprintf(stderr, "oden-sim: cannot start run %zu\n", k);
                // Counted as done although nothing ran; otherwise the outer loop would wait for a
                // child that does not exist.
                ++done;
                continue;
            }
            running[pid] = k;
        }
        report();
        int ws = 0;
        // Takes whichever child ends first, which frees a slot for the next run. Results are
        // stored by run index, so the finishing order does not affect the table.
        pid_t pid = waitpid(-1, &ws, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        // The shell's convention for a killed child: signal 9 gives 128 + 9 = 137.
        status[it->second] = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
        running.erase(it);
        ++done;
    }
    report();
    if (progress) std::fprintf(stderr, "\n");

    int rc = 0;
    std::cout << sweepHeader() << "\n";
    for (size_t k = 0; k < runs.size(); ++k) {
        std::ifstream in(dirs[k] + "/summary.json");
        std::stringstream json;
        json << in.rdbuf();
        std::cout << sweepLine(runs[k].label.empty() ? "base" : runs[k].label, json.str());
        if (status[k] != 0) std::cout << "  (exit " << status[k] << ")";
        std::cout << "\n";
        if (status[k] != 0) rc = 1;
    }
    std::cout
        << "days: unlock1 first ingredient beyond the six, guest+ first guest beyond the starters, ending1/N "
           "first and last ending; food = ingredients unlocked\n";

    // Only runs that exited with 0 are drawn. This has to come before the removal below, since the
    // curves are read from the runs' directories.
    if (!plotDir.empty()) {
        std::vector<std::pair<std::string, std::string>> curves;
        for (size_t k = 0; k < runs.size(); ++k)
            if (status[k] == 0)
                curves.push_back({dirs[k] + "/visits.csv", runs[k].label.empty() ? "base" : runs[k].label});
        if (!drawPlots(curves, plotDir, std::to_string(curves.size()) + " runs")) rc = 1;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return rc;
}

} // namespace sim
