/*
 * Owns the live balloons and mirrors the floating ones into the player record. Init rebuilds
 * balloons from the saved slots through AddText, and Update then rewrites those slots from the
 * list each frame. Init therefore has to run before the first Update, which would otherwise clear
 * the saved ids. A balloon enters through Add and leaves in Update once it reports its end, and
 * the per-seat counts change at those two points.
 */
#include "BalloonMan.h"

#include "Balloon.h"
#include "BalloonData.h"
#include "GameMan.h"
#include "PlayerRecord.h"

#include "engine/Log.h"

using namespace engine;

const BalloonData* BalloonMan::GetBalloonDataArray(int g) {
    if (g < 0 || g > 11) return nullptr;
    return BALLOON_DATA[g];
}

// Searches each guest's list up to its closing id 0, so an id of 0 or an unknown one gives null.
const BalloonData* BalloonMan::GetBalloonData(int id) {
    for (int g = 0; g < 12; ++g)
        for (const BalloonData* d = BALLOON_DATA[g]; d->id != 0; ++d)
            if (d->id == id) return d;
    return nullptr;
}

BalloonMan::BalloonMan() {
    Balloon::Init(Rect(-256, -96, 512, 464));
}

BalloonMan::~BalloonMan() {
    for (Balloon* b : _balloons)
        delete b;
    _balloons.clear();
    for (int& n : _seatBalloons)
        n = 0;
}

void BalloonMan::Init() {
    PlayerRecordData& r = GameMan::GetInstance()->GetPlayerRecord()->data;
    for (int i = 0; i < MAX_BALLOONS; ++i) {
        int id = r.balloonDataId[i];
        int seat = r.balloonSeat[i];
        // Id 0 marks an empty slot. The seat must be 0 to 2.
        if (id == 0 || seat > 2 || seat < 0) continue;
        const BalloonData* data = GetBalloonData(id);
        if (!data) {
            log("balloon slot %d: unknown snippet %d skipped", i, id);
            continue;
        }
        AddText(seat, data, r.balloonAge[i]);
    }
}

Balloon* BalloonMan::AddText(int seat, const BalloonData* data, float age) {
    Balloon* b = Balloon::create(data, seat);
    b->SetAge(age);
    // Said while away or restored: it shows up already drifted, not rising from the seat.
    if (age != 0) {
        GameMan* gm = GameMan::GetInstance();
        const Rect& area = Balloon::GetRange();
        b->Velocity() = Vec2::ZERO;
        float x = gm->Range(area.getMinX(), area.getMaxX());
        float y = gm->Range(area.getMinY(), area.getMaxY());
        b->setPosition(Vec2(x, y));
    }
    Add(b);
    return b;
}

// Takes ownership: the balloon is deleted in Update or in the destructor.
void BalloonMan::Add(Balloon* b) {
    _balloons.push_back(b);
    int seat = b->GetSeat();
    if (seat >= 0 && seat < 3) ++_seatBalloons[seat];
}

void BalloonMan::Update(float dt) {
    PlayerRecordData& r = GameMan::GetInstance()->GetPlayerRecord()->data;
    int slot = 0;
    for (size_t ia = 0; ia < _balloons.size(); ++ia) {
        Balloon* a = _balloons[ia];
        // A touched balloon is no longer saved and neither pushes nor is pushed.
        if (a->GetState() != Balloon::BALLOON_FLOATING) continue;
        // Slots are filled without gaps, and the age saved is the one before this frame's step.
        if (slot < MAX_BALLOONS) {
            r.balloonDataId[slot] = a->GetData()->id;
            r.balloonSeat[slot] = a->GetSeat();
            r.balloonAge[slot] = a->GetAge();
            ++slot;
        }
        for (size_t ib = ia; ib < _balloons.size(); ++ib) {
            Balloon* b = _balloons[ib];
            if (b->GetState() != Balloon::BALLOON_FLOATING) continue;
            float dx = a->GetPos().x - b->GetPos().x;
            float dy = a->GetPos().y - b->GetPos().y;
            float d2 = dx * dx + dy * dy;
            if (d2 < _repelDistSq) {
                // Two balloons on the same spot have no direction to part in, so dx becomes 1: kx
                // is 4095 * 0.0005 = 2.0475, and they are pushed apart sideways by that much each.
                if (d2 == 0) dx = 1;
                float kx = (4096 - dx) * 0.0005f;
                a->Velocity().x += dx * kx;
                b->Velocity().x -= dx * kx;
                float ky = (4096 - dy) * 0.0005f;
                a->Velocity().y += dy * ky;
                b->Velocity().y -= dy * ky;
            }
        }
    }
    // Clearing the id is enough, since Init skips such a slot whatever its seat and age hold.
    for (int i = slot; i < MAX_BALLOONS; ++i)
        r.balloonDataId[i] = 0;
    for (size_t i = 0; i < _balloons.size();) {
        Balloon* b = _balloons[i];
        b->Update(dt);
        if (b->IsTerm()) {
            int seat = b->GetSeat();
            // Same range test as in Add, so the count stays matched.
            if (seat >= 0 && seat < 3) --_seatBalloons[seat];
            delete b;
            // The next balloon moves into index i, so i advances only when nothing was erased.
            _balloons.erase(_balloons.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void BalloonMan::Touched(const Vec2& point) {
    for (Balloon* b : _balloons) {
        if (b->GetState() != Balloon::BALLOON_FLOATING) continue;
        if (b->GetPos().distanceSquared(point) < HIT_RADIUS_SQ) {
            b->Touched();
            // One touch reaches one balloon at most, the earliest in the list where circles
            // overlap.
            return;
        }
    }
}

bool BalloonMan::IsBusy() const {
    for (const Balloon* b : _balloons)
        if (b->GetState() == Balloon::BALLOON_COLLECTING) return true;
    return false;
}

const BalloonData* BalloonMan::GetNewBalloonData(int g) const {
    PlayerRecordData& r = GameMan::GetInstance()->GetPlayerRecord()->data;
    for (const Balloon* b : _balloons) {
        const BalloonData* d = b->GetData();
        if (d->GetGuest() != g) continue;
        // A count of 0 marks a snippet not yet collected; the balloon's state is not considered.
        if (r.textCount[d->GetGuest()][d->GetIndex()] == 0) return d;
    }
    return nullptr;
}
