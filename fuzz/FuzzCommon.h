// Shared set-up of the fuzz targets: a quiet log, a private writable directory
// (on tmpfs where there is one, so the store's commits cost little), the game's
// resource paths and a fixed seed.
#pragma once

#include <string>

namespace fuzz {

// Once per process; returns the writable directory, ending in '/'.
const std::string& boot();

} // namespace fuzz
