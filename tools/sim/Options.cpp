/*
 * Turns command-line arguments into Options, writes a player model back as flags, and works out
 * when the visits of a day begin. An empty visitHours list means visitsPerDay visits spread over
 * the day; a filled one gives fixed times. parseOptions() sets up one form or the other and
 * refuses visits that would overlap, and visitTimes() then relies on that. Both take the spread
 * from maxJitter(), so the overlap test allows for exactly the shifts that can occur.
 */
#include "Options.h"

#include "engine/Random.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace sim {
namespace {

// Leaves `out` alone unless the whole string is a number in lo..hi. An empty string is refused
// first because strtoll would read it as 0 without complaint. errno is cleared because strtoll
// sets it on overflow but does not reset it on success, and *end catches trailing text as in
// "12x".
bool toInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// As toInt(), with one more trap: strtod accepts "nan" and "inf", and a NaN would slip through
// both range comparisons, so isfinite() has to refuse it.
bool toReal(const std::string& s, double lo, double hi, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// "8:00,12:30,22" -> hours of the day
bool toHours(const std::string& s, std::vector<double>& out) {
    out.clear();
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t colon = item.find(':');
        long long h = 0, m = 0;
        // Without a colon the substring runs to the end of the item, so "22" is 22:00, and "12:30"
        // becomes 12.5. An empty item, as in "8,,9", fails in toInt().
        if (!toInt(item.substr(0, colon), 0, 23, h)) return false;
        if (colon != std::string::npos && !toInt(item.substr(colon + 1), 0, 59, m)) return false;
        out.push_back(double(h) + double(m) / 60);
    }
    // Times may be given in any order. Sorting brings equal ones together for adjacent_find, which
    // refuses them, and the overlap test in parseOptions() needs ascending order.
    std::sort(out.begin(), out.end());
    return !out.empty() && std::adjacent_find(out.begin(), out.end()) == out.end();
}

const long long EARLIEST_CLOCK = 1577836800; // 2020-01-01 00:00 UTC

// A spread visit moves up to 20 minutes, less when visits are close together.
double maxJitter(double slot) {
    // From a slot of two hours up, the full 1200 s apply; below that the shift is a sixth of the
    // slot. 48 visits have slots of 1200 s and move by up to 200 s, so two neighbours shifted
    // towards each other still start 800 s apart.
    return 1200 * std::min(1.0, slot / 7200);
}

} // namespace

// The words must stay the ones parseOptions() accepts for --restock, since describePlayer() prints
// them as a flag's value.
const char* restockName(Restock r) {
    switch (r) {
    case Restock::WHEN_EMPTY:
        return "empty";
    case Restock::EVERY_VISIT:
        return "every";
    case Restock::NEVER:
        return "never";
    }
    return "?";
}

// Bound in the same way to the words of --pick.
const char* pickName(Pick p) {
    switch (p) {
    case Pick::ALL:
        return "all";
    case Pick::CHEAPEST:
        return "cheapest";
    case Pick::UNMET:
        return "unmet";
    }
    return "?";
}

// Names only what differs from a default ModelOptions, in the form the command line takes. With no
// swiping and a miss chance of 0.1 the result is "player --no-swipe --miss 0.1". A new model
// option needs a line here, or two different players read the same.
std::string describePlayer(const ModelOptions& m) {
    const ModelOptions d;
    std::string out;
    auto add = [&](const std::string& flag, const std::string& value) {
        out += (out.empty() ? "" : " ") + flag + (value.empty() ? "" : " " + value);
    };
    // %g keeps six significant digits and drops trailing zeros, so 2.50 prints as 2.5.
    auto num = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    // An empty list can only be described by the count, so --visits is written without comparing
    // it with a default.
    if (m.visitHours.empty())
        add("--visits", std::to_string(m.visitsPerDay));
    else if (m.visitHours != d.visitHours) {
        std::string times;
        for (double h : m.visitHours) {
            // Hours are binary fractions: 8:20 is held as 8.333..., which times 60 may land just
            // under 500. Rounding gives 500 minutes and 8:20 again, where cutting off could give
            // 8:19.
            int minutes = int(std::lround(h * 60));
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s%d:%02d", times.empty() ? "" : ",", minutes / 60, minutes % 60);
            times += buf;
        }
        add("--visit-times", times);
    }
    if (m.visitMinutes != d.visitMinutes) add("--visit-minutes", num(m.visitMinutes));
    if (m.reactionSeconds != d.reactionSeconds) add("--reaction", num(m.reactionSeconds));
    if (m.swipe != d.swipe) add("--no-swipe", "");
    if (m.missChance != d.missChance) add("--miss", num(m.missChance));
    if (m.restock != d.restock) add("--restock", restockName(m.restock));
    if (m.pick != d.pick) add("--pick", pickName(m.pick));
    if (m.readSeconds != d.readSeconds) add("--read", num(m.readSeconds));
    if (m.acceptVideo != d.acceptVideo) add("--video", m.acceptVideo ? "yes" : "no");
    if (m.restart != d.restart) add("--restart", m.restart ? "yes" : "no");
    return out.empty() ? "the default player" : "player " + out;
}

// The defaults and ranges in this text are typed by hand. They have to be changed together with
// the Options defaults and the limits in parseOptions().
std::string usage() {
    return "usage: oden-sim [options]\n"
           "Plays the real game headless for days through a player model and reports what happened.\n"
           "\n"
           "Run:\n"
           "  --days N             days to play (365); stops early once every ending is reached\n"
           "  --go-on              keep playing after the last ending\n"
           "  --seed N             the game's and the player's random seed (1)\n"
           "  --clock EPOCH        when day 0 begins, UTC seconds, 2020 or later (1799020800 = 2027-01-04)\n"
           "  --data-dir DIR       an empty directory for the save (a temporary one by default)\n"
           "  --csv FILE           one row per visit\n"
           "  --json FILE          the summary, machine-readable\n"
           "  --plot DIR           money, unlocks, guests and texts over the days, as PNG (needs "
           "python3-matplotlib)\n"
           "  --log FILE           the game's own log lines\n"
           "  --no-progress        no progress bar on the terminal\n"
           "  --quiet              no summary table\n"
           "  --sweep FLAG=V1,V2   one run per value side by side, in parallel, one line each; a range\n"
           "                       A..B for whole numbers; several --sweep flags multiply\n"
           "  --jobs N             parallel runs of a sweep (all cores)\n"
           "  --label TEXT         the run's name in a sweep line\n"
           "\n"
           "Player:\n"
           "  --visits N           visits a day spread over 07:00-23:00 (default: the times below)\n"
           "  --visit-times LIST   visit times of day, e.g. 8:00,12:30,18:30,22:00 (the default)\n"
           "  --visit-minutes M    length of a visit (3)\n"
           "  --reaction S         seconds before a balloon is tapped, on average (0.8)\n"
           "  --no-swipe           tap every balloon, never swipe across a cluster\n"
           "  --miss P             chance of missing a balloon, 0..1 (0.05)\n"
           "  --restock WHEN       empty (refill an empty pot), every (every visit) or never (empty)\n"
           "  --pick WHICH         all (every unlocked ingredient), cheapest (the free ones) or\n"
           "                       unmet (the favourites of guests not met yet) (all)\n"
           "  --read S             seconds an announcement, ending or the credits are read (2.5)\n"
           "  --video yes|no       accept the reward-video offer (no)\n"
           "  --restart yes|no     end the app after each visit and start it again from the save for\n"
           "                       the next, as a phone does in the background (yes); no keeps it\n"
           "                       running in the background all the time\n";
}

// Arguments apply from left to right, so a repeated flag takes its last value, except --sweep,
// which collects. Flags not given leave `o` as the caller filled it. The first error returns false
// with `o` already partly changed. --help only sets `help`; the arguments after it are still
// checked.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error, bool& help) {
    help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on, so the loop does not take the value for a flag. The next argument is used
        // whatever it looks like, even if it starts with dashes. `a` stays bound to the flag
        // itself, so messages still name the flag after the step.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        // Returns false so that a branch can set the message and leave in one statement.
        auto bad = [&](const std::string& v) {
            error = "bad value for " + a + ": " + v;
            return false;
        };
        std::string v;
        long long n = 0;
        double x = 0;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--go-on") {
            o.goOn = true;
        } else if (a == "--no-progress") {
            o.progress = false;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--no-swipe") {
            o.model.swipe = false;
        } else if (a == "--days") {
            if (!value(v)) return false;
            if (!toInt(v, 1, 100000, n)) return bad(v);
            o.days = int(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // The upper limit is the largest 32-bit value, so the cast below loses nothing.
            if (!toInt(v, 0, 0xffffffffLL, n)) return bad(v);
            o.seed = uint32_t(n);
        } else if (a == "--clock") {
            if (!value(v)) return false;
            if (!toInt(v, EARLIEST_CLOCK, 1LL << 40, n)) return bad(v);
            o.clock = n;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--csv") {
            if (!value(o.csv)) return false;
        } else if (a == "--json") {
            if (!value(o.json)) return false;
        } else if (a == "--plot") {
            if (!value(o.plotDir)) return false;
        } else if (a == "--log") {
            if (!value(o.logFile)) return false;
        } else if (a == "--label") {
            if (!value(o.label)) return false;
        } else if (a == "--sweep") {
            if (!value(v)) return false;
            // Only the shape is tested: an equals sign with something before it. The text is
            // stored whole, with neither flag nor values checked here.
            if (v.find('=') == std::string::npos || v.find('=') == 0) return bad(v);
            o.sweep.push_back(v);
        } else if (a == "--jobs") {
            if (!value(v)) return false;
            if (!toInt(v, 1, 1024, n)) return bad(v);
            o.jobs = int(n);
        } else if (a == "--visits") {
            if (!value(v)) return false;
            if (!toInt(v, 1, 48, n)) return bad(v);
            o.model.visitsPerDay = int(n);
            // Clearing the list is what switches to evenly spread visits; without it the default
            // times would still win. Of --visits and --visit-times, the later one on the line
            // decides.
            o.model.visitHours.clear();
        } else if (a == "--visit-times") {
            if (!value(v)) return false;
            if (!toHours(v, o.model.visitHours)) return bad(v);
            // Keeps the count in step with the list.
            o.model.visitsPerDay = int(o.model.visitHours.size());
        } else if (a == "--visit-minutes") {
            if (!value(v)) return false;
            if (!toReal(v, 0.1, 240, x)) return bad(v);
            o.model.visitMinutes = x;
        } else if (a == "--reaction") {
            if (!value(v)) return false;
            if (!toReal(v, 0, 60, x)) return bad(v);
            o.model.reactionSeconds = x;
        } else if (a == "--miss") {
            if (!value(v)) return false;
            if (!toReal(v, 0, 1, x)) return bad(v);
            o.model.missChance = x;
        } else if (a == "--read") {
            if (!value(v)) return false;
            if (!toReal(v, 0, 60, x)) return bad(v);
            o.model.readSeconds = x;
        } else if (a == "--restock") {
            if (!value(v)) return false;
            if (v == "empty")
                o.model.restock = Restock::WHEN_EMPTY;
            else if (v == "every")
                o.model.restock = Restock::EVERY_VISIT;
            else if (v == "never")
                o.model.restock = Restock::NEVER;
            else
                return bad(v);
        } else if (a == "--pick") {
            if (!value(v)) return false;
            if (v == "all")
                o.model.pick = Pick::ALL;
            else if (v == "cheapest")
                o.model.pick = Pick::CHEAPEST;
            else if (v == "unmet")
                o.model.pick = Pick::UNMET;
            else
                return bad(v);
        } else if (a == "--restart") {
            if (!value(v)) return false;
            if (v == "yes")
                o.model.restart = true;
            else if (v == "no")
                o.model.restart = false;
            else
                return bad(v);
        } else if (a == "--video") {
            if (!value(v)) return false;
            if (v == "yes")
                o.model.acceptVideo = true;
            else if (v == "no")
                o.model.acceptVideo = false;
            else
                return bad(v);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Visits must not overlap one another or the next day's first.
    double length = o.model.visitMinutes * 60 + 1;
    // Tested after the loop because length and times may come in any order. The length carries one
    // second of margin.
    bool overlap = false;
    if (o.model.visitHours.empty()) {
        // The worst case is one visit shifted late and the next one early, which takes two jitters
        // off the slot. 8 visits have slots of 7200 s, leaving 4800 s for each.
        double slot = 16.0 * 3600 / o.model.visitsPerDay;
        overlap = length > slot - 2 * maxJitter(slot);
    } else {
        const std::vector<double>& h = o.model.visitHours;
        for (size_t k = 0; k < h.size(); ++k) {
            // The last visit is measured against the first one of the next day, 86400 s on: from
            // 22:00 to 8:00 there are 115200 - 79200 = 36000 s. A single visit is compared with
            // itself a day later.
            double next = k + 1 < h.size() ? h[k + 1] * 3600 : h[0] * 3600 + 86400;
            if (h[k] * 3600 + length > next) overlap = true;
        }
    }
    if (overlap) {
        error = "visits overlap: make them shorter or fewer";
        return false;
    }
    return true;
}

// Gives seconds from the start of the day, in ascending order. Fixed times ignore both the day and
// the seed.
std::vector<double> visitTimes(const ModelOptions& m, int day, uint32_t seed) {
    std::vector<double> out;
    if (!m.visitHours.empty()) {
        for (double h : m.visitHours)
            out.push_back(h * 3600);
        return out;
    }
    // Evenly over 07:00-23:00, each visit up to 20 minutes early or late.
    std::seed_seq seq{seed, uint32_t(day), 0x5157u};
    // The generator is built anew from seed and day on each call, so a day's times depend on
    // neither the order of calls nor other random draws.
    std::mt19937 rng(seq);
    int n = m.visitsPerDay;
    double slot = 16.0 * 3600 / n;
    double jitter = maxJitter(slot);
    // Each visit sits in the middle of its slot before the shift. With 4 visits the slot is 14400
    // s and the first is due at 25200 + 7200 = 32400 s, 9:00, so it falls between 8:40 and 9:20.
    for (int k = 0; k < n; ++k)
        out.push_back(7 * 3600 + slot * (k + 0.5) + engine::uniformDouble(rng, -jitter, jitter));
    return out;
}

} // namespace sim
