// The stall that bench-stall measures, set up the same way wherever it is
// measured (the native bench, the page's ?bench=stall): the game scene with
// three guests seated and thirty balloons afloat, the steam up.
#pragma once

#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <string>

namespace stall {

constexpr int W = 640, H = 1136;
constexpr float DT = 1.0f / 60;

// The save written into dir (a writable folder ending in '/'), the scene run
// on renderer and played past its first frames and twenty seconds of steam.
void boot(engine::Renderer* renderer, const std::string& dir);
// One frame's update: the clock, the scheduler and the actions.
void update();
// One frame's draw of the scene into renderer, begun and ended.
void draw(engine::Renderer* renderer);
engine::Scene* scene();
// The scene and the store closed; the renderer stays the caller's.
void shutDown();

} // namespace stall
