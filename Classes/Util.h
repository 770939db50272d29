#ifndef KIVRO_UTIL_H
#define KIVRO_UTIL_H

// The framework's stateless helpers for the screen and the resources: the
// standard image button, the resolution class and design resolution, the
// search paths, the letterbox bars and the height kept for an ad banner. Its
// platform operations (web address, sharing, files, installed apps) take their
// arguments and do nothing on this platform; UtilImpl is the bridge proper.
// captureScreen saves the frame being drawn to a picture file.
//
//   kivro::Util::setResourcePaths();          // once, before the first scene
//   kivro::Util::setDesignResolutionSize();   // 640 x 1136, show-all
//   auto* b = kivro::Util::createButton("system/btn01.png");   // null if missing
//   kivro::Util::captureScreen([](bool ok, const std::string& path) { ... }, "share.png");

#include "engine/Types.h"

#include <functional>
#include <string>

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

    // Platform operations: no effect here.
    static void execByUrl(std::string url);
    static void execTweet(std::string message, std::string url);
    static void execTweetWithImage(std::string message, std::string url, std::string imagePath);
    static void execFacebook(std::string message, std::string url);
    static void execFacebookWithImage(std::string message, std::string url, std::string imagePath);
    static void execLine(std::string message, std::string url);
    static void execLineWithImage(std::string message, std::string url, std::string imagePath);
    static void execWechat(std::string message, std::string url);
    static void execWechatWithImage(std::string message, std::string url, std::string imagePath);
    static void execWeibo(std::string message, std::string url);
    static void execWeiboWithImage(std::string message, std::string url, std::string imagePath);
    // Leaves `out` as it was.
    static void getAppName(std::string& out);
    static void removeFile(std::string filename);
    static bool isInstalled(std::string appId);
    static bool isEnableUseNetwork();
    static int getAdIconHeight();

    using CaptureCallback = std::function<void(bool succeeded, const std::string& path)>;
    // Queues a capture of the frame being drawn, after everything else in it.
    // A bare `filename` lands in the writable directory; an absolute one is
    // kept. One capture per frame: a second request replaces the first, whose
    // callback then gets (false, "").
    static void captureScreen(const CaptureCallback& callback, const std::string& filename);
    // The capture itself, run by the renderer at the end of the frame.
    static void onCaptureScreen(const CaptureCallback& callback, const std::string& filename);
};

} // namespace kivro

#endif
