// Where the window was when it was last closed, kept in the data directory
// ("window.txt": x y width height fullscreen), so it opens there again.
#pragma once

namespace oden {

struct WindowPlace {
    bool valid = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

WindowPlace loadWindowPlace();
void saveWindowPlace(const WindowPlace& place);

} // namespace oden
