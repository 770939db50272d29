#include "Plot.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace sim {

bool drawPlots(const std::vector<std::pair<std::string, std::string>>& runs, const std::string& dir) {
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::vector<std::string> a = {python, ODEN_SIM_PLOT_SCRIPT, "--out", dir};
    for (const auto& r : runs) {
        a.push_back(r.first);
        a.push_back(r.second);
    }
    std::vector<char*> argv;
    for (std::string& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int ws = 0;
    if (posix_spawnp(&pid, python, nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &ws, 0) < 0 ||
        !WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
        std::fprintf(stderr, "oden-sim: the plots were not drawn (is python3-matplotlib installed?)\n");
        return false;
    }
    return true;
}

} // namespace sim
