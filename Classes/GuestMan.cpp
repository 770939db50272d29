#include "GuestMan.h"

#include "BalloonMan.h"
#include "GameMan.h"
#include "Guest.h"
#include "Kexmanager.h"
#include "PlayerRecord.h"

#include "engine/Log.h"
#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

using namespace engine;

// exclusive flags by guest 0..11
#define EX(...)                                                                                              \
    { __VA_ARGS__ }
const GuestAppearTable GUEST_APPEAR_TABLE[12] = {
    {0, {1, 3}, EX(1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0), 100},
    {1, {4, 5}, EX(1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0), 100},
    {2, {0, 2}, EX(0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0), 100},
    {3, {4, 1}, EX(0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0), 100},
    {4, {2, 0}, EX(0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0), 100},
    {5, {12, 13}, EX(0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0), 100},
    {6, {5, 3}, EX(0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0), 100},
    {7, {6, 9}, EX(0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0), 100},
    {8, {14, 15}, EX(0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0), 100},
    {9, {16, 17}, EX(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 100},
    {10, {7, 10}, EX(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0), 100},
    {11, {8, 11}, EX(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1), 100},
};
#undef EX

static PlayerRecordData& Rec() {
    return GameMan::GetInstance()->GetPlayerRecord()->data;
}

GuestMan::GuestMan() = default;

GuestMan::~GuestMan() {
    Destroy();
}

void GuestMan::Init() {
    PlayerRecordData& r = Rec();
    for (int seat = 0; seat < 3; ++seat) {
        int g = r.seatGuest[seat];
        if (g == -1) continue;
        if (g < 0 || g > 11) {
            log("seat %d: unknown guest %d, seat freed", seat, g);
            r.seatGuest[seat] = -1;
            continue;
        }
        delete _guests[seat];
        _guests[seat] = new Guest(g, seat);
        _guests[seat]->SetStatus(r.seatStatus[seat]);
    }
}

void GuestMan::Destroy() {
    for (Guest*& g : _guests) {
        delete g;
        g = nullptr;
    }
}

namespace {

bool g_settledShortcut = true;
long g_steps = 0;

// Everything a one-minute step reads and writes: the record, the seats, the
// balloons on screen, the reward passes and the random engine.
struct StepState {
    PlayerRecordData record;
    float appearTimer = 0;
    std::vector<int> recent;
    const Guest* guests[3] = {};
    int status[3] = {}, feel[3] = {};
    std::vector<Balloon*> balloons;
    bool rewardBonus = false;
    int bonusCount = 0;
    size_t requests = 0;
    std::mt19937 random;

    bool operator==(const StepState& o) const {
        for (int j = 0; j < 3; ++j)
            if (guests[j] != o.guests[j] || status[j] != o.status[j] || feel[j] != o.feel[j]) return false;
        return appearTimer == o.appearTimer && recent == o.recent && balloons == o.balloons &&
               rewardBonus == o.rewardBonus && bonusCount == o.bonusCount && requests == o.requests &&
               std::memcmp(&record, &o.record, sizeof record) == 0 && random == o.random;
    }
};

} // namespace

void GuestMan::SetSettledShortcut(bool on) {
    g_settledShortcut = on;
}

bool GuestMan::IsSettledShortcut() {
    return g_settledShortcut;
}

long GuestMan::StepsRun() {
    return g_steps;
}

void GuestMan::Update(float dt) {
    // Counted in double: in float, 60 s vanishes against an absence of decades
    // and the loop would never end.
    GuestStepContext context = GuestStepContext::Current();
    auto state = [&](StepState& s) {
        std::memcpy(&s.record, context.record, sizeof s.record);
        s.appearTimer = _appearTimer;
        s.recent = _recentGuests;
        for (int j = 0; j < 3; ++j) {
            s.guests[j] = _guests[j];
            s.status[j] = _guests[j] ? _guests[j]->GetStatus() : -1;
            s.feel[j] = _guests[j] ? _guests[j]->GetFeel() : -1;
        }
        s.balloons = context.balloons ? context.balloons->GetBalloons() : std::vector<Balloon*>();
        s.rewardBonus = context.kex && context.kex->rewardBonus;
        s.bonusCount = context.kex ? context.kex->bonusCount : 0;
        s.requests = context.game->GetWindowRequests().size();
        s.random = context.game->GetRandomEngine();
    };
    const double interval = GUEST_APPEAR_INTERVAL;
    bool watch = g_settledShortcut && dt > 2 * interval;
    StepState before, after;
    double rest = dt;
    // One step in so many is looked at whole: the look costs more than a step.
    const long LOOK_EVERY = 1024;
    for (long n = 1; rest > 0; ++n) {
        if (g_settledShortcut && IsIdle(context)) {
            IdleAway(rest, context);
            break;
        }
        float step = float(std::min(rest, interval));
        bool look = watch && n % LOOK_EVERY == 0 && rest > interval;
        if (look) state(before);
        UpdateImpl(step, context);
        ++g_steps;
        rest -= step;
        if (look && rest >= interval) {
            state(after);
            // Settled: the whole minutes left change nothing; only the last, shorter step remains.
            if (after == before) rest = std::fmod(rest, interval);
        }
    }
}

int GuestMan::FreeSeats() const {
    return int(std::count(std::begin(_guests), std::end(_guests), nullptr));
}

bool GuestMan::IsIdle(const GuestStepContext& step) const {
    for (Guest* g : _guests)
        if (g && !g->IsWaiting(step)) return false;
    const int freeSeats = FreeSeats();
    // Every arrival try would roll and fail: with an empty pot, or when nobody
    // in the table may sit beside the guests there are.
    const GuestAppearTable* candidates[12];
    return freeSeats == 0 || step.record->potTime <= 0 || Candidates(*step.record, candidates) == 0;
}

namespace {

// `n` arrival rolls, each as GetAppearGuestNumber's Range(0, 100) makes it.
void Roll(std::mt19937& random, long n) {
    for (; n > 0; --n)
        engine::uniformInt(random, 0, 99);
}

// A clock after `minutes` whole minutes of t = t + 60 in float, each rounded,
// as that many one-minute waits leave it. Below 64, and across the edges of
// the powers of two, minute by minute; within one power of two, where a float
// has a fixed spacing u, a sum below the next power rounds to a multiple of u,
// ties to even (u = 8: 60 is 7.5 u), so after one step inside it every step
// adds the same, and a run of them is one multiplication.
float AfterMinutes(float t, double minutes) {
    const float minute = GuestMan::GUEST_APPEAR_INTERVAL;
    while (minutes > 0) {
        float next = t + minute;
        // Standing still (NaN too): so it stays.
        if (!(next != t)) return t;
        minutes -= 1;
        bool inside = t >= 64 && std::ilogb(t) == std::ilogb(next);
        t = next;
        if (!inside || minutes <= 0) continue;
        double add = double(t + minute) - double(t);
        // Stop 128 short of the next power, where a sum may round past it.
        double top = std::ldexp(1.0, std::ilogb(t) + 1) - 128;
        double run = std::min(std::floor((top - double(t)) / add), minutes);
        if (run <= 0) continue;
        t = float(double(t) + run * add);
        minutes -= run;
    }
    return t;
}

} // namespace

void GuestMan::IdleAway(double rest, const GuestStepContext& step) {
    // Nothing an idle step reads changes until the frame is over (a wait only
    // grows a stay, the balloons move after the guests, the pot is drawn down
    // after them): every step is UpdateImpl's with nobody arriving, the
    // guests' clocks moving as Wait moves them, and the rolls of the tries.
    // Each clock runs on its own, and the arrival clock alone decides the rolls.
    const double interval = GUEST_APPEAR_INTERVAL;
    PlayerRecordData& r = *step.record;
    const int freeSeats = FreeSeats();
    const float pass = freeSeats ? GUEST_APPEAR_INTERVAL / (2 * freeSeats) : 0;
    std::mt19937& random = step.game->GetRandomEngine();
    long rolling = IDLE_ROLL_MINUTES;
    while (rest > 0) {
        float dt = float(std::min(rest, interval));
        float before = _appearTimer;
        long rolls = 0;
        _appearTimer += dt;
        if (freeSeats == 0) {
            _appearTimer = 0;
        } else {
            while (_appearTimer > pass) {
                _appearTimer -= pass;
                rolls += freeSeats;
            }
        }
        for (Guest* g : _guests)
            if (g) g->Wait(dt, r.seatStatus);
        if (rolling > 0) {
            Roll(random, rolls);
            --rolling;
        }
        rest -= dt;
        // Compared as bits, so a NaN stands still too.
        if (rest >= interval && std::memcmp(&before, &_appearTimer, sizeof before) == 0) {
            // The arrival clock stands: every whole minute left rolls as this
            // one did, and the guests' clocks go on by themselves.
            double minutes = std::floor(rest / interval);
            long rolled = long(std::min(minutes, double(rolling)));
            Roll(random, rolled * rolls);
            rolling -= rolled;
            for (Guest* g : _guests)
                if (g) g->WaitMinutes(minutes, r.seatStatus, AfterMinutes);
            rest = std::fmod(rest, interval);
        }
    }
}

void GuestMan::UpdateImpl(float dt) {
    UpdateImpl(dt, GuestStepContext::Current());
}

void GuestMan::UpdateImpl(float dt, const GuestStepContext& step) {
    PlayerRecordData& r = *step.record;
    _appearTimer += dt;
    int freeSeats = FreeSeats();
    while (freeSeats > 0 && _appearTimer > GUEST_APPEAR_INTERVAL / (2 * freeSeats)) {
        _appearTimer -= GUEST_APPEAR_INTERVAL / (2 * freeSeats);
        for (int j = 0; j < 3; ++j) {
            if (_guests[j]) continue;
            int g = GetAppearGuestNumber(freeSeats);
            if (g == -1) continue;
            _recentGuests.insert(_recentGuests.begin(), g);
            if (_recentGuests.size() > 3) _recentGuests.resize(3);
            --freeSeats;
            _guests[j] = new Guest(g, j);
            _guests[j]->InitSeat();
            r.seatGuest[j] = g;
            break;
        }
    }
    if (freeSeats == 0) _appearTimer = 0;
    for (int j = 0; j < 3; ++j) {
        if (!_guests[j]) continue;
        _guests[j]->Update(dt, step);
        if (_guests[j]->IsTerm()) {
            delete _guests[j];
            _guests[j] = nullptr;
        }
    }
}

int GuestMan::Candidates(const PlayerRecordData& r, const GuestAppearTable* (&out)[12]) const {
    int count = 0;
    for (const GuestAppearTable& row : GUEST_APPEAR_TABLE) {
        if (row.weight <= 0) continue;
        bool excluded = false;
        for (Guest* g : _guests)
            if (g && row.exclusive[g->GetGuestIndex()]) excluded = true;
        if (excluded) continue;
        if (!r.foodInPot[row.favoriteFood[0]] && !r.foodInPot[row.favoriteFood[1]]) continue;
        out[count++] = &row;
    }
    return count;
}

int GuestMan::GetAppearGuestNumber(int freeSeats) {
    GameMan* gm = GameMan::GetInstance();
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    int roll = gm->Range(0, 100);
    if (roll > 34 * freeSeats) return -1;
    if (r.potTime <= 0) return -1;
    const GuestAppearTable* candidates[12];
    int count = Candidates(r, candidates), total = 0;
    for (int i = 0; i < count; ++i)
        total += candidates[i]->weight;
    if (count == 0) return -1;
    int pick = gm->Range(0, total);
    int chosen = candidates[count - 1]->guest;
    for (int i = 0; i < count; ++i) {
        if (pick < candidates[i]->weight) {
            chosen = candidates[i]->guest;
            break;
        }
        pick -= candidates[i]->weight;
    }
    auto it = std::find(_recentGuests.begin(), _recentGuests.end(), chosen);
    if (it != _recentGuests.end()) {
        _recentGuests.erase(it);
        return -1;
    }
    return chosen;
}

void GuestMan::Exit(int seat) {
    if (seat < 0 || seat > 2 || !_guests[seat]) return;
    _guests[seat]->Exit();
    Rec().seatGuest[seat] = -1;
}

bool GuestMan::IsGuestExist(int g) const {
    for (Guest* guest : _guests)
        if (guest && guest->GetGuestIndex() == g) return true;
    return false;
}

const int* GuestMan::GetFavoriteFood(int g) {
    if (g < 0 || g > 11) return nullptr;
    return GUEST_APPEAR_TABLE[g].favoriteFood;
}
