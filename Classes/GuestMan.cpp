#include "GuestMan.h"

#include "GameMan.h"
#include "Guest.h"
#include "PlayerRecord.h"

#include "engine/Log.h"

#include <algorithm>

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

void GuestMan::Update(float dt) {
    // Counted in double: in float, 60 s vanishes against an absence of decades
    // and the loop would never end.
    GuestStepContext context = GuestStepContext::Current();
    double rest = dt;
    while (rest > 0) {
        // Every seat taken and every guest waiting: nothing the steps read
        // changes until this frame is over (a wait only grows his stay, the
        // balloons move after the guests), so what is left of the absence only
        // moves the guests' clocks, step by step as below.
        if (_guests[0] && _guests[1] && _guests[2] && _guests[0]->IsWaiting(context) &&
            _guests[1]->IsWaiting(context) && _guests[2]->IsWaiting(context)) {
            int32_t* seatStatus = context.record->seatStatus;
            while (rest > 0) {
                float step = float(std::min(rest, double(GUEST_APPEAR_INTERVAL)));
                for (Guest* g : _guests)
                    g->Wait(step, seatStatus);
                rest -= step;
            }
            _appearTimer = 0;
            break;
        }
        float step = float(std::min(rest, double(GUEST_APPEAR_INTERVAL)));
        UpdateImpl(step, context);
        rest -= step;
    }
}

void GuestMan::UpdateImpl(float dt) {
    UpdateImpl(dt, GuestStepContext::Current());
}

void GuestMan::UpdateImpl(float dt, const GuestStepContext& step) {
    PlayerRecordData& r = *step.record;
    _appearTimer += dt;
    int freeSeats = 0;
    for (Guest* g : _guests)
        if (!g) ++freeSeats;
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

int GuestMan::GetAppearGuestNumber(int freeSeats) {
    GameMan* gm = GameMan::GetInstance();
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    int roll = gm->Range(0, 100);
    if (roll > 34 * freeSeats) return -1;
    if (r.potTime <= 0) return -1;
    const GuestAppearTable* candidates[12];
    int count = 0, total = 0;
    for (const GuestAppearTable& row : GUEST_APPEAR_TABLE) {
        if (row.weight <= 0) continue;
        bool excluded = false;
        for (Guest* g : _guests)
            if (g && row.exclusive[g->GetGuestIndex()]) excluded = true;
        if (excluded) continue;
        if (!r.foodInPot[row.favoriteFood[0]] && !r.foodInPot[row.favoriteFood[1]]) continue;
        candidates[count++] = &row;
        total += row.weight;
    }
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
