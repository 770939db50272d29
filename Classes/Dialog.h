#ifndef KIVRO_DIALOG_H
#define KIVRO_DIALOG_H

// Native confirm and progress dialogs of the platform class "kivrobase/Dialog".
// The dialog and its delegate cross as identities; the platform's answer comes
// back through Java_kivrobase_Dialog_onConfirmClickListener, which calls the
// delegate on the engine's thread.
//
//   kivro::Dialog dialog;
//   dialog.showConfirm("打烊", "要打烊吗？", &myDelegate);   // myDelegate.onConfirmClick(pos) later

#include "engine/Jni.h"

namespace kivro {

class DialogConfirmDelegate;

class Dialog {
public:
    Dialog() = default;
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    void showConfirm(const char* title, const char* message, DialogConfirmDelegate* delegate);
    void showConfirm(const char* title, const char* message, const char* text3, const char* text4,
                     const char* text5, DialogConfirmDelegate* delegate);
    void showProgress();
    void hideProgress();

    DialogConfirmDelegate* getDelegate() const { return _delegate; }

private:
    DialogConfirmDelegate* _delegate = nullptr;
};

} // namespace kivro

extern "C" JNIEXPORT void JNICALL Java_kivrobase_Dialog_onConfirmClickListener(JNIEnv* env, jobject caller,
                                                                               jint pos, jint self,
                                                                               jint delegate);

#endif
