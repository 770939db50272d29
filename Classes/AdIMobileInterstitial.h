/*
 * Declares an interstitial that holds three ids for its Java calls, and the C entry point that
 * receives its close.
 */
#ifndef ADIMOBILEINTERSTITIAL_H
#define ADIMOBILEINTERSTITIAL_H

// An i-mobile interstitial; its close comes back through
// Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial.

#include "AdBaseIntestitialAdaptor.h"

#include "engine/Jni.h"

class AdIMobileInterstitial : public kivro::AdBaseIntestitialAdaptor {
public:
    AdIMobileInterstitial(int pubId, int mediaId, int spotId);
    void prepare() override;
    void show() override;
    // Sends nothing to Java; a shown interstitial stays up.
    void hide() override {}

private:
    // prepare sends all three, show just _spotId.
    int _pubId, _mediaId, _spotId;
};

extern "C" JNIEXPORT void JNICALL Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial(
    JNIEnv* env, jobject caller, jint self, jint delegate);

#endif
