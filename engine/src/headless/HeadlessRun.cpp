#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "sdl/PlatformDetail.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace engine::detail {

namespace {

bool saveScreenshot(Renderer* r, const std::string& path) {
    int w = r->pixelWidth(), h = r->pixelHeight();
    std::vector<uint8_t> rows;
    if (!r->readPixels(0, 0, w, h, rows)) return false;
    // Read-back rows run bottom-up; a picture file top-down.
    flipRows(rows.data(), size_t(w) * 4, h);
    Image img;
    return img.initWithRawData(std::move(rows), w, h) && img.saveToFile(path, false);
}

} // namespace

int runHeadless(Application& app, const RunOptions& o) {
    const Size def = GLView::defaultFrameSize();
    const int w = o.width > 0 ? o.width : int(def.width), h = o.height > 0 ? o.height : int(def.height);
    Director* d = Director::getInstance();
    ensureView(float(w), float(h));

    // Pixels are drawn only when someone wants to see them.
    std::unique_ptr<Renderer> renderer;
    if (!o.screenshot.empty()) {
        renderer = createSoftwareRenderer(w, h);
        if (!renderer) {
            std::fprintf(stderr, "cannot render offscreen at %dx%d\n", w, h);
            return 1;
        }
        d->setRenderer(renderer.get());
    }

    if (!app.applicationDidFinishLaunching()) {
        logTagged("Platform", "the application did not start");
        tearDownEngine();
        return 1;
    }
    // The application may have set a view of its own.
    ensureView(float(w), float(h));

    const int frames = o.frames > 0 ? o.frames : 1;
    for (int i = 0; i < frames && !d->isEnded(); ++i) {
        serviceSignals();
        if (d->isEnded()) break;
        d->step(1.0f / 60);
    }

    int rc = 0;
    if (renderer) {
        if (saveScreenshot(renderer.get(), o.screenshot))
            logTagged("Platform", "screenshot of frame %u written to %s (%dx%d)", d->getTotalFrames(),
                      o.screenshot.c_str(), w, h);
        else {
            std::fprintf(stderr, "cannot write the screenshot to %s\n", o.screenshot.c_str());
            rc = 1;
        }
    }
    // Leaving runs the same path as closing the window, so the game saves.
    if (!d->isEnded()) requestQuit();
    tearDownEngine();
    return rc;
}

} // namespace engine::detail
