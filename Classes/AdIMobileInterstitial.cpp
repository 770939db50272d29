/*
 * Prepares and shows an i-mobile interstitial through static Java calls and relays its close to
 * the delegate. It keeps its own ids because it derives from the interstitial base, which holds
 * the delegate, and not from AdIMobile.
 */
#include "AdIMobileInterstitial.h"

#include "AdBaseIntestitialDelegate.h"
#include "AdJni.h"

#include "engine/Log.h"

namespace {
const char* const CLASS = "kivrobase/adaptors/AdIMobileAdaptor";
}

AdIMobileInterstitial::AdIMobileInterstitial(int pub, int media, int spot)
    : AdBaseIntestitialAdaptor("imobile(interstitial)"), _pubId(pub), _mediaId(media), _spotId(spot) {
    engine::log("AdIMobileInterstitial::AdIMobileInterstitial pubId=%d mediaId=%d spotId=%d", _pubId,
                _mediaId, _spotId);
}

void AdIMobileInterstitial::prepare() {
    engine::log("AdIMobileInterstitial::prepare in");
    adjni::call(CLASS, "prepareAdIMobileInterstitial", "(III)V",
                {int32_t(_pubId), int32_t(_mediaId), int32_t(_spotId)});
    engine::log("AdIMobileInterstitial::prepare out");
}

void AdIMobileInterstitial::show() {
    engine::log("AdIMobileInterstitial::show in");
    // Same signature as prepare but other meanings: spot, then self, then delegate. A swapped
    // argument would still match "(III)V" and go unnoticed.
    adjni::call(CLASS, "showAdIMobileInterstitial", "(III)V",
                {int32_t(_spotId), int32_t(selfIdentity()), int32_t(delegateIdentity())});
    engine::log("AdIMobileInterstitial::show out");
}

// The name is built from the Java class and method, as JNI looks it up, so renaming either side
// breaks the link.
extern "C" JNIEXPORT void JNICALL
Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial(JNIEnv*, jobject, jint self, jint delegate) {
    adjni::closed<kivro::AdBaseIntestitialDelegate>(
        "Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial", self, delegate,
        [](kivro::AdBaseIntestitialDelegate* d) { d->adBaseIntestitialClosed(); });
}
