// --sweep: several runs side by side. The game is process-wide (its managers,
// the director, the store, the clock), so each run is a process of its own
// with a data directory of its own; up to `jobs` run at once and the results
// are printed in the order the runs were listed, one line each.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct SweepRun {
    std::string label;
    std::vector<std::string> args; // laid over the base options
};

// The cross product of "flag=v1,v2" / "flag=a..b" sweeps; "on" gives the bare
// flag, "off" leaves it out. False with `error` on a malformed sweep.
bool expandSweep(const std::vector<std::string>& sweeps, std::vector<SweepRun>& runs, std::string& error);

// The base command line without the options the sweep decides per run.
std::vector<std::string> sweepBaseArgs(const std::vector<std::string>& args);

// Runs `program` once per run and prints the table; plotDir, when set, gets
// the runs' curves overlaid. Returns the exit status.
int runSweep(const std::string& program, const std::vector<std::string>& baseArgs,
             const std::vector<SweepRun>& runs, int jobs, const std::string& plotDir, bool progress);

} // namespace sim
