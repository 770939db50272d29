/*
 * Queues drawing callbacks and runs them when the frame ends, in ascending z, and supplies a
 * renderer whose pixels read back as opaque black.
 */
#include "engine/Renderer.h"

#include <algorithm>

namespace engine {

void Renderer::addCustomCommand(float z, std::function<void()> command) {
    _custom.push_back({z, _custom.size(), std::move(command)});
}

void Renderer::endFrame() {
    std::vector<Custom> cmds;
    // A command added by a running command lands in the emptied list and waits for the next
    // endFrame().
    cmds.swap(_custom);
    std::stable_sort(cmds.begin(), cmds.end(), [](const Custom& a, const Custom& b) { return a.z < b.z; });
    for (auto& c : cmds)
        c.command();
}

bool NullRenderer::readPixels(int, int, int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

} // namespace engine
