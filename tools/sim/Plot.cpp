/*
 * Gathers totals from the game's own tables, hands them with the CSV paths and labels to the plot
 * script as command-line arguments, and waits for that process to end. The script's exit status
 * decides the result.
 */
#include "Plot.h"

#include "Simulation.h"

#include "BalloonData.h"
#include "BalloonMan.h"
#include "Food.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace sim {

bool drawPlots(const std::vector<std::pair<std::string, std::string>>& runs, const std::string& dir,
               const std::string& title) {
    // The bare name is the fallback, which posix_spawnp looks up on PATH.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // How many texts each feel level opens, for the plot of texts by feel level.
    int byFeel[4] = {};
    for (int g = 0; g < 12; ++g)
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d)
            ++byFeel[lowestFeel(*d)];
    std::string feel;
    for (int n : byFeel)
        feel += (feel.empty() ? "" : ",") + std::to_string(n);
    std::string unlocks;
    for (int i = 6; i < Food::FOOD_NUM; ++i)
        unlocks += (unlocks.empty() ? "" : ",") + std::to_string(Food::GetLevelUp(i));
    std::vector<std::string> a = {python, ODEN_SIM_PLOT_SCRIPT, "--out", dir,       "--feel-totals",
                                  feel,   "--unlocks",          unlocks, "--title", title};
    for (const auto& r : runs) {
        a.push_back(r.first);
        a.push_back(r.second);
    }
    std::vector<char*> argv;
    // These pointers reach into the strings of `a`, which must not be changed or resized until the
    // spawn is done.
    for (std::string& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int ws = 0;
    // A failed start, a failed wait, death by a signal and a nonzero exit all count as not drawn.
    if (posix_spawnp(&pid, python, nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &ws, 0) < 0 ||
        !WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
        std::fprintf(stderr, "oden-sim: the plots were not drawn (is python3-matplotlib installed?)\n");
        return false;
    }
    return true;
}

} // namespace sim
