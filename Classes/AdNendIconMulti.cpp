/*
 * Replaces the stored positions of AdNendIcon with one call that lays out _count icons at one
 * height; prepare is inherited and calls createViews between loader and load.
 */
#include "AdNendIconMulti.h"

#include "NendIconModule.h"

#include "engine/Log.h"

AdNendIconMulti::AdNendIconMulti(std::string key, std::string spot, int posY, int count)
    : AdNendIcon("nend(icon multi)", std::move(key), std::move(spot)), _posY(posY), _count(count) {
    engine::log("AdNendIconMulti::AdNendIconMulti posY=%d count=%d", _posY, _count);
}

void AdNendIconMulti::createViews() {
    NendIconModule::createNADIconViewMulti(float(_posY), _count);
}
