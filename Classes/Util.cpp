/*
 * Supplies button, resolution and letterbox helpers, and saves the current frame as a picture. The
 * resolution class from getCurrentResolution decides both the design size and the resource folder.
 * A capture takes two steps: captureScreen stores the request in one shared command and queues it
 * on the renderer, and onCaptureScreen later reads the pixels, turns them upright, writes the file
 * and reports to the callback. The sharing and device calls in between are stubs with fixed
 * results.
 */
#include "Util.h"

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cfloat>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace kivro {

// The texture is loaded first because its pixel size is needed for the rectangle, which serves as
// both the source area and the inset area. Preferring that same size keeps the picture
// unstretched. A failure at any step returns null, so callers have to test the result.
engine::ControlButton* Util::createButton(const char* file) {
    if (!file) return nullptr;
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;
    engine::Rect rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    engine::Scale9Sprite* background = engine::Scale9Sprite::create(file, rect, rect);
    if (!background) return nullptr;
    engine::ControlButton* button = engine::ControlButton::create(background);
    if (!button) return nullptr;
    button->setPreferredSize(rect.size);
    button->setZoomOnTouchDown(true);
    return button;
}

// The frame size is read for the log and has no influence on the result; without a view it is
// logged as the default size.
int Util::getCurrentResolution() {
    engine::Size frame;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) frame = view->getFrameSize();
    engine::log("Original visible size w=%f h=%f", double(frame.width), double(frame.height));
    engine::log("Screen resolution is hdpi / Android");
    return 0;
}

// SHOW_ALL keeps the proportions and fits the whole design area into the frame, which can leave
// the bars measured by getBlankSize. Without a view nothing is set.
void Util::setDesignResolutionSize() {
    int resolution = getCurrentResolution();
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (resolution == 0)
        view->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::SHOW_ALL);
    else
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::SHOW_ALL);
}

void Util::setResourcePaths() {
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({"drawable", "custom-fonts", "sound", "txt"});
    int resolution = getCurrentResolution();
    files->setSearchResolutionsOrder({resolution == 0 ? "hdpi" : "sdpi"});
}

// Compares the frame-to-visible ratios; the smaller one is the scale in use, and the other
// direction has space left over. A 1080 x 2160 frame showing 640 x 1136 has ratios 1.6875 and
// about 1.90, so each top and bottom bar is (2160 - 1917) / 2 = 121.5 pixels. Equal ratios leave
// both sizes at 0.
engine::Size Util::getBlankSize() {
    engine::Size blank(0, 0);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    engine::Size visible = director->getVisibleSize();
    // A zero visible size would make the divisions below meaningless, so the result then stays (0,
    // 0).
    if (view && visible.width > 0 && visible.height > 0) {
        engine::Size frame = view->getFrameSize();
        float rw = frame.width / visible.width;
        float rh = frame.height / visible.height;
        if (rw < rh)
            blank.height = (frame.height - visible.height * rw) / 2;
        else if (rw > rh)
            blank.width = (frame.width - visible.width * rh) / 2;
    }
    engine::log("Util::getBlankSize w=%f h=%f", double(blank.width), double(blank.height));
    return blank;
}

void Util::execByUrl(std::string) {}
void Util::execTweet(std::string, std::string) {}
void Util::execTweetWithImage(std::string, std::string, std::string) {}
void Util::execFacebook(std::string, std::string) {}
void Util::execFacebookWithImage(std::string, std::string, std::string) {}
void Util::execLine(std::string, std::string) {}
void Util::execLineWithImage(std::string, std::string, std::string) {}
void Util::execWechat(std::string, std::string) {}
void Util::execWechatWithImage(std::string, std::string, std::string) {}
void Util::execWeibo(std::string, std::string) {}
void Util::execWeiboWithImage(std::string, std::string, std::string) {}
void Util::getAppName(std::string&) {}
void Util::removeFile(std::string) {}
// This and the next two give fixed answers without asking the device; the methods of the same
// names in UtilImpl do ask it.
bool Util::isInstalled(std::string) {
    return false;
}
bool Util::isEnableUseNetwork() {
    return false;
}
int Util::getAdIconHeight() {
    return 0;
}

namespace {

// The one capture command of the process, reused by every request.
struct CaptureCommand {
    // True from queueing until the renderer runs the command. Meanwhile a new request swaps the
    // callback and function below instead of queueing again.
    bool queued = false;
    engine::Renderer* renderer = nullptr; // the renderer it is queued on
    // Kept beside the copy bound into function, so that a replaced request can still be told it
    // failed.
    Util::CaptureCallback callback;
    std::function<void()> function;
};

// Allocated once and not deleted, so the pointer held by a queued lambda stays valid until the
// process ends.
CaptureCommand* captureCommand() {
    static CaptureCommand* command = new CaptureCommand();
    return command;
}

} // namespace

void Util::captureScreen(const CaptureCallback& callback, const std::string& filename) {
    CaptureCommand* c = captureCommand();
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (c->queued) {
        // The request it replaces is never carried out; say so to its caller.
        CaptureCallback replaced = std::move(c->callback);
        if (replaced) replaced(false, std::string());
        // A renderer swapped out since then never runs it.
        if (c->renderer != renderer) c->queued = false;
    }
    c->callback = callback;
    // The bind stores copies of the callback and the file name, so the caller's own objects may be
    // gone by the time the frame ends.
    c->function = std::bind(&Util::onCaptureScreen, callback, filename);
    // The command already queued reads c->function when it runs, so it picks up the new request
    // without being queued again.
    if (c->queued) return;
    c->queued = true;
    c->renderer = renderer;
    renderer->addCustomCommand(FLT_MAX, [c] {
        // The state is cleared before the capture runs, so a callback that asks for another
        // capture queues a fresh command. Moving the function out first keeps such a request from
        // overwriting the one being executed.
        c->queued = false;
        c->callback = nullptr;
        std::function<void()> run = std::move(c->function);
        c->function = nullptr;
        if (run) run();
    });
}

void Util::onCaptureScreen(const CaptureCallback& callback, const std::string& filename) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    engine::Size frame = view ? view->getFrameSize() : engine::Size();
    const int width = int(frame.width), height = int(frame.height);
    bool succeeded = false;
    std::string path;
    std::vector<uint8_t> up;
    // Goes on only if the read-back holds exactly four bytes per pixel, as the row copies below
    // rely on that size.
    if (width > 0 && height > 0 && director->getRenderer()->readPixels(0, 0, width, height, up) &&
        up.size() == size_t(width) * size_t(height) * 4) {
        const size_t row = size_t(width) * 4;
        // The non-throwing new turns a lack of memory into a failed capture reported to the
        // callback.
        std::unique_ptr<uint8_t[]> down(new (std::nothrow) uint8_t[up.size()]);
        if (down) {
            // Read-back rows run bottom-up; a picture's top-down.
            for (int r = 0; r < height; ++r)
                std::memcpy(&down[size_t(height - 1 - r) * row], &up[size_t(r) * row], row);
            // Frees the first buffer before the picture is built; at 1080 x 1920 each buffer takes
            // 8,294,400 bytes.
            up = std::vector<uint8_t>();
            engine::Image image;
            image.initWithRawData(down.get(), width, height);
            down.reset();
            auto* files = engine::FileUtils::getInstance();
            if (files->isAbsolutePath(filename)) {
                path = filename;
            } else {
                // This only logs; the path is still put together and the save attempted.
                if (filename.find('/') != std::string::npos)
                    engine::log("Assert failed: %s", "The existence of a relative path is not guaranteed!");
                path = files->getWritablePath() + filename;
            }
            succeeded = image.saveToFile(path, false);
        }
    }
    // The path is empty if the pixels could not be read, but is filled in when just the save
    // failed, so the flag has to be tested rather than the path.
    if (callback) callback(succeeded, path);
}

} // namespace kivro
