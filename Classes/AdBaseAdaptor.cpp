#include "AdBaseAdaptor.h"

#include "engine/Bridge.h"

namespace kivro {

AdBaseAdaptor::~AdBaseAdaptor() {
    // Whatever identity the platform holds for this adaptor finds nothing now.
    engine::BridgeIdentity::forget(this);
}

} // namespace kivro
