/*
 * Creates the nend banner at the bottom from the key and spot held by AdNend.
 */
#include "AdNendBannerBottom.h"

#include "engine/Log.h"
#include "engine/NendModule.h"

AdNendBannerBottom::AdNendBannerBottom(std::string key, std::string spot)
    : AdNend("nend(bottom)", std::move(key), std::move(spot)) {
    engine::log("AdNendBannerBottom::AdNendBannerBottom");
}

void AdNendBannerBottom::prepare() {
    engine::log("AdNendBannerBottom::prepare");
    engine::NendModule* nend = engine::NendModule::getInstance();
    nend->createBannerView(false, apiKey, spotId);
    // Hidden straight after creation, so nothing appears until show.
    nend->hideBannerView();
}
