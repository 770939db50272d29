/*
 * Turns each banner operation into one static Java call, logged before and after. The position
 * picks the method name every time, so prepare, show and hide address the same edge.
 */
#include "AdAdMobAdaptor.h"

#include "AdJni.h"

#include "engine/Log.h"

namespace {
const char* const CLASS = "kivrobase/adaptors/AdAdMobAdaptor";
}

AdAdMobAdaptor::AdAdMobAdaptor(std::string id, int position)
    : AdBaseAdaptor("AdMob"), _id(std::move(id)), _position(position) {
    engine::log("AdAdMobAdaptor::AdAdMobAdaptor id=%s position=%d", _id.c_str(), _position);
}

void AdAdMobAdaptor::prepare() {
    engine::log("AdAdMobAdaptor::prepare in");
    adjni::call(CLASS, _position == 0 ? "prepareAdMobBannerTop" : "prepareAdMobBannerBottom",
                "(Ljava/lang/String;)V", {_id});
    engine::log("AdAdMobAdaptor::prepare out");
}

void AdAdMobAdaptor::show() {
    engine::log("AdAdMobAdaptor::show in");
    // No id is passed here: the Java side is told just which edge, so prepare has to hand over _id
    // first.
    adjni::call(CLASS, _position == 0 ? "showTop" : "showBottom", "()V");
    engine::log("AdAdMobAdaptor::show out");
}

void AdAdMobAdaptor::hide() {
    engine::log("AdAdMobAdaptor::hide in");
    adjni::call(CLASS, _position == 0 ? "hideTop" : "hideBottom", "()V");
    engine::log("AdAdMobAdaptor::hide out");
}
