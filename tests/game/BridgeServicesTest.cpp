/*
 * Tests the calls between the game and its Android side in both directions, with registered
 * lambdas standing in for the Java methods. Outgoing calls are checked by the arguments that
 * arrive, by the value returned when no method is registered, and by the log lines. Incoming calls
 * are made by invoking the exported Java_ functions directly with a delegate's integer identity,
 * which must lead to a live object of the right type before anything is called. Registrations are
 * global, so they are removed after each test, and a callback from another thread waits for the
 * next frame.
 */
#include "EngineFixture.h"

#include "AdAdMobInterstitial.h"
#include "AdAppliPromotionWall.h"
#include "AdAppliPromotionWallDelegate.h"
#include "AdBaseIntestitialDelegate.h"
#include "AdIMobileInterstitial.h"
#include "Dialog.h"
#include "DialogConfirmDelegate.h"
#include "LocalNotification.h"
#include "Util.h"
#include "UtilImpl.h"

#include "engine/Bridge.h"

#include <thread>

using namespace engine;
using kivro::UtilImpl;

namespace {

const char* const UTIL = "kivrobase/UtilImpl";

class BridgeServicesTest : public EngineFixture {
protected:
    // Handlers capture the fixture and write to its calls vector, so they must go before the
    // fixture does; the registry is static and would otherwise keep them for later tests.
    void TearDown() override {
        Bridge::unregisterAll();
        EngineFixture::TearDown();
    }
    // Registers a platform method that records its call as "name arg arg ..." and answers `result`.
    void platform(const char* cls, const char* method, const char* sig, BridgeValue result = BridgeValue()) {
        Bridge::registerStatic(cls, method, sig, [this, method, result](const BridgeArgs& args) {
            std::string call = method;
            // Any argument that is not a string is read as an int, so this recorder suits
            // signatures made of just those two.
            for (auto& a : args)
                call += " " + (a.type() == BridgeValue::STRING ? a.asString() : std::to_string(a.asInt()));
            calls.push_back(call);
            return result;
        });
    }
    std::vector<std::string> calls;
};

// Keeps each position in order, so a test sees both which button was reported and how often the
// delegate was called.
struct Recorder : kivro::DialogConfirmDelegate {
    std::vector<int> positions;
    void onConfirmClick(int position) override { positions.push_back(position); }
};

} // namespace

// Runs the same calls twice, with and without the platform methods. A missing method has to give
// false, 0 or an empty string, and the void calls simply do nothing; the log lines are written in
// both cases.
TEST_F(BridgeServicesTest, UtilImplAnswersWithThePlatformOrItsDefaults) {
    struct Case {
        const char* name;
        bool present;
    } cases[] = {{"present", true}, {"missing", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared at the start of each pass, otherwise the second would still find the first one's
        // handlers and recorded calls.
        Bridge::unregisterAll();
        calls.clear();
        _lines.clear();
        if (c.present) {
            platform(UTIL, "isEnableUseNetwork", "()Z", BridgeValue(true));
            platform(UTIL, "isInstalled", "(Ljava/lang/String;)Z", BridgeValue(true));
            platform(UTIL, "getAdBannerHeight", "()I", BridgeValue(int32_t(130)));
            platform(UTIL, "getAdIconHeight", "()I", BridgeValue(int32_t(96)));
            platform(UTIL, "getAppName", "()Ljava/lang/String;", BridgeValue("关东煮"));
            // The Java method spells URL in capitals while the C++ wrapper is execByUrl; the
            // lookup uses the Java spelling.
            platform(UTIL, "execByURL", "(Ljava/lang/String;)V");
            platform(UTIL, "execLineWithImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
        }
        EXPECT_EQ(UtilImpl::isEnableUseNetwork(), c.present);
        EXPECT_EQ(UtilImpl::isInstalled("jp.naver.line"), c.present);
        EXPECT_EQ(UtilImpl::getAdBannerHeight(), c.present ? 130 : 0);
        EXPECT_EQ(UtilImpl::getAdIconHeight(), c.present ? 96 : 0);
        // Starts non-empty to show that a missing method overwrites the output with an empty
        // string instead of leaving the old text.
        std::string name = "previous";
        UtilImpl::getAppName(name);
        EXPECT_EQ(name, c.present ? "关东煮" : "");
        UtilImpl::execByUrl("https://example.org/");
        UtilImpl::execLineWithImage("来吃关东煮", "u", "/tmp/shot.png");
        if (c.present) {
            EXPECT_EQ(calls, (std::vector<std::string>{"isEnableUseNetwork", "isInstalled jp.naver.line",
                                                       "getAdBannerHeight", "getAdIconHeight", "getAppName",
                                                       "execByURL https://example.org/",
                                                       "execLineWithImage 来吃关东煮 u /tmp/shot.png"}));
        }
        // Entry and exit lines either way.
        for (const char* line :
             {"UtilImpl::isEnableUseNetwork in", "UtilImpl::isInstalled in appid=jp.naver.line",
              "UtilImpl::getAppName in", "UtilImpl::getAppName out",
              "UtilImpl::execByUrl in url=https://example.org/", "UtilImpl::execByUrl out",
              "UtilImpl::execLineWithImage in message=来吃关东煮 url=u imagepath=/tmp/shot.png",
              "UtilImpl::execLineWithImage out"})
            EXPECT_TRUE(logged(line)) << line;
        EXPECT_TRUE(logged(c.present ? "UtilImpl::isEnableUseNetwork out ret=1"
                                     : "UtilImpl::isEnableUseNetwork out ret=0"));
        EXPECT_TRUE(logged(c.present ? "UtilImpl::getAdIconHeight out ret=96"
                                     : "UtilImpl::getAdIconHeight out ret=0"));
    }
}

// The platform methods are registered here so that a forwarded call would be recorded; with none
// registered, an empty list would prove nothing. These functions also write no log lines, and the
// facade's getAppName leaves its argument untouched, unlike the one in UtilImpl.
TEST_F(BridgeServicesTest, WeChatAndWeiboAndTheFacadeReachNothing) {
    for (const char* m : {"execWeChat", "execWeibo", "execLine", "execTweet", "execFacebook"})
        platform(UTIL, m, "(Ljava/lang/String;Ljava/lang/String;)V");
    platform(UTIL, "getAppName", "()Ljava/lang/String;", BridgeValue("x"));
    UtilImpl::execWeChat("m", "u");
    UtilImpl::execWeChatWithImage("m", "u", "i");
    UtilImpl::execWeibo("m", "u");
    UtilImpl::execWeiboWithImage("m", "u", "i");
    kivro::Util::execLine("m", "u");
    kivro::Util::execLineWithImage("m", "u", "i");
    kivro::Util::execWechat("m", "u");
    std::string name = "kept";
    kivro::Util::getAppName(name);
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(kivro::Util::isInstalled("a"));
    EXPECT_FALSE(kivro::Util::isEnableUseNetwork());
    EXPECT_EQ(kivro::Util::getAdIconHeight(), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(logLines().empty());
}

// A dialog and its delegate cross the bridge as two int identities, and the platform hands both
// back with the answer. The identities must be non-zero, differ from each other and stay the same
// from one call to the next, or the answer could not be matched to its delegate.
TEST_F(BridgeServicesTest, ConfirmPassesTextsAndIdentitiesAndTheAnswerReachesTheDelegate) {
    std::vector<BridgeArgs> shown;
    // One handler serves both overloads, which differ just in their signature; the argument count,
    // 4 or 7, tells afterwards which one was called.
    auto keep = [&](const BridgeArgs& a) {
        shown.push_back(a);
        return BridgeValue();
    };
    Bridge::registerStatic("kivrobase/Dialog", "showConfirm", "(Ljava/lang/String;Ljava/lang/String;II)V",
                           keep);
    Bridge::registerStatic(
        "kivrobase/Dialog", "showConfirm",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II)V",
        keep);
    Recorder delegate;
    kivro::Dialog dialog;
    dialog.showConfirm("打烊", "要打烊吗？", &delegate);
    dialog.showConfirm("打烊", "要打烊吗？", "是", "否", "稍后", &delegate);
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown[0].size(), 4u);
    ASSERT_EQ(shown[1].size(), 7u);
    EXPECT_EQ(shown[1][2].asString(), "是");
    EXPECT_EQ(shown[1][4].asString(), "稍后");
    // The identities are the last two arguments: positions 2 and 3 in the short form, 5 and 6 in
    // the form with three button texts.
    int32_t self = shown[0][2].asInt(), id = shown[0][3].asInt();
    EXPECT_NE(self, 0);
    EXPECT_NE(id, 0);
    EXPECT_NE(self, id);
    EXPECT_EQ(shown[1][5].asInt(), self);
    EXPECT_EQ(shown[1][6].asInt(), id);
    EXPECT_EQ(dialog.getDelegate(), &delegate);
    char line[128];
    // Identities are signed but logged as eight hex digits, hence the cast to unsigned. The text
    // must fit the buffer, since snprintf cuts it short and the comparison would then fail.
    std::snprintf(line, sizeof line, "Dialog::showConfirm title=打烊 message=要打烊吗？ delegate=0x%08x",
                  unsigned(id));
    EXPECT_TRUE(logged(line));

    // Drops the lines from showConfirm, so that the counts below cover the callback alone.
    _lines.clear();
    Java_kivrobase_Dialog_onConfirmClickListener(nullptr, nullptr, 1, self, id);
    EXPECT_EQ(delegate.positions, std::vector<int>{1});
    std::snprintf(line, sizeof line,
                  "Java_kivrobase_Dialog_onConfirmClickListener in pos=1 self=0x%08x delegate=0x%08x",
                  unsigned(self), unsigned(id));
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{line, "Java_kivrobase_Dialog_onConfirmClickListener out"}));

    // No delegate: the two lines and nothing else. A made-up or the dialog's own identity: one more line.
    struct Case {
        // Zero means that no delegate was given and is not worth a warning. The dialog's own
        // identity belongs to a live object, but not to a confirm delegate, so it is refused like
        // an unknown one.
        int32_t delegate;
        size_t lines;
    } cases[] = {{0, 2}, {0x7fff1234, 3}, {self, 3}};
    for (auto& c : cases) {
        _lines.clear();
        Java_kivrobase_Dialog_onConfirmClickListener(nullptr, nullptr, 0, self, c.delegate);
        EXPECT_EQ(logLines().size(), c.lines) << c.delegate;
    }
    // Still the single answer from before: none of the three cases reached the delegate.
    EXPECT_EQ(delegate.positions, std::vector<int>{1});
}

// The platform may answer long after the delegate is destroyed. Its identity must then lead to
// nothing, with a log line between entry and exit, rather than to a dangling pointer.
TEST_F(BridgeServicesTest, ADeadDelegateIsNeverCalled) {
    Bridge::registerStatic("kivrobase/Dialog", "showConfirm", "(Ljava/lang/String;Ljava/lang/String;II)V",
                           [](const BridgeArgs&) { return BridgeValue(); });
    int32_t id = 0;
    {
        Recorder gone;
        kivro::Dialog dialog;
        dialog.showConfirm("t", "m", &gone);
        // Taken through the interface type, since an identity is looked up as the type the
        // callback expects. It outlives the block as a plain number.
        id = BridgeIdentity::of(static_cast<kivro::DialogConfirmDelegate*>(&gone));
    }
    _lines.clear();
    Java_kivrobase_Dialog_onConfirmClickListener(nullptr, nullptr, 0, 1, id);
    EXPECT_EQ(logLines().size(), 3u);
    EXPECT_TRUE(logged("no live delegate"));
}

// An answer can arrive on the platform's UI thread, while delegates belong to the game thread. The
// exported function just queues the work there, log lines included, and the frame run by step()
// carries it out.
TEST_F(BridgeServicesTest, CallbacksFromAnotherThreadRunOnTheNextFrame) {
    Recorder delegate;
    int32_t id = BridgeIdentity::of(static_cast<kivro::DialogConfirmDelegate*>(&delegate));
    std::thread ui([id] { Java_kivrobase_Dialog_onConfirmClickListener(nullptr, nullptr, 2, 0, id); });
    // After the join the call has surely returned, so the empty results below show deferral and
    // not a thread that has yet to run.
    ui.join();
    EXPECT_TRUE(delegate.positions.empty());
    EXPECT_TRUE(logLines().empty());
    step();
    EXPECT_EQ(delegate.positions, std::vector<int>{2});
    EXPECT_TRUE(logged("Java_kivrobase_Dialog_onConfirmClickListener out"));
}

namespace {
// One object with two unrelated interfaces: each cast gives a different base, so the two
// identities can be told apart by type.
struct Closed : kivro::AdBaseIntestitialDelegate, AdAppliPromotionWallDelegate {
    int interstitials = 0, walls = 0;
    void adBaseIntestitialClosed() override { ++interstitials; }
    void adAppliPromotionWallClosed() override { ++walls; }
};
} // namespace

TEST_F(BridgeServicesTest, AdCloseCallbacksCallALiveDelegateOnly) {
    Closed closed;
    int32_t interstitial = BridgeIdentity::of(static_cast<kivro::AdBaseIntestitialDelegate*>(&closed));
    int32_t wall = BridgeIdentity::of(static_cast<AdAppliPromotionWallDelegate*>(&closed));
    using Export = void (*)(JNIEnv*, jobject, jint, jint);
    struct Case {
        const char* name;
        Export fn;
        int32_t delegate;
        // Running totals, because the same object serves all cases in order. The fourth case, for
        // example, repeats 2 and 1 since its call is refused, and its third log line reports that.
        int interstitials, walls;
        size_t lines;
    } cases[] = {
        {"Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial",
         Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial, interstitial, 1, 0, 2},
        {"Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial",
         Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial, interstitial, 2, 0, 2},
        {"Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall",
         Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall, wall, 2, 1, 2},
        // An interstitial's delegate identity given to the wall is no wall delegate.
        {"Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall",
         Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall, interstitial, 2, 1,
         3},
        {"Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial",
         Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial, 0, 2, 1, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        _lines.clear();
        // The self value 5 belongs to no object. It is merely logged, and these callbacks need a
        // valid delegate alone.
        c.fn(nullptr, nullptr, 5, c.delegate);
        EXPECT_EQ(closed.interstitials, c.interstitials);
        EXPECT_EQ(closed.walls, c.walls);
        ASSERT_EQ(logLines().size(), c.lines);
        char in[200];
        std::snprintf(in, sizeof in, "%s in self=0x00000005 delegate=0x%08x", c.name, unsigned(c.delegate));
        EXPECT_EQ(logLines().front(), in);
        EXPECT_EQ(logLines().back(), std::string(c.name) + " out");
    }
}

// Interval and tag are both ints, so swapping them would still match the signature; the distinct
// values 3600 and 7 make the order visible. The tag given to show is the one cancel takes.
TEST_F(BridgeServicesTest, LocalNotificationPassesMessageIntervalAndTag) {
    platform("kivrobase/adaptors/LocalNotification", "showLocalNotification", "(Ljava/lang/String;II)V");
    platform("kivrobase/adaptors/LocalNotification", "cancelLocalNotification", "(I)V");
    LocalNotification::show("关东煮要冷掉了！", 3600, 7);
    LocalNotification::cancel(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"showLocalNotification 关东煮要冷掉了！ 3600 7",
                                               "cancelLocalNotification 7"}));
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "LocalNotification::show in message=关东煮要冷掉了！ interval=3600 tag=7",
                              "LocalNotification::show out", "LocalNotification::cancel in tag=7",
                              "LocalNotification::cancel out"}));
}
