// oden-sim's program: one run with its reports, or a sweep of runs.
#pragma once

#include "Options.h"

#include <iosfwd>

namespace sim {

// One run; the summary table goes to `out`. Returns the exit status: 0, 1 when
// the game or an output failed, 2 for a bad data directory, 3 for a broken invariant.
int runOne(const Options& options, std::ostream& out);
int simMain(int argc, char** argv);

} // namespace sim
