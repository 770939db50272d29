// The platform glue an activity uses: the library's JNI_OnLoad keeps the VM
// for the bridge, and the natives of the host's renderer class start the app,
// run its frames and hand it touches, the back key and the lifecycle. The
// thread that runs the frames is the engine's; a phone calls the input and the
// lifecycle from its UI thread, so those are handed over to the engine's.
#ifdef ODEN_HAVE_JNI

#include "bridge/JniDetail.h"
#include "engine/Application.h"
#include "engine/Bridge.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "sdl/PlatformDetail.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The game's start entry (jni/main.h): creates the one application delegate.
// Weak, so the engine alone still links; without a game the start native refuses.
extern "C" __attribute__((weak)) void oden_main_init(JNIEnv* env, jobject activity);

namespace {

const char* const TAG = "Platform";
std::atomic<bool> g_started{false};
// The thread that runs the frames: the one that started the app, then each that renders.
std::atomic<std::thread::id> g_frameThread;
// Held for each frame, and by a call from another thread while it runs itself between frames.
std::mutex g_turn;
// Held while the engine is torn down, so that a call from another thread never queues to a gone one.
std::mutex g_alive;

using namespace engine;

bool onFrameThread() {
    return std::this_thread::get_id() == g_frameThread.load();
}

// On the frame thread `fn` runs at once; from any other, in the next frame (input
// it queues then reaches the game in the frame after, as any input queued during a frame).
void post(std::function<void()> fn) {
    if (onFrameThread()) {
        fn();
        return;
    }
    std::lock_guard<std::mutex> alive(g_alive);
    if (g_started) Director::getInstance()->runOnEngineThread(std::move(fn));
}

// Runs `fn` before returning, from any thread. Off the frame thread it is
// queued to the next frame; when no frame takes it (the frames have stopped,
// as they do in the background) this thread runs it between frames.
void runBeforeReturning(const std::function<void()>& fn) {
    if (onFrameThread()) {
        fn();
        return;
    }
    auto taken = std::make_shared<std::atomic<bool>>(false);
    post([taken, fn] {
        if (!taken->exchange(true)) fn();
    });
    std::lock_guard<std::mutex> turn(g_turn);
    if (g_started && !taken->exchange(true)) fn();
}

} // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    Bridge::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

JNIEXPORT jboolean JNICALL Java_odenhost_HostRenderer_nativeInit(JNIEnv* env, jclass, jobject activity,
                                                                 jint width, jint height, jstring dataDir) {
    if (g_started) {
        logTagged(TAG, "the app has started already");
        return JNI_FALSE;
    }
    if (!oden_main_init) {
        logTagged(TAG, "this library has no start entry");
        return JNI_FALSE;
    }
    if (width <= 0 || height <= 0) {
        logTagged(TAG, "frame size %dx%d refused", int(width), int(height));
        return JNI_FALSE;
    }
    if (!Bridge::getJavaVM()) {
        JavaVM* vm = nullptr;
        if (env->GetJavaVM(&vm) == JNI_OK) Bridge::setJavaVM(vm);
    }
    g_frameThread = std::this_thread::get_id();
    std::string dir = bridge::fromJavaString(env, dataDir);
    if (!dir.empty()) FileUtils::getInstance()->setWritablePath(dir);
    detail::ensureView(float(width), float(height));
    oden_main_init(env, activity);
    Application* app = Application::getInstance();
    if (!app) {
        logTagged(TAG, "the start entry made no application");
        return JNI_FALSE;
    }
    if (!app->applicationDidFinishLaunching()) {
        logTagged(TAG, "the application did not start");
        return JNI_FALSE;
    }
    detail::ensureView(float(width), float(height));
    g_started = true;
    return JNI_TRUE;
}

// Runs `frames` frames of 1/60 s (none while the frame loop is stopped);
// false once the app has ended, after which the engine is torn down.
JNIEXPORT jboolean JNICALL Java_odenhost_HostRenderer_nativeRender(JNIEnv*, jclass, jint frames) {
    if (!g_started) return JNI_FALSE;
    g_frameThread = std::this_thread::get_id();
    Director* d = Director::getInstance();
    for (jint i = 0; i < frames && !d->isEnded(); ++i) {
        std::lock_guard<std::mutex> turn(g_turn);
        d->mainLoop(1.0f / 60);
    }
    if (!d->isEnded()) return JNI_TRUE;
    std::lock_guard<std::mutex> turn(g_turn);
    std::lock_guard<std::mutex> alive(g_alive);
    g_started = false;
    detail::tearDownEngine();
    return JNI_FALSE;
}

// phase: 0 began, 1 moved, 2 ended, 3 cancelled; x, y in frame pixels from the top-left.
JNIEXPORT void JNICALL Java_odenhost_HostRenderer_nativeTouch(JNIEnv*, jclass, jint phase, jint id, jfloat x,
                                                              jfloat y) {
    if (!g_started || phase < 0 || phase > 3) return;
    post([phase, id, x, y] {
        Director* d = Director::getInstance();
        Vec2 p = d->getOpenGLView()->frameToDesign(Vec2(x, y));
        d->getEventDispatcher()->queueTouch(static_cast<TouchPhase>(phase), int(id), p);
    });
}

JNIEXPORT void JNICALL Java_odenhost_HostRenderer_nativeKeyBack(JNIEnv*, jclass) {
    if (!g_started) return;
    post([] {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->queueKey(KeyCode::KEY_BACK, true);
        events->queueKey(KeyCode::KEY_BACK, false);
    });
}

// The activity lets the process go once its pause returns: the save is made by then.
JNIEXPORT void JNICALL Java_odenhost_HostRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (g_started) runBeforeReturning([] { Application::getInstance()->applicationDidEnterBackground(); });
}

// Resume restarts the frames, so it cannot wait for one.
JNIEXPORT void JNICALL Java_odenhost_HostRenderer_nativeOnResume(JNIEnv*, jclass) {
    if (g_started) runBeforeReturning([] { Application::getInstance()->applicationWillEnterForeground(); });
}

JNIEXPORT jboolean JNICALL Java_odenhost_HostRenderer_nativeLastSaveReachedDisk(JNIEnv*, jclass) {
    if (!g_started) return KeyValueStore::getInstance()->lastFlushReachedDisk() ? JNI_TRUE : JNI_FALSE;
    bool reached = true;
    runBeforeReturning([&reached] { reached = KeyValueStore::getInstance()->lastFlushReachedDisk(); });
    return reached ? JNI_TRUE : JNI_FALSE;
}

} // extern "C"

#endif
