/*
 * Forwards confirm and progress requests to static Java methods and routes the click back to a
 * delegate. Objects cross as 32-bit identities instead of pointers, and the answer carries the
 * delegate's identity, which is looked up again on arrival. The answer therefore depends on the
 * delegate still being alive, not on the dialog.
 */
#include "Dialog.h"

#include "DialogConfirmDelegate.h"

#include "engine/Bridge.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <string>

namespace kivro {

namespace {

const char* const CLASS = "kivrobase/Dialog";

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string text(const char* s) {
    return s ? s : "";
}

} // namespace

Dialog::~Dialog() {
    engine::BridgeIdentity::forget(this);
}

void Dialog::showConfirm(const char* title, const char* message, DialogConfirmDelegate* delegate) {
    int32_t delegateId = engine::BridgeIdentity::of(delegate);
    // The temporary strings live until the end of this statement, which keeps their c_str pointers
    // valid during the call.
    engine::log("Dialog::showConfirm title=%s message=%s delegate=0x%08x", text(title).c_str(),
                text(message).c_str(), unsigned(delegateId));
    // Kept for getDelegate; the click handler works from the identity instead.
    _delegate = delegate;
    engine::Bridge::callStatic(CLASS, "showConfirm", "(Ljava/lang/String;Ljava/lang/String;II)V",
                               {text(title), text(message), engine::BridgeIdentity::of(this), delegateId});
    engine::log("Dialog::showConfirm out");
}

void Dialog::showConfirm(const char* title, const char* message, const char* text3, const char* text4,
                         const char* text5, DialogConfirmDelegate* delegate) {
    int32_t delegateId = engine::BridgeIdentity::of(delegate);
    engine::log("Dialog::showConfirm title=%s message=%s delegate=0x%08x", text(title).c_str(),
                text(message).c_str(), unsigned(delegateId));
    _delegate = delegate;
    // The signature must match the argument list in order and type: five strings, then the
    // dialog's and the delegate's identities as ints.
    engine::Bridge::callStatic(
        CLASS, "showConfirm",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II)V",
        {text(title), text(message), text(text3), text(text4), text(text5), engine::BridgeIdentity::of(this),
         delegateId});
    engine::log("Dialog::showConfirm out");
}

void Dialog::showProgress() {
    engine::Bridge::callStatic(CLASS, "showProgress", "()V");
}

void Dialog::hideProgress() {
    engine::Bridge::callStatic(CLASS, "hideProgress", "()V");
}

} // namespace kivro

extern "C" JNIEXPORT void JNICALL Java_kivrobase_Dialog_onConfirmClickListener(JNIEnv*, jobject, jint pos,
                                                                               jint self, jint delegate) {
    // The platform answers on its own UI thread; the delegate runs on the engine's.
    engine::Director::getInstance()->runOnEngineThread([pos, self, delegate] {
        engine::log("Java_kivrobase_Dialog_onConfirmClickListener in pos=%d self=0x%08x delegate=0x%08x",
                    int(pos), unsigned(self), unsigned(delegate));
        if (delegate != 0) {
            // The lookup happens inside the lambda, so a delegate destroyed while the answer was
            // waiting is simply not found.
            if (auto* d = engine::BridgeIdentity::find<kivro::DialogConfirmDelegate>(delegate))
                d->onConfirmClick(int(pos));
            else
                engine::log(
                    "Java_kivrobase_Dialog_onConfirmClickListener: no live delegate 0x%08x; nothing called",
                    unsigned(delegate));
        }
        engine::log("Java_kivrobase_Dialog_onConfirmClickListener out");
    });
}
