// The engine sample the runner shows until the game's scenes exist: sprites
// turning and fading, a Chinese label, a button that reacts, a fade between two
// scenes. Esc on the second scene goes back; on the first it quits.
#pragma once

#include "engine/Application.h"

class SampleApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
