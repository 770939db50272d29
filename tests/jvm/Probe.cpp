// Natives of the JVM test's probe class: they call the framework's bridge the
// way game code would and report what the game did, so the Java side can check
// the platform contract from its end. Linked against the game library, so it
// shares the game's engine.
#include "AdAdMobAdaptor.h"
#include "AdAdMobInterstitial.h"
#include "AdBaseIntestitialDelegate.h"
#include "AdNendIconMulti.h"
#include "BalloonMan.h"
#include "Dialog.h"
#include "DialogConfirmDelegate.h"
#include "GameMan.h"
#include "GuestMan.h"
#include "Kexmanager.h"
#include "LocalNotification.h"
#include "PlayerRecord.h"
#include "Title.h"
#include "UtilImpl.h"

#include "engine/Clock.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

#include "engine/Bridge.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <jni.h>

#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_log;

struct Delegate : kivro::DialogConfirmDelegate {
    std::vector<int> positions;
    bool offEngineThread = false;
    void onConfirmClick(int position) override {
        positions.push_back(position);
        if (!engine::Director::getInstance()->isEngineThread()) offEngineThread = true;
    }
};

struct Closed : kivro::AdBaseIntestitialDelegate {
    int times = 0;
    void adBaseIntestitialClosed() override { ++times; }
};

kivro::Dialog* g_dialog = nullptr;
AdAdMobInterstitial* g_interstitial = nullptr;
Closed* g_closed = nullptr;
Delegate* g_delegate = nullptr;

std::string text(JNIEnv* env, jstring s) {
    if (!s) return "";
    const jchar* chars = env->GetStringChars(s, nullptr);
    std::string out =
        engine::utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), size_t(env->GetStringLength(s)));
    env->ReleaseStringChars(s, chars);
    return out;
}

jstring javaText(JNIEnv* env, const std::string& s) {
    // Hex of the UTF-8 bytes, so the Java side sees exactly what native code holds.
    static const char* hex = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += hex[c >> 4];
        h += hex[c & 15];
    }
    return env->NewStringUTF(h.c_str());
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_odentest_Probe_captureLog(JNIEnv*, jclass) {
    engine::setLogSink([](const std::string&, const std::string& line) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.push_back(line);
    });
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_logged(JNIEnv* env, jclass, jstring fragment) {
    std::string f = text(env, fragment);
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (auto& l : g_log)
        if (l.find(f) != std::string::npos) return JNI_TRUE;
    return JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_odentest_Probe_countLogged(JNIEnv* env, jclass, jstring fragment) {
    std::string f = text(env, fragment);
    std::lock_guard<std::mutex> lock(g_logMutex);
    jint n = 0;
    for (auto& l : g_log)
        if (l.find(f) != std::string::npos) ++n;
    return n;
}

JNIEXPORT void JNICALL Java_odentest_Probe_clearLog(JNIEnv*, jclass) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.clear();
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_isEnableUseNetwork(JNIEnv*, jclass) {
    return kivro::UtilImpl::isEnableUseNetwork() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_isInstalled(JNIEnv* env, jclass, jstring appId) {
    return kivro::UtilImpl::isInstalled(text(env, appId)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_odentest_Probe_getAdBannerHeight(JNIEnv*, jclass) {
    return kivro::UtilImpl::getAdBannerHeight();
}

JNIEXPORT jint JNICALL Java_odentest_Probe_getAdIconHeight(JNIEnv*, jclass) {
    return kivro::UtilImpl::getAdIconHeight();
}

// The UTF-8 bytes of the name, in hex; `out` starts as "previous".
JNIEXPORT jstring JNICALL Java_odentest_Probe_getAppNameHex(JNIEnv* env, jclass) {
    std::string out = "previous";
    kivro::UtilImpl::getAppName(out);
    return javaText(env, out);
}

// Every action of UtilImpl with the same three texts; `raw` is sent as its UTF-8 bytes
// ("bytes" given as hex), so a test can send an invalid sequence.
JNIEXPORT void JNICALL Java_odentest_Probe_execAll(JNIEnv* env, jclass, jstring message, jstring url,
                                                   jstring rawHex) {
    std::string m = text(env, message), u = text(env, url), hex = text(env, rawHex), raw;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        raw += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    kivro::UtilImpl::execByUrl(u);
    kivro::UtilImpl::execTweet(m, u);
    kivro::UtilImpl::execTweetWithImage(m, u, raw);
    kivro::UtilImpl::execFacebook(m, u);
    kivro::UtilImpl::execFacebookWithImage(m, u, raw);
    kivro::UtilImpl::execLine(m, u);
    kivro::UtilImpl::execLineWithImage(m, u, raw);
    kivro::UtilImpl::execWeChat(m, u);
    kivro::UtilImpl::execWeChatWithImage(m, u, raw);
    kivro::UtilImpl::execWeibo(m, u);
    kivro::UtilImpl::execWeiboWithImage(m, u, raw);
    kivro::UtilImpl::removeFile(raw);
}

JNIEXPORT void JNICALL Java_odentest_Probe_showConfirm(JNIEnv* env, jclass, jstring title, jstring message,
                                                       jboolean longForm) {
    if (!g_dialog) g_dialog = new kivro::Dialog();
    if (!g_delegate) g_delegate = new Delegate();
    std::string t = text(env, title), m = text(env, message);
    if (longForm)
        g_dialog->showConfirm(t.c_str(), m.c_str(), "是", "否", "稍后", g_delegate);
    else
        g_dialog->showConfirm(t.c_str(), m.c_str(), g_delegate);
}

JNIEXPORT void JNICALL Java_odentest_Probe_showProgress(JNIEnv*, jclass, jboolean show) {
    if (!g_dialog) g_dialog = new kivro::Dialog();
    if (show)
        g_dialog->showProgress();
    else
        g_dialog->hideProgress();
}

// Positions the delegate was called with; -1 appended if it ever ran off the engine's thread.
JNIEXPORT jintArray JNICALL Java_odentest_Probe_delegateCalls(JNIEnv* env, jclass) {
    std::vector<jint> v;
    if (g_delegate) {
        v.assign(g_delegate->positions.begin(), g_delegate->positions.end());
        if (g_delegate->offEngineThread) v.push_back(-1);
    }
    jintArray a = env->NewIntArray(jsize(v.size()));
    if (!v.empty()) env->SetIntArrayRegion(a, 0, jsize(v.size()), v.data());
    return a;
}

JNIEXPORT void JNICALL Java_odentest_Probe_dropDelegate(JNIEnv*, jclass) {
    delete g_delegate;
    g_delegate = nullptr;
}

JNIEXPORT void JNICALL Java_odentest_Probe_showNotification(JNIEnv* env, jclass, jstring message,
                                                            jint interval, jint tag) {
    LocalNotification::show(text(env, message), interval, tag);
}

JNIEXPORT void JNICALL Java_odentest_Probe_cancelNotification(JNIEnv*, jclass, jint tag) {
    LocalNotification::cancel(tag);
}

// A bottom AdMob banner and an AdMob interstitial with a closed delegate,
// prepared and shown; a row of nend icons at design height 284.
JNIEXPORT void JNICALL Java_odentest_Probe_showAds(JNIEnv*, jclass) {
    AdAdMobAdaptor banner("banner-unit", 1);
    banner.prepare();
    banner.show();
    if (!g_interstitial) {
        g_interstitial = new AdAdMobInterstitial("interstitial-unit");
        g_closed = new Closed();
        g_interstitial->setDelegate(g_closed);
    }
    g_interstitial->prepare();
    g_interstitial->show();
    AdNendIconMulti icons("key", "spot", 284, 4);
    icons.prepare();
}

JNIEXPORT jint JNICALL Java_odentest_Probe_interstitialClosedTimes(JNIEnv*, jclass) {
    return g_closed ? g_closed->times : 0;
}

// "splash", "title", "game" or "" by what the running scene holds.
JNIEXPORT jstring JNICALL Java_odentest_Probe_scene(JNIEnv* env, jclass) {
    const char* kind = "";
    if (GameMan::IsAlive()) {
        kind = "game";
    } else if (engine::Scene* s = engine::Director::getInstance()->getRunningScene()) {
        kind = "splash";
        for (engine::Node* child : s->getChildren())
            if (dynamic_cast<Title*>(child)) kind = "title";
    }
    return env->NewStringUTF(kind);
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_tapTapShown(JNIEnv*, jclass) {
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) return JNI_FALSE;
    for (engine::Node* child : s->getChildren())
        if (auto* title = dynamic_cast<Title*>(child))
            if (engine::Sprite* t = title->GetTapTap()) return t->isVisible() && t->getParent() == title;
    return JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_tapTapOffer(JNIEnv*, jclass) {
    return Kexmanager::getInstance()->tapTapOffer;
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_ownQuitWindow(JNIEnv*, jclass) {
    return Kexmanager::getInstance()->ownQuitWindow;
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_platformFlag(JNIEnv*, jclass) {
    return Kexmanager::getInstance()->platformFlag;
}

JNIEXPORT jboolean JNICALL Java_odentest_Probe_rewardBonus(JNIEnv*, jclass) {
    return Kexmanager::getInstance()->rewardBonus;
}

JNIEXPORT jint JNICALL Java_odentest_Probe_bonusOwed(JNIEnv*, jclass) {
    return Kexmanager::getInstance()->GetBonusOwed();
}

// Every unlocked ingredient in a full pot.
JNIEXPORT void JNICALL Java_odentest_Probe_fillPot(JNIEnv*, jclass) {
    if (!GameMan::IsAlive()) return;
    GameMan* gm = GameMan::GetInstance();
    if (!gm->GetPlayerRecord()) return;
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    for (int i = 0; i < 18; ++i)
        r.foodInPot[i] = i < r.foodCount ? 1 : 0;
    r.potTime = 10800;
    gm->UpdatePotSprite();
}

JNIEXPORT jint JNICALL Java_odentest_Probe_potSeconds(JNIEnv*, jclass) {
    if (!GameMan::IsAlive() || !GameMan::GetInstance()->GetPlayerRecord()) return -1;
    return jint(GameMan::GetInstance()->GetPlayerRecord()->data.potTime);
}

// The platform clock from now on: it starts at 2026-01-01 and moves 1/60 s a
// frame, before the game's own updates, so what the game does in a frame does
// not depend on how long the machine took to run it.
JNIEXPORT void JNICALL Java_odentest_Probe_clockByFrames(JNIEnv*, jclass) {
    static int target;
    engine::Clock::setOffset(0);
    engine::Clock::setFixed(1767225600);
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        &target, std::numeric_limits<int>::min(), false, [](float dt) { engine::Clock::advance(dt); });
}

// The wall clock moves on, as while the phone sleeps between frames.
JNIEXPORT void JNICALL Java_odentest_Probe_advanceClock(JNIEnv*, jclass, jdouble seconds) {
    engine::Clock::addOffset(seconds);
}

JNIEXPORT jint JNICALL Java_odentest_Probe_balloons(JNIEnv*, jclass) {
    if (!GameMan::IsAlive() || !GameMan::GetInstance()->GetBalloonMan()) return -1;
    return jint(GameMan::GetInstance()->GetBalloonMan()->GetBalloons().size());
}

JNIEXPORT jint JNICALL Java_odentest_Probe_seated(JNIEnv*, jclass) {
    if (!GameMan::IsAlive() || !GameMan::GetInstance()->GetGuestMan()) return -1;
    jint n = 0;
    for (int seat = 0; seat < 3; ++seat)
        if (GameMan::GetInstance()->GetGuestMan()->GetGuest(seat)) ++n;
    return n;
}

// The saved record's size in the store on disk (0: none), read afresh.
JNIEXPORT jint JNICALL Java_odentest_Probe_savedRecordSize(JNIEnv*, jclass) {
    engine::KeyValueStore::destroyInstance();
    return jint(engine::KeyValueStore::getInstance()->getDataForKey("savedata").size());
}

} // extern "C"
