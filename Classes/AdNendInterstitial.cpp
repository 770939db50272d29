/*
 * Creates and shows an interstitial through the engine's shared nend module, without the Java
 * calls the other interstitials make.
 */
#include "AdNendInterstitial.h"

#include "engine/Log.h"
#include "engine/NendModule.h"

AdNendInterstitial::AdNendInterstitial(std::string key, std::string spot)
    : AdBaseIntestitialAdaptor(""), _apiKey(std::move(key)), _spotId(std::move(spot)) {
    engine::log("AdNendInterstitial::AdNendInterstitial apiKey=%s spotId=%s", _apiKey.c_str(),
                _spotId.c_str());
}

void AdNendInterstitial::prepare() {
    engine::log("AdNendInterstitial::prepare");
    engine::NendModule::getInstance()->createInterstitial(_apiKey, _spotId);
}

void AdNendInterstitial::show() {
    engine::log("AdNendInterstitial::show");
    // Takes no key or spot: it relies on createInterstitial having been given them, so prepare
    // goes first.
    engine::NendModule::getInstance()->showInterstitial();
}
