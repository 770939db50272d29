/*
 * Passes the app's pause and resume on to the i-mobile Java class. Neither call carries ids, so
 * they concern the class as a whole, not one adaptor.
 */
#include "AdImobileCommon.h"

#include "AdJni.h"

#include "engine/Log.h"

void AdImobileCommon::pause() {
    engine::log("AdImobileCommon::pause in");
    adjni::call("kivrobase/adaptors/AdIMobileAdaptor", "pause", "()V");
    engine::log("AdImobileCommon::pause out");
}

void AdImobileCommon::resume() {
    engine::log("AdImobileCommon::resume in");
    adjni::call("kivrobase/adaptors/AdIMobileAdaptor", "resume", "()V");
    engine::log("AdImobileCommon::resume out");
}
