/*
 * Edits the live player record in place of two menus, then has GameMan refresh the pot sprite.
 * Both functions first check that the game is alive with a record, and otherwise change nothing.
 * The purchase validates everything before it takes money.
 */
#include "StandIns.h"

#include "Food.h"
#include "GameMan.h"
#include "PlayerRecord.h"

namespace sim {

bool buyAsTheStockingMenuWould(const bool selection[18]) {
    if (!GameMan::IsAlive() || !GameMan::GetInstance()->GetPlayerRecord()) return false;
    GameMan* gm = GameMan::GetInstance();
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    int price = 0;
    bool any = false;
    for (int i = 0; i < 18; ++i) {
        if (!selection[i]) continue;
        price += Food::GetPrice(i);
        // Slots below foodCount are the unlocked ones; one of them in the selection is enough.
        if (i < r.foodCount) any = true;
    }
    if (r.money < price || !any) return false;
    r.money -= price;
    for (int i = 0; i < 18; ++i) r.foodInPot[i] = r.foodChosen[i] = selection[i] ? 1 : 0;
    r.potTime = GameMan::POT_FULL_TIME;
    gm->UpdatePotSprite();
    return true;
}

void fillFirstPotAsTheHelpWould() {
    if (!GameMan::IsAlive() || !GameMan::GetInstance()->GetPlayerRecord()) return;
    GameMan* gm = GameMan::GetInstance();
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    if (!r.firstPlay) return;
    // Cleared at once, so a second call returns early.
    r.firstPlay = 0;
    for (int i = 0; i < 18; ++i) r.foodInPot[i] = r.foodChosen[i];
    r.potTime = GameMan::POT_FULL_TIME;
    gm->UpdatePotSprite();
}

} // namespace sim
