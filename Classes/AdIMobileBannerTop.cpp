/*
 * Maps prepare, show and hide of the top banner onto three Java methods through callIds, which
 * sends the same three ids each time and does the logging.
 */
#include "AdIMobileBannerTop.h"

#include "engine/Log.h"

// The base constructor logs the ids before this one logs its own line.
AdIMobileBannerTop::AdIMobileBannerTop(int pub, int media, int spot, bool test)
    : AdIMobile("imobile(top)", pub, media, spot, test) {
    engine::log("AdIMobileBannerTop::AdIMobileBannerTop");
}

void AdIMobileBannerTop::prepare() {
    callIds("AdIMobileBannerTop", "prepare", "prepareAdIMobileBannerTop");
}

void AdIMobileBannerTop::show() {
    callIds("AdIMobileBannerTop", "show", "showAdIMobileBannerTop");
}

void AdIMobileBannerTop::hide() {
    callIds("AdIMobileBannerTop", "hide", "hideAdIMobileBannerTop");
}
