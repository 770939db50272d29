/*
 * Checks how the ad adaptors turn their own calls into platform calls, by putting recorders where
 * the platform would be and comparing the recorded text. Bridge methods registered through
 * platform() write into the fixture's list, while the nend views are recorded by NendRecorder, so
 * a test reads whichever its adaptor goes through. A test registers its methods, and sets the
 * frame size where pixels matter, before it runs the adaptor. Teardown drops the registrations, so
 * each test starts with no bridge method from the one before.
 */
#include "EngineFixture.h"

#include "AdAdMobAdaptor.h"
#include "AdAppliPromotionWall.h"
#include "AdController.h"
#include "AdIMobileIconMulti.h"
#include "AdNendBannerTop.h"
#include "AdNendIcon.h"
#include "AdNendIconMulti.h"

#include "engine/Bridge.h"
#include "engine/NendModule.h"

using namespace engine;

namespace {

class AdAdaptorTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        NendRecorder::getInstance()->clear();
    }
    void TearDown() override {
        // The registered handlers hold a pointer to this fixture, so they have to go before it
        // does.
        Bridge::unregisterAll();
        EngineFixture::TearDown();
    }
    // The handler keeps the method pointer itself, not a copy of the text, so pass string literals
    // or something else that outlives the test.
    void platform(const char* cls, const char* method, const char* sig) {
        Bridge::registerStatic(cls, method, sig, [this, method](const BridgeArgs& args) {
            std::string call = method;
            for (auto& a : args) {
                // Arguments follow the method name, one space before each. Floats go through
                // std::to_string and so have six decimals; whatever is neither string nor float is
                // read as an int.
                call += " ";
                if (a.type() == BridgeValue::STRING)
                    call += a.asString();
                else if (a.type() == BridgeValue::FLOAT)
                    call += std::to_string(a.asFloat());
                else
                    call += std::to_string(a.asInt());
            }
            calls.push_back(call);
            return BridgeValue();
        });
    }
    std::vector<std::string> calls;
};

const char* const ADMOB = "kivrobase/adaptors/AdAdMobAdaptor";

} // namespace

TEST_F(AdAdaptorTest, AdMobPositionZeroIsTopAnyOtherBottom) {
    for (const char* m : {"prepareAdMobBannerTop", "prepareAdMobBannerBottom"})
        platform(ADMOB, m, "(Ljava/lang/String;)V");
    for (const char* m : {"showTop", "showBottom", "hideTop", "hideBottom"})
        platform(ADMOB, m, "()V");
    struct Case {
        int position;
        std::vector<std::string> want;
    } cases[] = {
        {0, {"prepareAdMobBannerTop unit-7", "showTop", "hideTop"}},
        {1, {"prepareAdMobBannerBottom unit-7", "showBottom", "hideBottom"}},
        {-1, {"prepareAdMobBannerBottom unit-7", "showBottom", "hideBottom"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The handlers are registered once for all rows, so the list must be emptied or a row
        // would also see the calls of the row before.
        calls.clear();
        AdAdMobAdaptor ad("unit-7", c.position);
        EXPECT_EQ(ad.getName(), "AdMob");
        ad.prepare();
        ad.show();
        ad.hide();
        EXPECT_EQ(calls, c.want);
    }
    for (const char* line :
         {"AdAdMobAdaptor::prepare in", "AdAdMobAdaptor::prepare out", "AdAdMobAdaptor::show in",
          "AdAdMobAdaptor::show out", "AdAdMobAdaptor::hide in", "AdAdMobAdaptor::hide out"})
        EXPECT_TRUE(logged(line)) << line;
}

// Preparing alone ends with hideIconViews: the icons are loaded but stay out of sight. With no
// stored position the loader is still created and loaded, only without any view.
TEST_F(AdAdaptorTest, NendIconsMakeOneViewPerStoredPositionInOrder) {
    struct Case {
        const char* name;
        std::vector<Vec2> positions;
        std::vector<std::string> want;
    } cases[] = {
        {"none", {}, {"createIconLoader key spot", "loadIcons", "hideIconViews"}},
        {"two",
         {Vec2(10, 20), Vec2(-5.5f, 300)},
         {"createIconLoader key spot", "createIconView 10 20", "createIconView -5.5 300", "loadIcons",
          "hideIconViews"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the adaptor is built, so anything its constructor sent would show up in
        // the comparison too.
        NendRecorder::getInstance()->clear();
        AdNendIcon icons("key", "spot");
        EXPECT_EQ(icons.getName(), "nend(icon)");
        for (auto& p : c.positions)
            icons.addIconPos(p);
        icons.prepare();
        EXPECT_EQ(NendRecorder::getInstance()->calls(), c.want);
    }
    EXPECT_TRUE(logged("AdNendIcon::addIconPos x=10.000000 y=20.000000"));
    EXPECT_TRUE(logged("AdNendIcon::prepare"));

    NendRecorder::getInstance()->clear();
    AdNendBannerTop banner("k", "s");
    banner.prepare();
    banner.show();
    banner.hide();
    // The first hide comes from prepare, the second from the explicit hide.
    EXPECT_EQ(NendRecorder::getInstance()->calls(),
              (std::vector<std::string>{"createBannerView top k s", "hideBannerView", "showBannerView",
                                        "hideBannerView"}));
}

TEST_F(AdAdaptorTest, IconRowsArePlacedInFramePixelsFromTheTop) {
    Director::getInstance()->getOpenGLView()->setFrameSize(720, 1280);
    // The nend method takes the height as a float and the i-mobile one as an int, which is why the
    // same position is expected in two forms below.
    platform("net/nend/NendModule/NendIconModule", "createNADIconViewMulti", "(FI)V");
    platform("kivrobase/adaptors/AdIMobileAdaptor", "prepareAdIMobileIconMulti", "(IIIII)V");
    // posY 284 of 1136 is a quarter up: 960 of 1280 pixels down. 100 gives 1280 - 1280 * 100/1136.
    AdNendIconMulti nend("k", "s", 100, 4);
    nend.prepare();
    AdIMobileIconMulti imobile(1, 2, 3, true, 100, 5);
    imobile.prepare();
    ASSERT_EQ(calls.size(), 2u);
    // 1280 * 100/1136 is about 112.68, so about 1167.32 is passed. The expected text repeats the
    // sum in float, because all six decimals are compared.
    EXPECT_EQ(calls[0],
              "createNADIconViewMulti " + std::to_string(1280.0f - 1280.0f * (100.0f / 1136.0f)) + " 4");
    // The same 1167.32 with its fraction dropped.
    EXPECT_EQ(calls[1], "prepareAdIMobileIconMulti 1 2 3 1167 5");
    EXPECT_TRUE(logged("NendIconModule::createNADIconViewMulti posy=100.000000"));
    EXPECT_TRUE(logged("AdIMobile::AdIMobile pubId=1 mediaId=2 spotId=3 testMode=true"));
}

TEST_F(AdAdaptorTest, TriggerRectangleOnALetterboxedFrame) {
    // 768 x 1024 against 640 x 1136: side bars of about 95.55 px, s about 0.901, no vertical offset.
    Director::getInstance()->getOpenGLView()->setFrameSize(768, 1024);
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
    platform("kivrobase/adaptors/AdAppliPromotionWallAdaptor", "dispTrigger",
             "(Ljava/lang/String;Ljava/lang/String;IIII)V");
    struct Case {
        float x, y, w, h;
        AdAppliPromotionWall::Pixels want;
    } cases[] = {
        {0, 1136, 640, 1136, {95, 0, 576, 1023}}, // 1136 × s falls a hair short of 1024
        {100, 600, 200, 80, {185, 483, 180, 72}},
        {320, 0, 10, 10, {384, 1023, 9, 9}},
    };
    // Heights are measured from the top and fractions dropped. The second row: x = 95.55 + 100 *
    // 0.901 = 185.7, giving 185; y = (1136 - 600) * 0.901 = 483.2, giving 483; 200 by 80 becomes
    // 180 by 72.
    for (auto& c : cases) {
        AdAppliPromotionWall::Pixels p = AdAppliPromotionWall::toPixels(c.x, c.y, c.w, c.h);
        EXPECT_EQ(p.x, c.want.x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.want.y) << c.x << "," << c.y;
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
    }
    AdAppliPromotionWall wall("media-1", nullptr);
    wall.dispTrigger("t1", 100, 600, 200, 80);
    EXPECT_EQ(calls, std::vector<std::string>{"dispTrigger media-1 t1 185 483 180 72"});
    EXPECT_TRUE(logged("AdAppliPromotionWall::dispTrigger triggerId=t1 x=185 y=483 width=180 height=72"));
    EXPECT_TRUE(logged("AdAppliPromotionWall::dispTrigger out"));
}

// No bridge method is registered here, so the out line shows that prepare runs through to its end
// although the platform has nothing to answer with. The controller likewise has to come back from
// prepare and next.
TEST_F(AdAdaptorTest, MissingPlatformMethodsStillWriteTheOutLine) {
    AdAdMobAdaptor ad("u", 0);
    ad.prepare();
    EXPECT_TRUE(logged("AdAdMobAdaptor::prepare out"));
    kivro::AdController controller("banner");
    controller.prepare();
    controller.next();
    EXPECT_TRUE(logged("AdController::AdController() name=banner pos=0"));
}
