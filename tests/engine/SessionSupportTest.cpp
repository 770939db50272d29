// What a driven session needs of the engine: a clock offset on top of the
// fixed or the system clock, frames that draw nothing until a picture is
// asked for, and the scene a fade is leading to.
#include "EngineFixture.h"
#include "RecordingRenderer.h"

#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <chrono>
#include <vector>

using namespace engine;

namespace {

using SessionSupportTest = EngineFixture;

TEST_F(SessionSupportTest, ClockOffsetRidesOnBothClocks) {
    // Fixed (the fixture's): the offset adds, advancing keeps it.
    double fixed = Clock::now().toSeconds();
    Clock::addOffset(120);
    EXPECT_DOUBLE_EQ(Clock::now().toSeconds(), fixed + 120);
    Clock::advance(1.5);
    EXPECT_DOUBLE_EQ(Clock::now().toSeconds(), fixed + 121.5);
    EXPECT_DOUBLE_EQ(Clock::getOffset(), 120);
    // Advancing a system clock fixes it where it reads now, offset excluded once:
    // somewhere between the readings before and after, however long that took.
    auto wall = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    Clock::useSystem();
    double before = Clock::now().toSeconds();
    Clock::advance(10);
    double after = wall() + 120;
    EXPECT_GE(Clock::now().toSeconds(), before + 10 - 1e-3);
    EXPECT_LE(Clock::now().toSeconds(), after + 10 + 1e-3);
    // The system clock carries the offset too.
    Clock::useSystem();
    Clock::setOffset(0);
    double real = Clock::now().toSeconds();
    Clock::setOffset(-3600);
    double read = Clock::now().toSeconds();
    after = wall();
    EXPECT_GE(read, real - 3600 - 1e-3);
    EXPECT_LE(read, after - 3600 + 1e-3);
    Clock::setOffset(0);
}

TEST_F(SessionSupportTest, FramesWithoutDrawingThenADrawOnDemand) {
    RecordingRenderer r;
    Director* d = Director::getInstance();
    d->setRenderer(&r);
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    Sprite* s = Sprite::createWithTexture(Texture2D::createWithRGBA(px.data(), 8, 8));
    ASSERT_NE(s, nullptr);
    scene()->addChild(s);
    d->setDrawEnabled(false);
    r.quads.push_back({});
    step(1.0f / 60, 3);
    // Nothing began a frame: the marker is still there.
    EXPECT_EQ(r.quads.size(), 1u);
    EXPECT_EQ(d->getTotalFrames(), 3u);
    d->drawFrame();
    EXPECT_EQ(r.quads.size(), 1u);
    EXPECT_EQ(r.quads[0].texture, s->getTexture());
    d->setDrawEnabled(true);
    d->setRenderer(nullptr);
}

TEST_F(SessionSupportTest, PresentedSceneIsWhereAFadeLeads) {
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getPresentedScene(), scene());
    Scene* next = Scene::create();
    d->replaceScene(createTransitionFade(0.5f, next));
    EXPECT_EQ(d->getPresentedScene(), next);
    step(1.0f / 60);
    EXPECT_TRUE(d->isInTransition());
    EXPECT_EQ(d->getPresentedScene(), next);
    step(1.0f / 60, 40);
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_EQ(d->getPresentedScene(), next);
}

} // namespace
