#pragma once

namespace engine::detail {
// False once the director is being torn down, so dying nodes skip its managers.
bool directorAlive();
} // namespace engine::detail
