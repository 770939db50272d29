#ifndef ODEN_JNI_MAIN_H
#define ODEN_JNI_MAIN_H

// The library's start entry. The platform glue calls it once, after it has
// loaded the library and set up the frame, with its native-interface
// environment and the activity (both may be null off the phone), and then
// starts the delegate it made:
//
//   oden_main_init(env, activity);                 // JNI glue, desktop runner
//   engine::Application::getInstance()->applicationDidFinishLaunching();
//
// The engine's JNI glue (its start native) finds it by this name; the desktop
// session driver calls it directly. It logs one line under the tag "main" and
// creates the one application delegate; called again, it only logs.

#ifdef ODEN_HAVE_JNI
#include <jni.h>
#else
typedef void JNIEnv;
typedef void* jobject;
#endif

#ifdef __cplusplus
extern "C" {
#endif

void oden_main_init(JNIEnv* env, jobject activity);

#ifdef __cplusplus
}
#endif

#endif
