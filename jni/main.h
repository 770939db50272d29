#ifndef ODEN_JNI_MAIN_H
#define ODEN_JNI_MAIN_H

// The library's start entry. The platform glue calls it once, right after it
// has loaded the library and before the engine starts, with its native
// interface environment and the activity (both may be null off the phone):
//
//   oden_main_init(env, activity);                 // Android glue, desktop runner
//   engine::Application::getInstance()->...        // the delegate it made
//
// It logs one line under the tag "main" and creates the one application
// delegate. Calling it again does nothing more than log.

#ifdef __cplusplus
extern "C" {
#endif

void oden_main_init(void* env, void* activity);

#ifdef __cplusplus
}
#endif

#endif
