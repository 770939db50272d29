#include "Util.h"

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace kivro {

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

int Util::getCurrentResolution() {
    engine::Size frame;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) frame = view->getFrameSize();
    engine::log("Original visible size w=%f h=%f", double(frame.width), double(frame.height));
    engine::log("Screen resolution is hdpi / Android");
    return 0;
}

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

engine::Size Util::getBlankSize() {
    engine::Size blank(0, 0);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    engine::Size visible = director->getVisibleSize();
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

} // namespace kivro
