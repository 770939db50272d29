#ifndef KIVRO_UTIL_H
#define KIVRO_UTIL_H

// The framework's stateless helpers for the screen and the resources: the
// standard image button, the resolution class and design resolution, the
// search paths, the letterbox bars and the height kept for an ad banner.
//
//   kivro::Util::setResourcePaths();          // once, before the first scene
//   kivro::Util::setDesignResolutionSize();   // 640 x 1136, show-all
//   auto* b = kivro::Util::createButton("system/btn01.png");   // null if missing

#include "engine/Types.h"

namespace engine {
class ControlButton;
}

namespace kivro {

class Util {
public:
    Util() = delete;

    // A button showing `file` at its natural size, zooming while pressed;
    // null when the picture cannot be loaded.
    static engine::ControlButton* createButton(const char* file);

    // 0: the high class, served from "hdpi" (always so here); else "sdpi".
    static int getCurrentResolution();
    static void setDesignResolutionSize();
    static void setResourcePaths();

    // The letterbox bars of the frame, in pixels: width of each side bar,
    // height of each top and bottom bar.
    static engine::Size getBlankSize();

    static float getAdBannerHeight() { return 130.0f; }
};

} // namespace kivro

#endif
