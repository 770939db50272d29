#ifndef ADAPPLIPROMOTIONWALL_H
#define ADAPPLIPROMOTIONWALL_H

// The AppliPromotion wall and its triggers. Trigger rectangles are given in
// design units (x, y the top-left corner, y up from the bottom) and handed to
// the platform in frame pixels. The wall's close comes back through
// Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall.

#include "AdBaseAdaptor.h"

#include "engine/Jni.h"

class AdAppliPromotionWallDelegate;

class AdAppliPromotionWall : public kivro::AdBaseAdaptor {
public:
    AdAppliPromotionWall(std::string mediaId, AdAppliPromotionWallDelegate* delegate);
    void prepare() override;
    void show() override;
    void hide() override {}

    void dispTrigger(std::string triggerId, float x, float y, float width, float height);
    void showTrigger(std::string triggerId);
    void hideTrigger(std::string triggerId);

    // The frame-pixel rectangle of a trigger at design (x, y, width, height).
    struct Pixels {
        int x, y, width, height;
    };
    static Pixels toPixels(float x, float y, float width, float height);

private:
    std::string _mediaId;
    AdAppliPromotionWallDelegate* _delegate;
};

extern "C" JNIEXPORT void JNICALL
Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall(JNIEnv* env, jobject caller,
                                                                                 jint self, jint delegate);

#endif
