// One simulated run: the game booted at day 0's first visit, then visit after
// visit with the app in the background between them, the record's invariants
// checked after each visit, and what happened gathered for the reports.
#pragma once

#include "GameDriver.h"
#include "Invariants.h"
#include "Options.h"

#include <cstdint>

struct BalloonData;
#include <functional>
#include <string>
#include <vector>

namespace sim {

struct VisitRow {
    int day = 0, visit = 0;
    double hours = 0; // since day 0's midnight (UTC), at the visit's end
    int money = 0, earned = 0, spent = 0;
    int foodCount = 0, guestsMet = 0, texts = 0, ownerLines = 0, endings = 0;
    int bills = 0, taps = 0, swipes = 0, missed = 0, purchases = 0, notices = 0;
    double potLeft = 0, idleHours = 0; // idle: cumulative pot-empty hours
    int seated = 0, balloons = 0;
    // Texts collected by the lowest feel level they can be said at.
    int textsByFeel[4] = {};
};

// The lowest feel level (0..3) a text can be said at.
int lowestFeel(const BalloonData& d);

// Times are seconds since the UTC midnight that begins day 0; -1 = not reached.
struct Summary {
    std::string driver;
    uint32_t seed = 0;
    int64_t clock = 0;
    int daysAsked = 0;
    double daysPlayed = 0;
    int visits = 0;
    int64_t frames = 0;
    double unlockAt[18];
    double metAt[12];
    double regularAt[12][3];
    double endingAt[12];
    int textsByGuest[12] = {};
    // Texts never collected, by id, for the table's list of what blocks them.
    std::vector<int> missing;
    int textsCollected = 0, textsTotal = 0, ownerLinesReadable = 0, ownerLinesTotal = 0, endings = 0;
    int money = 0;
    long long earned = 0, spent = 0;
    double idleHours = 0;
    int bills = 0, purchases = 0, videos = 0;
    int restarts = 0;    // the app ended and started again from the save
    std::string failure; // a broken invariant: "day D visit V: field ..."
    Summary();
};

struct Progress {
    int day, days;
    int64_t frames;
};

class Simulation {
public:
    explicit Simulation(const Options& options);
    // Plays the run; false when the game could not start or an invariant broke
    // (the summary's `failure` says which).
    bool run(GameDriver& game, std::string& error);
    void onProgress(std::function<void(const Progress&)> f) { _progress = std::move(f); }

    const Summary& summary() const { return _summary; }
    const std::vector<VisitRow>& rows() const { return _rows; }

private:
    void observe(double t);
    Options _o;
    Summary _summary;
    std::vector<VisitRow> _rows;
    std::function<void(const Progress&)> _progress;
    friend class Observed;
    double _idle = 0;
    long long _earned = 0, _spent = 0;
    int _lastMoney = 0;
    Ledger _ledger;
};

// What the summary would print as the first day of each milestone (for tests
// and the sweep line): days, or -1.
double firstUnlockDay(const Summary& s);
double firstNewGuestDay(const Summary& s);
double firstEndingDay(const Summary& s);
double lastEndingDay(const Summary& s);

} // namespace sim
