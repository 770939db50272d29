/*
 * Holds the ids shared by the i-mobile ads and sends them to Java on behalf of the subclasses.
 */
#include "AdIMobile.h"

#include "AdJni.h"

#include "engine/Log.h"

AdIMobile::AdIMobile(std::string adName, int pub, int media, int spot, bool test)
    : AdBaseAdaptor(std::move(adName)), pubId(pub), mediaId(media), spotId(spot), testMode(test) {
    engine::log("AdIMobile::AdIMobile pubId=%d mediaId=%d spotId=%d testMode=%s", pubId, mediaId, spotId,
                testMode ? "true" : "false");
}

// cls and op just label the log lines; method alone decides which Java method runs, and it must
// take three integers.
void AdIMobile::callIds(const char* cls, const char* op, const char* method) {
    engine::log("%s::%s in", cls, op);
    adjni::call("kivrobase/adaptors/AdIMobileAdaptor", method, "(III)V",
                {int32_t(pubId), int32_t(mediaId), int32_t(spotId)});
    engine::log("%s::%s out", cls, op);
}
