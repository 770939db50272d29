// Draws the per-visit CSVs with plot.py (matplotlib): one run, or a sweep's
// runs overlaid. Debian's python3 is preferred, since that is where
// python3-matplotlib installs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sim {

// (csv, label) pairs; `title` heads the overview. False when the pictures
// were not drawn.
bool drawPlots(const std::vector<std::pair<std::string, std::string>>& runs, const std::string& dir,
               const std::string& title);

} // namespace sim
