#ifndef ODEN_JNI_MAIN_H
#define ODEN_JNI_MAIN_H

// The library's start entry. The platform glue calls it once, after it has
// loaded the library and set up the frame, with its native-interface
// environment (a JNIEnv*) and the activity (a jobject), both of which may be
// null off the phone; then it starts the delegate it made:
//
//   oden_main_init(env, activity);         // the engine's JNI glue, the desktop driver
//   engine::Application::getInstance()->applicationDidFinishLaunching();
//
// The engine's JNI glue finds it by this name. It logs one line under the tag
// "main" and creates the one application delegate; called again, it only logs.

#ifdef __cplusplus
extern "C" {
#endif

void oden_main_init(void* env, void* activity);

#ifdef __cplusplus
}
#endif

#endif
