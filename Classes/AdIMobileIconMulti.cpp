/*
 * Creates a row of icons through Java and shows or hides it by its ids. Height and count travel
 * with prepare alone, so later changes of place would need another prepare.
 */
#include "AdIMobileIconMulti.h"

#include "AdJni.h"
#include "NendIconModule.h"

#include "engine/Log.h"

AdIMobileIconMulti::AdIMobileIconMulti(int pub, int media, int spot, bool test, float posY, int count)
    : AdIMobile("imobile(icon multi)", pub, media, spot, test), _posY(posY), _count(count) {
    engine::log("AdIMobileIconMulti::AdIMobileIconMulti posY=%f count=%d", double(_posY), _count);
}

void AdIMobileIconMulti::prepare() {
    engine::log("AdIMobileIconMulti::prepare in");
    // Calls the bridge directly because callIds carries three integers and this method takes five;
    // _posY is converted by rowPixelY on the way.
    adjni::call("kivrobase/adaptors/AdIMobileAdaptor", "prepareAdIMobileIconMulti", "(IIIII)V",
                {int32_t(pubId), int32_t(mediaId), int32_t(spotId), int32_t(NendIconModule::rowPixelY(_posY)),
                 int32_t(_count)});
    engine::log("AdIMobileIconMulti::prepare out");
}

void AdIMobileIconMulti::show() {
    callIds("AdIMobileIconMulti", "show", "showAdIMobileIconMulti");
}

void AdIMobileIconMulti::hide() {
    callIds("AdIMobileIconMulti", "hide", "hideAdIMobileIconMulti");
}
