#include "Screen.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "GuestMan.h"
#include "PlayerRecord.h"

namespace sim {

const PlayerRecordData* liveRecord() {
    if (!GameMan::IsAlive()) return nullptr;
    PlayerRecord* r = GameMan::GetInstance()->GetPlayerRecord();
    return r ? &r->data : nullptr;
}

Screen look() {
    Screen s;
    const PlayerRecordData* r = liveRecord();
    if (!r) return s;
    GameMan* gm = GameMan::GetInstance();
    s.stall = true;
    s.money = r->money;
    s.potTime = r->potTime;
    s.foodCount = r->foodCount;
    s.ending = gm->IsEndingShown();
    int ui = gm->GetUIState();
    s.checkout = ui == GameMan::UI_WINDOW && gm->GetCheckoutWindow() != nullptr;
    s.notice = ui == GameMan::UI_WINDOW && !s.checkout;
    s.menu = ui == GameMan::UI_MENU;
    if (GuestMan* guests = gm->GetGuestMan())
        for (int seat = 0; seat < 3; ++seat)
            if (guests->GetGuest(seat)) ++s.seated;
    if (BalloonMan* bm = gm->GetBalloonMan()) {
        for (Balloon* b : bm->GetBalloons()) {
            if (b->GetState() != Balloon::BALLOON_FLOATING) continue;
            BalloonSight sight;
            sight.id = b;
            sight.pos = {b->GetPos().x, b->GetPos().y};
            sight.spoiled = b->GetAge() >= Balloon::SPOIL_TIME;
            s.balloons.push_back(sight);
        }
    }
    return s;
}

} // namespace sim
