/*
 * Drops the delegate's bridge identity on destruction, so a late close finds nothing.
 */
#include "AdBaseIntestitialDelegate.h"

#include "engine/Bridge.h"

namespace kivro {

AdBaseIntestitialDelegate::~AdBaseIntestitialDelegate() {
    engine::BridgeIdentity::forget(this);
}

} // namespace kivro
