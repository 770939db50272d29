#ifndef ADJNI_H
#define ADJNI_H

// The one pattern of every JNI-based ad call: look the static method up, skip
// it when the platform lacks it, call it and let go of what was made.

#include "engine/Bridge.h"

namespace adjni {

void call(const char* classPath, const char* method, const char* signature,
          const engine::BridgeArgs& args = {});

// Runs `closed` for a close callback of the platform: on the engine's thread,
// between the export's in and out lines, when `delegate` names a live object.
template <class Delegate, class Fn> void closed(const char* exportName, int self, int delegate, Fn closedFn);

} // namespace adjni

#include "engine/Director.h"
#include "engine/Log.h"

template <class Delegate, class Fn>
void adjni::closed(const char* exportName, int self, int delegate, Fn closedFn) {
    engine::Director::getInstance()->runOnEngineThread([exportName, self, delegate, closedFn] {
        engine::log("%s in self=0x%08x delegate=0x%08x", exportName, unsigned(self), unsigned(delegate));
        if (delegate != 0) {
            if (Delegate* d = engine::BridgeIdentity::find<Delegate>(delegate))
                closedFn(d);
            else
                engine::log("%s: no live delegate 0x%08x; nothing called", exportName, unsigned(delegate));
        }
        engine::log("%s out", exportName);
    });
}

#endif
