// What the page calls into the browser's run loop (WebRun.cpp).
#pragma once

#include "engine/Renderer.h"

#include <memory>

namespace oden::web {

// The page went to the background (hidden, pagehide) or came back.
void setBackground(bool background);
// The browser's Back, as the phone's back key.
void backKey();
// SDL's software renderer on the canvas, as the game draws (null, logged, if none).
std::unique_ptr<engine::Renderer> openCanvas(int width, int height);

} // namespace oden::web
