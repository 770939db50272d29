/*
 * Forgetting the identity in the base destructor covers every derived delegate.
 */
#include "DialogConfirmDelegate.h"

#include "engine/Bridge.h"

namespace kivro {

DialogConfirmDelegate::~DialogConfirmDelegate() {
    engine::BridgeIdentity::forget(this);
}

} // namespace kivro
