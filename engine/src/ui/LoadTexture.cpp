/*
 * Logs one line under the caller's tag and returns null for every file.
 */
#include "ui/LoadTexture.h"

#include "engine/Log.h"

namespace engine::detail {

Texture2D* loadUiTexture(const std::string& file, const char* who) {
    logTagged(who, "cannot load %s", file.c_str());
    return nullptr;
}

} // namespace engine::detail
