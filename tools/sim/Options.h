// oden-sim's command line: the run (days, seed, clock, outputs, sweep) and the
// player model, with the defaults a casual player would have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class Restock { WHEN_EMPTY, EVERY_VISIT, NEVER };
enum class Pick { ALL, CHEAPEST, UNMET };

struct ModelOptions {
    // Hours of the day (UTC) the player opens the game. Empty: `visitsPerDay`
    // spread over the waking hours with a little seeded jitter.
    std::vector<double> visitHours = {8.0, 12.5, 18.5, 22.0};
    int visitsPerDay = 4;
    double visitMinutes = 3.0;
    // Seconds from a balloon's appearance to the tap (mean; each draw is 0.5x..1.5x).
    double reactionSeconds = 0.8;
    // Three due balloons or more within this height band are swiped in one stroke.
    bool swipe = true;
    double missChance = 0.05;
    Restock restock = Restock::WHEN_EMPTY;
    Pick pick = Pick::ALL;
    // How long an announcement, an ending or the credits are looked at before closing.
    double readSeconds = 2.5;
    bool acceptVideo = false;
    // The app is ended after each visit, as a phone ends it in the background,
    // and started again from the save for the next one.
    bool restart = true;
};

struct Options {
    int days = 365;
    uint32_t seed = 1;
    int64_t clock = 1799020800; // 2027-01-04 00:00 UTC
    bool goOn = false;          // keep going after the last ending
    std::string csv, json, plotDir, dataDir, logFile;
    bool progress = true;
    bool quiet = false; // no summary table (the sweep's workers)
    std::string label;  // the run's name in a sweep
    // --sweep: one run per entry, each "--flag value ..." laid over the base options.
    std::vector<std::string> sweep;
    int jobs = 0; // 0: all cores
    ModelOptions model;
};

// False with `error` set on a bad command line; `help` asks for the usage.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error, bool& help);
std::string usage();
// The visit times of one day, in seconds after midnight, ascending.
std::vector<double> visitTimes(const ModelOptions& m, int day, uint32_t seed);
// The player in a few words: "the default player", or the options that differ
// from it ("--visits 8 --video yes").
std::string describePlayer(const ModelOptions& m);
const char* restockName(Restock r);
const char* pickName(Pick p);

} // namespace sim
