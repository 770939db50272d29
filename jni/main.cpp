#include "main.h"

#include "AppDelegate.h"

#include "engine/Application.h"
#include "engine/Log.h"

extern "C" __attribute__((visibility("default"))) void oden_main_init(JNIEnv* env, jobject activity) {
    (void)env;
    (void)activity;
    engine::logTagged("main", "oden_main_init");
    // Never deleted: the engine holds it as the application until the process ends.
    if (!engine::Application::getInstance()) new AppDelegate();
}
