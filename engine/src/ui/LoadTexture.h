// Pictures of the UI nodes come through the texture cache; a missing one is logged once per call.
#pragma once

#include <string>

namespace engine {
class Texture2D;
namespace detail {
// Null and one log line ("<who>: cannot load <file>") when the picture cannot be loaded.
Texture2D* loadUiTexture(const std::string& file, const char* who);
} // namespace detail
} // namespace engine
