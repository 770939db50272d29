/*
 * Forwards every ad call unchanged to the engine's bridge, giving the adaptors one entry point.
 */
#include "AdJni.h"

void adjni::call(const char* classPath, const char* method, const char* signature,
                 const engine::BridgeArgs& args) {
    engine::Bridge::callStatic(classPath, method, signature, args);
}
