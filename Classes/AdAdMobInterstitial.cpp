/*
 * Drives an interstitial through static Java calls and brings its close back to C++. prepare sends
 * the unit id, show sends two integer identities instead of pointers, and the Java side hands both
 * back to the exported function, which finds the delegate again.
 */
#include "AdAdMobInterstitial.h"

#include "AdBaseIntestitialDelegate.h"
#include "AdJni.h"

#include "engine/Log.h"

namespace {
const char* const CLASS = "kivrobase/adaptors/AdAdMobAdaptor";
}

AdAdMobInterstitial::AdAdMobInterstitial(std::string id)
    : AdBaseIntestitialAdaptor("admob(interstitial)"), _id(std::move(id)) {
    engine::log("AdAdMobInterstitial::AdAdMobInterstitial id=%s", _id.c_str());
}

void AdAdMobInterstitial::prepare() {
    engine::log("AdAdMobInterstitial::prepare in");
    adjni::call(CLASS, "prepareInterstitial", "(Ljava/lang/String;)V", {_id});
    engine::log("AdAdMobInterstitial::prepare out");
}

void AdAdMobInterstitial::show() {
    engine::log("AdAdMobInterstitial::show in");
    // The delegate's identity is read at each show, so setDelegate has to run before show to be
    // told of that close.
    adjni::call(CLASS, "showInterstitial", "(II)V", {int32_t(selfIdentity()), int32_t(delegateIdentity())});
    engine::log("AdAdMobInterstitial::show out");
}

extern "C" JNIEXPORT void JNICALL Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial(JNIEnv*,
                                                                                              jobject,
                                                                                              jint self,
                                                                                              jint delegate) {
    // Runs later on the engine's thread. Identity 0 calls nothing, and a delegate destroyed
    // meanwhile is no longer found and is just logged.
    adjni::closed<kivro::AdBaseIntestitialDelegate>(
        "Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial", self, delegate,
        [](kivro::AdBaseIntestitialDelegate* d) { d->adBaseIntestitialClosed(); });
}
