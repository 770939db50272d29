/*
 * Drops the delegate's bridge identity on destruction, so a late close finds nothing.
 */
#include "AdAppliPromotionWallDelegate.h"

#include "engine/Bridge.h"

AdAppliPromotionWallDelegate::~AdAppliPromotionWallDelegate() {
    engine::BridgeIdentity::forget(this);
}
