/*
 * Ties together the cooldown, the offer's button and layer, and the messages exchanged with the
 * platform's Java side. The cooldown's start is stored as clock seconds; at load it is turned into
 * seconds remaining and handed to updateNode, which does the counting. Codes from Java enter
 * through the exported function, move to the engine's thread and reach JavaCallBack(), which sets
 * a flag or ends the game.
 */
#include "Kexmanager.h"

#include "KexADVideoBTN.h"
#include "KexADVideoLayer.h"
#include "KexUpdateNode.h"

#include "engine/Application.h"
#include "engine/Bridge.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"

#ifdef ODEN_HAVE_JNI
#include <jni.h>
#else
using JNIEnv = void;
using jobject = void*;
using jint = int32_t;
// Keeps the entry's symbol exported even when a build hides symbols by default.
#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
#endif

// Null until initJni() registers the manager; getInstance() alone doesn't set it, and codes
// handled before then are logged and dropped.
Kexmanager* mKexmanager = nullptr;

namespace {
const char* const ACTIVITY = "vostrel/KivroMainActivity";
const char* const KEY_CD_START = "StarCDtime";
const char* const KEY_GAME_TIME = "GameTime";
} // namespace

extern "C" void KexCallJava(const char* message) {
    engine::Bridge::Method method;
    // When the Java method isn't found, the message is dropped with a log line; nothing is queued
    // and the caller isn't told.
    if (!engine::Bridge::getStaticMethodInfo(method, ACTIVITY, "KexCallJava", "(Ljava/lang/String;)V")) {
        engine::log("Kex ------ C++ call java %s faild!", message ? message : "");
        return;
    }
    engine::log("Kex ------ C++ call java %s", message ? message : "");
    method.call({engine::BridgeValue(message)});
}

extern "C" void initKexmanager(Kexmanager* manager) {
    mKexmanager = manager;
}

// The name spells out the Java package, class and method, which is how JNI finds a native function
// by default, so renaming one side alone breaks the link.
extern "C" JNIEXPORT void JNICALL Java_vostrel_KivroMainActivity_KexCallC(JNIEnv* env, jobject caller,
                                                                          jint code) {
    (void)env;
    (void)caller;
    // A phone's activity calls on its UI thread; the code is handled on the engine's, checks included.
    engine::Director::getInstance()->runOnEngineThread([code] {
        if (!mKexmanager) {
            engine::log("Kex ------ Java call C %d faild!", int(code));
            return;
        }
        mKexmanager->JavaCallBack(int(code));
    });
}

Kexmanager* Kexmanager::getInstance() {
    static Kexmanager* instance = new Kexmanager();
    return instance;
}

void Kexmanager::initJni() {
    // Registered before "start" goes out, so that an answer to it finds a manager.
    initKexmanager(this);
    KexCallJava("start");
    engine::log("Kex ------ Kexmanager::initJni");
}

void Kexmanager::KexManagerCallJni(const char* message) {
    KexCallJava(message);
}

void Kexmanager::JavaCallBack(int code) {
    engine::log("Kex ------ C call C++ %d", code);
    switch (code) {
    case 1:
        rewardBonus = true;
        break;
    case 50:
        // The platform's own quit: save as going to the background does, then end.
        if (engine::Application* app = engine::Application::getInstance())
            app->applicationDidEnterBackground();
        engine::Director::getInstance()->end();
        break;
    case 98:
        tapTapOffer = true;
        break;
    case 99:
        ownQuitWindow = false;
        break;
    case 100:
        platformFlag = true;
        break;
    default:
        break;
    }
}

void Kexmanager::LoadDBAndSetCD() {
    // Reading also counts: getGameTime() stores one more at each call, so call it once per load or
    // the first run is missed.
    int n = getGameTime();
    if (n == 0) {
        // On the first run the start is backdated so that 30 s remain: with a length of 300 it
        // lies 270 s in the past, which agrees with the SetCD(30) below.
        cdStart = getNowTime() - uint32_t(cdLength) + 30;
        engine::KeyValueStore::getInstance()->setIntegerForKey(KEY_CD_START, int(cdStart));
        if (updateNode) updateNode->SetCD(30);
    } else {
        LoadCDDB();
        setCD();
    }
}

void Kexmanager::setCD() {
    // Unsigned, so a start in the future wraps to a huge age: an expired cooldown.
    uint32_t age = getNowTime() - cdStart;
    // With a length of 300, an age of 100 leaves 200, while an age of 500 gives -200, is raised to
    // 0 and brings the button at the node's next update.
    float remaining = cdLength - float(age);
    if (remaining <= 0)
        remaining = 0;
    else if (remaining >= cdLength)
        remaining = cdLength;
    if (updateNode) updateNode->SetCD(remaining);
}

// Restarts the running count and the stored start together; without the save, the next load would
// measure from the older start.
void Kexmanager::reStartCD() {
    if (updateNode) updateNode->reStartCD();
    SavaCDDB();
}

void Kexmanager::LoadCDDB() {
    // The cast undoes the one made when saving, so times above 2147483647 survive the signed
    // store. A missing entry gives 0, which setCD() treats as long expired.
    cdStart = uint32_t(engine::KeyValueStore::getInstance()->getIntegerForKey(KEY_CD_START, 0));
}

void Kexmanager::SavaCDDB() {
    cdStart = getNowTime();
    engine::KeyValueStore::getInstance()->setIntegerForKey(KEY_CD_START, int(cdStart));
}

int Kexmanager::getGameTime() {
    auto* store = engine::KeyValueStore::getInstance();
    int n = store->getIntegerForKey(KEY_GAME_TIME, 0);
    store->setIntegerForKey(KEY_GAME_TIME, n + 1);
    return n;
}

uint32_t Kexmanager::getNowTime() {
    return uint32_t(engine::Clock::nowSeconds());
}

void Kexmanager::CreatADVideoBTN() {
    if (!parent) return;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    KexADVideoBTN* button = KexADVideoBTN::create();
    // Shifts the button's origin half a screen left and down, so its coordinates count from the
    // screen's lower left corner when the parent sits at the centre.
    button->setPosition(-visible.width / 2, -visible.height / 2);
    parent->addChild(button, 9999);
}

void Kexmanager::CreatADVideoLayer() {
    if (!parent) return;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    KexADVideoLayer* layer = KexADVideoLayer::create();
    layer->setPosition(-visible.width / 2, -visible.height / 2);
    parent->addChild(layer, 9999);
}

int Kexmanager::GetBonusOwed() const {
    // With a reward running and 5 passes done, 15 are owed.
    return rewardBonus ? BONUS_PASSES - bonusCount : 0;
}

void Kexmanager::SetBonusOwed(int passes) {
    if (passes <= 0) {
        rewardBonus = false;
        bonusCount = 0;
        return;
    }
    // The inverse of GetBonusOwed(): 15 owed gives a count of 5. The cap keeps the count from
    // going negative, so 25 is taken as 20.
    if (passes > BONUS_PASSES) passes = BONUS_PASSES;
    rewardBonus = true;
    bonusCount = BONUS_PASSES - passes;
}

void Kexmanager::Reset() {
    *this = Kexmanager();
    // The object is reset in place, so pointers from getInstance() stay valid, but initJni() must
    // run again before codes are handled.
    mKexmanager = nullptr;
}
