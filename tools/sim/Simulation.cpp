/*
 * Plays a run visit by visit through an Observed wrapper, whose around() compares the record
 * before and after each input. That comparison feeds the idle time, the ledger and, through
 * observe(), the first-time stamps and money totals. After a visit, run() fills a row with tally()
 * and checks the record against the ledger gathered since the previous check. An invariant broken
 * by a visit still gets closing totals, while a failed boot or restart, or a lost record, returns
 * at once. The last functions turn stamped seconds into days.
 */
#include "Simulation.h"

#include "Invariants.h"
#include "Player.h"
#include "Screen.h"

#include "BalloonData.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "Guest.h"
#include "GuestMan.h"
#include "PlayerRecord.h"

#include "engine/Clock.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace sim {

Summary::Summary() {
    std::fill(std::begin(unlockAt), std::end(unlockAt), -1.0);
    std::fill(std::begin(metAt), std::end(metAt), -1.0);
    // The 12 rows of 3 lie back to back, so one fill of 36 covers the table.
    std::fill(&regularAt[0][0], &regularAt[0][0] + 36, -1.0);
    std::fill(std::begin(endingAt), std::end(endingAt), -1.0);
}

// The driver as the player model sees it, noting after every input what the
// record gained (unlocks, guests, levels, endings, money in and out, pot idle).
class Observed : public GameDriver {
public:
    Observed(GameDriver& inner, Simulation& sim, int64_t clock0) : _in(inner), _sim(sim), _clock0(clock0) {}
    bool boot(const BootOptions& o, std::string& e) override { return _in.boot(o, e); }
    void frames(int n) override {
        around([&] { _in.frames(n); });
    }
    void tap(Point p) override {
        around([&] { _in.tap(p); });
    }
    void drag(Point a, Point b, double s) override {
        around([&] { _in.drag(a, b, s); });
    }
    void back() override {
        around([&] { _in.back(); });
    }
    void away(double s) override {
        around([&] { _in.away(s); });
    }
    void code(int n) override {
        around([&] { _in.code(n); });
    }
    bool restart(double s, uint32_t seed, std::string& e) override {
        bool ok = false;
        around([&] { ok = _in.restart(s, seed, e); });
        return ok;
    }
    void quit() override { _in.quit(); }
    int64_t frameCount() const override { return _in.frameCount(); }
    const char* name() const override { return _in.name(); }

private:
    // The record is copied before the call because f() changes it in place. With no record
    // beforehand there is nothing to compare, so idle time and ledger are left alone.
    template <class F> void around(F f) {
        const PlayerRecordData* r = liveRecord();
        double t0 = engine::Clock::now().toSeconds();
        if (r) _before = *r;
        bool had = r != nullptr;
        f();
        double t1 = engine::Clock::now().toSeconds();
        // The pot lasts potTime seconds from the start of the call; the rest is idle. If 600 s
        // pass with 200 left, 400 are added; if 100 pass, the negative result is clamped to 0.
        if (had) _sim._idle += std::max(0.0, (t1 - t0) - double(_before.potTime));
        // A restart leaves a new record behind: the old pointer is not read again.
        if (const PlayerRecordData* after = liveRecord(); had && after)
            Invariants::account(_before, *after, _sim._ledger);
        _sim.observe(t1 - double(_clock0));
    }
    GameDriver& _in;
    Simulation& _sim;
    int64_t _clock0;
    PlayerRecordData _before{};
};

Simulation::Simulation(const Options& options) : _o(options) {
    _summary.seed = options.seed;
    _summary.clock = options.clock;
    _summary.daysAsked = options.days;
    // A guest's array ends at the entry whose id is 0, and a null array counts as empty. The other
    // loops over this data rely on the same rule.
    for (int g = 0; g < 12; ++g)
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d) {
            ++_summary.textsTotal;
            if (d->ownerLine > 0) ++_summary.ownerLinesTotal;
        }
}

void Simulation::observe(double t) {
    const PlayerRecordData* r = liveRecord();
    if (!r) return;
    Summary& s = _summary;
    // Stamps are written only while still negative, so the first sighting stands. The first six
    // foods get 0 whenever they are seen, as they are there from the start.
    for (int i = 0; i < r->foodCount && i < 18; ++i)
        if (s.unlockAt[i] < 0) s.unlockAt[i] = i < 6 ? 0 : t;
    for (int g = 0; g < 12; ++g) {
        // Negative points mean a guest not yet met, who is skipped for levels and endings too; 0
        // points is already a meeting.
        int p = r->guestPoints[g];
        if (p < 0) continue;
        if (s.metAt[g] < 0) s.metAt[g] = t;
        // A jump of several levels within one input stamps each level passed with the same time.
        for (int l = 0; l < Guest::GetRegularLevel(p) && l < 3; ++l)
            if (s.regularAt[g][l] < 0) s.regularAt[g][l] = t;
        if (r->endingOpen[g] && s.endingAt[g] < 0) s.endingAt[g] = t;
    }
    // Only the net change per input is seen: 300 in and 100 out within one call count as 200
    // earned and nothing spent.
    if (r->money > _lastMoney) _earned += r->money - _lastMoney;
    if (r->money < _lastMoney) _spent += _lastMoney - r->money;
    _lastMoney = r->money;
}

// Flags 0, 0, 1, 1 give 2. A text with no flag set falls to 3, which keeps the result a valid
// index into textsByFeel.
int lowestFeel(const BalloonData& d) {
    for (int f = 0; f < 4; ++f)
        if (d.feel[f]) return f;
    return 3;
}

namespace {

// The counters are added to, not reset, so the row must come in fresh.
void tally(const PlayerRecordData& r, VisitRow& row) {
    row.money = r.money;
    row.foodCount = r.foodCount;
    row.potLeft = r.potTime;
    for (int g = 0; g < 12; ++g) {
        if (r.guestPoints[g] >= 0) ++row.guestsMet;
        if (r.endingOpen[g]) ++row.endings;
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d) {
            if (r.textCount[g][d->GetIndex()] <= 0) continue;
            ++row.texts;
            ++row.textsByFeel[lowestFeel(*d)];
            if (d->ownerLine > 0) ++row.ownerLines;
        }
    }
}

} // namespace

bool Simulation::run(GameDriver& inner, std::string& error) {
    // Days are UTC days: day 0 is the one the clock starts in, and a visit
    // time that day before the clock is skipped.
    const int64_t day0 = _o.clock - ((_o.clock % 86400) + 86400) % 86400;
    // day0 is rounded down even for a negative clock: 90000 gives 86400, and -100 gives -86400.
    Observed game(inner, *this, day0);
    Player player(_o.model, _o.seed);
    Invariants invariants;
    bool booted = false;
    // 3600 frames make a minute, at 60 a second, so 2.5 minutes is 9000 frames. Even a zero-length
    // visit gets one.
    const int64_t visitFrames = std::max<int64_t>(1, std::llround(_o.model.visitMinutes * 3600));
    double lastHours = 0;
    for (int day = 0; day < _o.days; ++day) {
        std::vector<double> times = visitTimes(_o.model, day, _o.seed);
        for (size_t v = 0; v < times.size(); ++v) {
            double start = double(day0) + day * 86400.0 + times[v];
            if (start < double(_o.clock)) continue;
            if (!booted) {
                BootOptions b{_o.dataDir, _o.seed, int64_t(std::floor(start))};
                if (!game.boot(b, error)) return false;
                booted = true;
                // The record the app starts with: the first visit's money is checked against it.
                if (const PlayerRecordData* r0 = liveRecord()) {
                    std::string broken = invariants.check(*r0, look().seated, 0, Ledger());
                    if (!broken.empty()) {
                        _summary.failure = "the start: " + broken;
                        error = "invariant broken on " + _summary.failure;
                        return false;
                    }
                }
            } else {
                // A visit may run past the start of the next; the wait is then 0, as the clock
                // cannot go back.
                double away = std::max(0.0, start - engine::Clock::now().toSeconds());
                if (_o.model.restart) {
                    // Each start of the app seeds the game afresh, as a phone's would.
                    std::seed_seq seq{_o.seed, uint32_t(_summary.visits), 0x7265u};
                    uint32_t seed = 0;
                    // Seeded from the run's seed and the visits so far, so restarts differ from
                    // each other but repeat exactly when the run is repeated.
                    seq.generate(&seed, &seed + 1);
                    if (!game.restart(away, seed, error)) return false;
                    ++_summary.restarts;
                } else {
                    game.away(away);
                }
            }
            // Taken after the time away, so a row holds only money moved during the visit itself,
            // while the summary totals also include changes made between visits.
            long long earned0 = _earned, spent0 = _spent;
            VisitActions a = player.playVisit(game, visitFrames);
            const PlayerRecordData* r = liveRecord();
            if (!r) {
                error =
                    "the stall is gone after day " + std::to_string(day) + " visit " + std::to_string(v + 1);
                return false;
            }
            VisitRow row;
            row.day = day;
            row.visit = int(v) + 1;
            row.hours = (engine::Clock::now().toSeconds() - double(day0)) / 3600;
            row.earned = int(_earned - earned0);
            row.spent = int(_spent - spent0);
            row.bills = a.bills;
            row.taps = a.taps;
            row.swipes = a.swipes;
            row.missed = a.missed;
            row.purchases = a.purchases;
            row.notices = a.notices;
            row.idleHours = _idle / 3600;
            Screen s = look();
            row.seated = s.seated;
            row.balloons = int(s.balloons.size());
            // Counts balloons in any state, for the invariants; row.balloons has only the floating
            // ones.
            int live = 0;
            if (GameMan::IsAlive() && GameMan::GetInstance()->GetBalloonMan())
                live = int(GameMan::GetInstance()->GetBalloonMan()->GetBalloons().size());
            tally(*r, row);
            _rows.push_back(row);
            _summary.bills += a.bills;
            _summary.purchases += a.purchases;
            _summary.videos += a.videos;
            ++_summary.visits;
            lastHours = row.hours;
            std::string broken = invariants.check(*r, s.seated, live, _ledger);
            // Emptied after each check, so the next ledger spans the coming time away and the
            // visit after it.
            _ledger = Ledger();
            if (!broken.empty()) {
                _summary.failure =
                    "day " + std::to_string(day) + " visit " + std::to_string(v + 1) + ": " + broken;
                error = "invariant broken on " + _summary.failure;
                // Leaves only the visit loop; the test after the progress call ends the day loop.
                // The failing visit's row is already stored.
                break;
            }
            if (row.endings == 12 && !_o.goOn) break;
        }
        if (_progress) _progress({day + 1, _o.days, game.frameCount()});
        if (!_summary.failure.empty()) break;
        if (!_rows.empty() && _rows.back().endings == 12 && !_o.goOn) break;
    }
    // Read afresh from the final record rather than from the last row, and before quit() ends the
    // game.
    if (const PlayerRecordData* r = liveRecord()) {
        VisitRow last;
        tally(*r, last);
        _summary.textsCollected = last.texts;
        _summary.ownerLinesReadable = last.ownerLines;
        _summary.endings = last.endings;
        _summary.money = r->money;
        for (int g = 0; g < 12; ++g)
            for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d) {
                if (r->textCount[g][d->GetIndex()] > 0)
                    ++_summary.textsByGuest[g];
                else
                    _summary.missing.push_back(d->id);
            }
    }
    _summary.driver = inner.name();
    // Runs to the end of the last visit, not to the days asked for: 36 hours give 1.5.
    _summary.daysPlayed = lastHours / 24;
    _summary.frames = game.frameCount();
    _summary.earned = _earned;
    _summary.spent = _spent;
    _summary.idleHours = _idle / 3600;
    game.quit();
    return _summary.failure.empty();
}

namespace {

// Smallest reached time among the entries `keep` accepts, in days: 172800 gives 2. Unreached
// entries are skipped, or their -1 would win.
double minDay(const double* at, int n, const std::function<bool(int)>& keep) {
    double best = -1;
    for (int i = 0; i < n; ++i)
        if (keep(i) && at[i] >= 0 && (best < 0 || at[i] < best)) best = at[i];
    return best < 0 ? -1 : best / 86400;
}

// A guest who can come from the start: a favourite among the first six ingredients.
bool starter(int g) {
    const int* fav = GuestMan::GetFavoriteFood(g);
    return fav && (fav[0] < 6 || fav[1] < 6);
}

} // namespace

// The first six foods are stamped 0 and would always come first, so they are left out.
double firstUnlockDay(const Summary& s) {
    return minDay(s.unlockAt, 18, [](int i) { return i >= 6; });
}
// Starters are left out for a like reason: meeting them needs no new ingredient.
double firstNewGuestDay(const Summary& s) {
    return minDay(s.metAt, 12, [](int g) { return !starter(g); });
}
double firstEndingDay(const Summary& s) {
    return minDay(s.endingAt, 12, [](int) { return true; });
}
// One ending still unreached makes the answer -1, since there is no last day until all twelve are
// open.
double lastEndingDay(const Summary& s) {
    double last = -1;
    for (double t : s.endingAt) {
        if (t < 0) return -1;
        last = std::max(last, t);
    }
    return last / 86400;
}

} // namespace sim
