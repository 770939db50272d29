// Shared between the table end and the JNI end of the bridge.
#pragma once

#include "engine/Bridge.h"

namespace engine {

struct Bridge::Method::Target {
    BridgeHandler handler;     // set for the in-process table
    void* javaClass = nullptr; // global reference, JNI end
    void* javaMethod = nullptr;
    ~Target();
};

namespace bridge {

// Parses "(args)result"; false for anything the bridge cannot carry.
bool parseSignature(const std::string& signature, std::vector<BridgeValue::Type>& params,
                    BridgeValue::Type& result);

// false, 0, "" or nothing, by type.
BridgeValue zeroOf(BridgeValue::Type type);

// The JNI end; both are no-ops (null, zero) in a build without the JDK's headers.
bool jniAvailable();
std::shared_ptr<Bridge::Method::Target> jniLookup(const std::string& classPath, const std::string& method,
                                                  const std::string& signature);
BridgeValue jniCall(const Bridge::Method::Target& target, const std::vector<BridgeValue::Type>& params,
                    BridgeValue::Type result, const BridgeArgs& args);
void jniRelease(Bridge::Method::Target& target);

} // namespace bridge
} // namespace engine
