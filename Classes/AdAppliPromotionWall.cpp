/*
 * Opens an ad wall and places its trigger buttons through static Java calls, each carrying the
 * media id. show also sends the identities of the adaptor and its delegate, which come back in the
 * exported close function. Trigger rectangles pass through toPixels first, because the game works
 * in design units and the platform in frame pixels.
 */
#include "AdAppliPromotionWall.h"

#include "AdAppliPromotionWallDelegate.h"
#include "AdJni.h"
#include "Util.h"

#include "engine/Bridge.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"

namespace {
const char* const CLASS = "kivrobase/adaptors/AdAppliPromotionWallAdaptor";
}

AdAppliPromotionWall::AdAppliPromotionWall(std::string mediaId, AdAppliPromotionWallDelegate* delegate)
    : AdBaseAdaptor("applipromotion (wall)"), _mediaId(std::move(mediaId)), _delegate(delegate) {
    // The delegate is logged by its bridge identity, the same number the close callback logs, so
    // the two lines can be matched.
    engine::log("AdAppliPromotionWall::AdAppliPromotionWall mediaId=%s delegate=0x%08x", _mediaId.c_str(),
                unsigned(engine::BridgeIdentity::of(_delegate)));
}

void AdAppliPromotionWall::prepare() {
    engine::log("AdAppliPromotionWall::prepare in");
    adjni::call(CLASS, "prepare", "(Ljava/lang/String;)V", {_mediaId});
    engine::log("AdAppliPromotionWall::prepare out");
}

void AdAppliPromotionWall::show() {
    engine::log("AdAppliPromotionWall::show in");
    // The cast makes the identity that of the AdBaseAdaptor pointer, the one ~AdBaseAdaptor
    // forgets.
    adjni::call(CLASS, "disp", "(Ljava/lang/String;II)V",
                {_mediaId, engine::BridgeIdentity::of(static_cast<kivro::AdBaseAdaptor*>(this)),
                 engine::BridgeIdentity::of(_delegate)});
    engine::log("AdAppliPromotionWall::show out");
}

// Scales by width and centres vertically, turning y from bottom-up to top-down. With a 1080x1920
// frame, no blank and a 640x960 design, s is 1.6875 and offset (1920 - 1620) / 2 = 150, so design
// (100, 860) becomes pixel (168, 318); fractions are cut off.
AdAppliPromotionWall::Pixels AdAppliPromotionWall::toPixels(float x, float y, float width, float height) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return {0, 0, 0, 0};
    const engine::Size frame = view->getFrameSize();
    const engine::Size design = view->getDesignResolutionSize();
    const engine::Size blank = kivro::Util::getBlankSize();
    // Guards the division below; as without a view, the result is an empty rectangle.
    if (design.width <= 0) return {0, 0, 0, 0};
    const double s = (double(frame.width) - 2.0 * double(blank.width)) / double(design.width);
    // Goes negative when the scaled design is taller than the frame, which shifts the rectangle up
    // by the part cut off at the top.
    const double offset = (double(frame.height) - double(design.height) * s) / 2.0;
    return {int(double(blank.width) + double(x) * s), int((double(design.height) - double(y)) * s + offset),
            int(double(width) * s), int(double(height) * s)};
}

void AdAppliPromotionWall::dispTrigger(std::string triggerId, float x, float y, float width, float height) {
    Pixels p = toPixels(x, y, width, height);
    engine::log("AdAppliPromotionWall::dispTrigger triggerId=%s x=%d y=%d width=%d height=%d",
                triggerId.c_str(), p.x, p.y, p.width, p.height);
    // An empty rectangle from toPixels is still sent. The four integers must stay in the order x,
    // y, width, height, since the signature cannot tell them apart.
    adjni::call(CLASS, "dispTrigger", "(Ljava/lang/String;Ljava/lang/String;IIII)V",
                {_mediaId, triggerId, int32_t(p.x), int32_t(p.y), int32_t(p.width), int32_t(p.height)});
    engine::log("AdAppliPromotionWall::dispTrigger out");
}

void AdAppliPromotionWall::showTrigger(std::string triggerId) {
    engine::log("AdAppliPromotionWall::showTrigger triggerId=%s", triggerId.c_str());
    adjni::call(CLASS, "showTrigger", "(Ljava/lang/String;Ljava/lang/String;)V", {_mediaId, triggerId});
    engine::log("AdAppliPromotionWall::showTrigger out");
}

void AdAppliPromotionWall::hideTrigger(std::string triggerId) {
    engine::log("AdAppliPromotionWall::hideTrigger triggerId=%s", triggerId.c_str());
    adjni::call(CLASS, "hideTrigger", "(Ljava/lang/String;Ljava/lang/String;)V", {_mediaId, triggerId});
    engine::log("AdAppliPromotionWall::hideTrigger out");
}

extern "C" JNIEXPORT void JNICALL
Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall(JNIEnv*, jobject, jint self,
                                                                                 jint delegate) {
    adjni::closed<AdAppliPromotionWallDelegate>(
        "Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall", self, delegate,
        [](AdAppliPromotionWallDelegate* d) { d->adAppliPromotionWallClosed(); });
}
