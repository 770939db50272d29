/*
 * Gives objects positive integer ids and turns the ids back into pointers, checking the type on
 * the way. Two maps under one mutex hold the pairs in both directions and must change together.
 * The registry does not own the objects, so forget has to be called before an object's address can
 * be used again.
 */
#include "engine/Bridge.h"

#include <map>
#include <mutex>
#include <utility>

namespace engine {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int32_t, std::pair<void*, std::type_index>> byId;
    // One address can have several ids, one per type, as when an object and its first member start
    // at the same place.
    std::multimap<const void*, int32_t> byObject;
    int32_t next = 1;
};

Registry& registry() {
    static Registry* r = new Registry(); // outlives every static object that forgets itself
    return *r;
}

} // namespace

int32_t BridgeIdentity::acquire(void* object, const std::type_info& type) {
    if (!object) return 0;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto range = r.byObject.equal_range(object);
    for (auto it = range.first; it != range.second; ++it)
        if (r.byId.at(it->second).second == std::type_index(type)) return it->second;
    int32_t id = r.next;
    // Positive and never 0; after a wrap, skip identities still held.
    while (r.byId.count(id))
        id = id == INT32_MAX ? 1 : id + 1;
    r.next = id == INT32_MAX ? 1 : id + 1;
    r.byId.emplace(id, std::make_pair(object, std::type_index(type)));
    r.byObject.emplace(object, id);
    return id;
}

void* BridgeIdentity::lookup(int32_t id, const std::type_info& type) {
    if (id == 0) return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byId.find(id);
    // The type must be the one given to acquire; a base or derived type gives null, as does an
    // unknown id.
    if (it == r.byId.end() || it->second.second != std::type_index(type)) return nullptr;
    return it->second.first;
}

// Removes the ids of this address for all types. If they stayed, a new object of the same type at
// that address would inherit the old id.
void BridgeIdentity::forget(const void* object) {
    if (!object) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto range = r.byObject.equal_range(object);
    for (auto it = range.first; it != range.second; ++it)
        r.byId.erase(it->second);
    r.byObject.erase(range.first, range.second);
}

size_t BridgeIdentity::liveCount() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.byId.size();
}

} // namespace engine
