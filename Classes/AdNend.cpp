/*
 * Keeps the key and spot for the subclasses' prepare, and shows or hides the banner view of the
 * shared nend module. Neither call names a banner, so a subclass must have created one first.
 */
#include "AdNend.h"

#include "engine/Log.h"
#include "engine/NendModule.h"

AdNend::AdNend(std::string adName, std::string key, std::string spot)
    : AdBaseAdaptor(std::move(adName)), apiKey(std::move(key)), spotId(std::move(spot)) {
    engine::log("AdNend::AdNend apiKey=%s spotId=%s", apiKey.c_str(), spotId.c_str());
}

void AdNend::show() {
    engine::log("AdNend::show");
    engine::NendModule::getInstance()->showBannerView();
}

void AdNend::hide() {
    engine::log("AdNend::hide");
    engine::NendModule::getInstance()->hideBannerView();
}
