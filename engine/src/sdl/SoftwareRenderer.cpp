/*
 * Hands callers an offscreen SdlRenderer of the given size as a Renderer.
 */
#include "engine/Platform.h"
#include "sdl/SdlRenderer.h"

namespace engine {

std::unique_ptr<Renderer> createSoftwareRenderer(int width, int height) {
    return SdlRenderer::createOffscreen(width, height);
}

} // namespace engine
