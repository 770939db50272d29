/*
 * Supplies the integer identities that stand for an interstitial and its delegate on the Java
 * side.
 */
#include "AdBaseIntestitialAdaptor.h"

#include "AdBaseIntestitialDelegate.h"

#include "engine/Bridge.h"

namespace kivro {

// The cast matches the pointer type that ~AdBaseAdaptor forgets.
int AdBaseIntestitialAdaptor::selfIdentity() {
    return engine::BridgeIdentity::of(static_cast<AdBaseAdaptor*>(this));
}

int AdBaseIntestitialAdaptor::delegateIdentity() {
    return engine::BridgeIdentity::of(delegate);
}

} // namespace kivro
