/*
 * Forwards showing and cancelling to static Java methods, logging before and after each call.
 */
#include "LocalNotification.h"

#include "engine/Bridge.h"
#include "engine/Log.h"

namespace {
const char* const CLASS = "kivrobase/adaptors/LocalNotification";
}

void LocalNotification::show(std::string message, int interval, int tag) {
    engine::log("LocalNotification::show in message=%s interval=%d tag=%d", message.c_str(), interval, tag);
    // The signature must match the Java method and the order of the arguments: a String, then two
    // ints, returning nothing. The casts fix both numbers at Java's 32 bits.
    engine::Bridge::callStatic(CLASS, "showLocalNotification", "(Ljava/lang/String;II)V",
                               {message, int32_t(interval), int32_t(tag)});
    engine::log("LocalNotification::show out");
}

void LocalNotification::cancel(int tag) {
    engine::log("LocalNotification::cancel in tag=%d", tag);
    engine::Bridge::callStatic(CLASS, "cancelLocalNotification", "(I)V", {int32_t(tag)});
    engine::log("LocalNotification::cancel out");
}
