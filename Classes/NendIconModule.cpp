/*
 * Passes icon requests on to the engine's nend module, except for the icon row, which goes to the
 * platform class directly. That row is placed in frame pixels, so rowPixelY() converts its height
 * first.
 */
#include "NendIconModule.h"

#include "AdJni.h"

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/NendModule.h"

void NendIconModule::createNADIconLoader(std::string apiKey, std::string spotId) {
    engine::NendModule::getInstance()->createIconLoader(apiKey, spotId);
}

void NendIconModule::createNADIconViewSingle(float x, float y) {
    engine::NendModule::getInstance()->createIconView(engine::Vec2(x, y));
}

float NendIconModule::rowPixelY(float posY) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Without a view, or with no design height to divide by, the row falls back to 0, the top of
    // the frame.
    if (!view) return 0.0f;
    const float designHeight = view->getDesignResolutionSize().height;
    const float frameHeight = view->getFrameSize().height;
    if (designHeight <= 0) return 0.0f;
    float ratio = posY / designHeight;
    // Flips the axis while scaling: height 240 of 960 on a frame 1920 pixels high is a ratio of
    // 0.25, so 1920 - 480 = 1440 pixels down.
    return frameHeight - frameHeight * ratio;
}

void NendIconModule::createNADIconViewMulti(float posY, int count) {
    engine::log("NendIconModule::createNADIconViewMulti posy=%f", double(posY));
    adjni::call("net/nend/NendModule/NendIconModule", "createNADIconViewMulti", "(FI)V",
                {rowPixelY(posY), int32_t(count)});
}

void NendIconModule::load() {
    engine::NendModule::getInstance()->loadIcons();
}

void NendIconModule::showNADIconView() {
    engine::NendModule::getInstance()->showIconViews();
}

void NendIconModule::hideNADIconView() {
    engine::NendModule::getInstance()->hideIconViews();
}
