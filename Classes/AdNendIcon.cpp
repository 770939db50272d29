/*
 * Shows nend icons through the static functions of NendIconModule. prepare fixes the order of
 * steps, and subclasses change just createViews to place their icons differently.
 */
#include "AdNendIcon.h"

#include "NendIconModule.h"

#include "engine/Log.h"

AdNendIcon::AdNendIcon(std::string key, std::string spot)
    : AdNendIcon("nend(icon)", std::move(key), std::move(spot)) {}

AdNendIcon::AdNendIcon(std::string adName, std::string key, std::string spot)
    : AdBaseAdaptor(std::move(adName)), apiKey(std::move(key)), spotId(std::move(spot)) {
    engine::log("AdNendIcon::AdNendIcon apiKey=%s spotId=%s", apiKey.c_str(), spotId.c_str());
}

// Stored until createViews runs, so positions added after prepare get no view. Duplicates are kept
// and give two icons on one spot.
void AdNendIcon::addIconPos(engine::Vec2 point) {
    engine::log("AdNendIcon::addIconPos x=%f y=%f", double(point.x), double(point.y));
    positions.push_back(point);
}

void AdNendIcon::createViews() {
    for (const engine::Vec2& p : positions)
        NendIconModule::createNADIconViewSingle(p.x, p.y);
}

// The loader comes first, the views next, and load after them so that it covers the views just
// made.
void AdNendIcon::prepare() {
    engine::log("AdNendIcon::prepare");
    NendIconModule::createNADIconLoader(apiKey, spotId);
    createViews();
    NendIconModule::load();
    NendIconModule::hideNADIconView();
}

void AdNendIcon::show() {
    engine::log("AdNendIcon::show");
    NendIconModule::showNADIconView();
}

void AdNendIcon::hide() {
    engine::log("AdNendIcon::hide");
    NendIconModule::hideNADIconView();
}
