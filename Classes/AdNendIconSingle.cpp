/*
 * Replaces the stored positions of AdNendIcon with one fixed point, given at construction; the
 * inherited prepare calls createViews at the right moment.
 */
#include "AdNendIconSingle.h"

#include "NendIconModule.h"

#include "engine/Log.h"

AdNendIconSingle::AdNendIconSingle(std::string key, std::string spot, int x, int y)
    : AdNendIcon("nend(icon single)", std::move(key), std::move(spot)), _x(x), _y(y) {
    engine::log("AdNendIconSingle::AdNendIconSingle x=%d y=%d", _x, _y);
}

void AdNendIconSingle::createViews() {
    NendIconModule::createNADIconViewSingle(float(_x), float(_y));
}
