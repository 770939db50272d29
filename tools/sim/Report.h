// The run's outputs: the summary table, the per-visit CSV, the summary as
// JSON, and the one-line form a sweep prints per run.
#pragma once

#include "Options.h"
#include "Simulation.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

void writeTable(std::ostream& out, const Options& o, const Summary& s, const std::vector<VisitRow>& rows);
void writeCsv(std::ostream& out, const std::vector<VisitRow>& rows);
void writeJson(std::ostream& out, const Options& o, const Summary& s);

// One line of a sweep, and the header above it; the values come from the
// run's JSON summary.
std::string sweepHeader();
std::string sweepLine(const std::string& label, const std::string& json);

} // namespace sim
