/*
 * Declares an interstitial that keeps its unit id from construction to prepare, and the C entry
 * point through which the Java class reports a close.
 */
#ifndef ADADMOBINTERSTITIAL_H
#define ADADMOBINTERSTITIAL_H

// An AdMob interstitial; its close comes back through
// Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial.

#include "AdBaseIntestitialAdaptor.h"

#include "engine/Jni.h"

class AdAdMobInterstitial : public kivro::AdBaseIntestitialAdaptor {
public:
    explicit AdAdMobInterstitial(std::string id);
    void prepare() override;
    void show() override;
    // Sends nothing, so a caller hiding adaptors through the base class leaves a shown
    // interstitial up.
    void hide() override {}

private:
    std::string _id;
};

extern "C" JNIEXPORT void JNICALL Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial(JNIEnv* env,
                                                                                              jobject caller,
                                                                                              jint self,
                                                                                              jint delegate);

#endif
