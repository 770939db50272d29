/*
 * Creates the nend banner at the top, chosen by the true flag.
 */
#include "AdNendBannerTop.h"

#include "engine/Log.h"
#include "engine/NendModule.h"

AdNendBannerTop::AdNendBannerTop(std::string key, std::string spot)
    : AdNend("nend(top)", std::move(key), std::move(spot)) {
    engine::log("AdNendBannerTop::AdNendBannerTop");
}

void AdNendBannerTop::prepare() {
    engine::log("AdNendBannerTop::prepare");
    engine::NendModule* nend = engine::NendModule::getInstance();
    nend->createBannerView(true, apiKey, spotId);
    // Hidden straight after creation, so nothing appears until show.
    nend->hideBannerView();
}
