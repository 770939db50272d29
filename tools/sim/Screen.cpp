/*
 * Copies the state of the live game objects into a plain snapshot, built afresh on each call. The
 * record comes first: without one, look() returns a default Screen and asks the managers nothing.
 * The offer is then found by walking the reward-video node's children, and the balloons are
 * filtered by state.
 */
#include "Screen.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "GuestMan.h"
#include "KexADVideoBTN.h"
#include "KexADVideoLayer.h"
#include "Kexmanager.h"
#include "PlayerRecord.h"

#include "engine/Director.h"
#include "engine/Sprite.h"

namespace sim {

// The pointer leads into the game's own record, so later changes show through it; fetch it again
// after a restart.
const PlayerRecordData* liveRecord() {
    if (!GameMan::IsAlive()) return nullptr;
    PlayerRecord* r = GameMan::GetInstance()->GetPlayerRecord();
    return r ? &r->data : nullptr;
}

namespace {

// The reward-video offer lives on the game scene's layer, beside the stall.
void lookAtOffer(Screen& s) {
    engine::Node* parent = Kexmanager::getInstance()->parent;
    if (!parent) return;
    engine::Director* d = engine::Director::getInstance();
    engine::Vec2 centre =
        d->getVisibleOrigin() + engine::Vec2(d->getVisibleSize().width / 2, d->getVisibleSize().height / 2);
    for (engine::Node* child : parent->getChildren()) {
        if (auto* layer = dynamic_cast<KexADVideoLayer*>(child)) {
            (void)layer;
            s.offerLayer = true;
        } else if (auto* button = dynamic_cast<KexADVideoBTN*>(child)) {
            // Tappable once it has slid in and until it leaves.
            if (!button->IsTouchable() || button->IsSlidingIn() || !button->GetPicture()) continue;
            // Measured from the middle of the visible area, so a button exactly there gives 0, 0
            // and one to its left a negative x.
            engine::Vec2 p = button->convertToWorldSpace(button->GetPicture()->getPosition()) - centre;
            s.offerButton = true;
            s.offerPos = {p.x, p.y};
        }
    }
}

} // namespace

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
    // Both kinds of window share UI_WINDOW; the checkout pointer tells them apart, so checkout and
    // notice are never both true.
    s.checkout = ui == GameMan::UI_WINDOW && gm->GetCheckoutWindow() != nullptr;
    s.notice = ui == GameMan::UI_WINDOW && !s.checkout;
    s.menu = ui == GameMan::UI_MENU;
    s.currentMenu = int(gm->GetCurrentMenu());
    lookAtOffer(s);
    if (GuestMan* guests = gm->GetGuestMan())
        for (int seat = 0; seat < 3; ++seat)
            if (guests->GetGuest(seat)) ++s.seated;
    if (BalloonMan* bm = gm->GetBalloonMan()) {
        for (Balloon* b : bm->GetBalloons()) {
            if (b->GetState() != Balloon::BALLOON_FLOATING) continue;
            BalloonSight sight;
            sight.id = b;
            sight.pos = {b->GetPos().x, b->GetPos().y};
            // A balloon exactly SPOIL_TIME old already counts as spoiled.
            sight.spoiled = b->GetAge() >= Balloon::SPOIL_TIME;
            s.balloons.push_back(sight);
        }
    }
    return s;
}

} // namespace sim
