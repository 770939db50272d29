/*
 * Maps prepare, show and hide of the bottom banner onto three Java methods through callIds, which
 * sends the same three ids each time and does the logging.
 */
#include "AdIMobileBannerBottom.h"

#include "engine/Log.h"

// The base constructor logs the ids first, then this line names the concrete class.
AdIMobileBannerBottom::AdIMobileBannerBottom(int pub, int media, int spot, bool test)
    : AdIMobile("imobile(bottom)", pub, media, spot, test) {
    engine::log("AdIMobileBannerBottom::AdIMobileBannerBottom");
}

void AdIMobileBannerBottom::prepare() {
    callIds("AdIMobileBannerBottom", "prepare", "prepareAdIMobileBannerBottom");
}

void AdIMobileBannerBottom::show() {
    callIds("AdIMobileBannerBottom", "show", "showAdIMobileBannerBottom");
}

void AdIMobileBannerBottom::hide() {
    callIds("AdIMobileBannerBottom", "hide", "hideAdIMobileBannerBottom");
}
