/*
 * Draws one nine-slice sprite through a recording renderer, applies a list of changes one at a
 * time, and after each steps a frame and compares the recorded quads with the pieces the sprite
 * then reports. The changes build on one another, so their order matters: the last resizes the
 * sprite after it has taken another texture.
 */
#include "EngineFixture.h"
#include "RecordingRenderer.h"

#include "engine/Director.h"
#include "engine/Scale9Sprite.h"
#include "engine/Texture2D.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

using NineSliceCacheTest = EngineFixture;

// The pieces are kept between frames: each change must show in the next frame drawn.
TEST_F(NineSliceCacheTest, EachChangeShowsInTheNextFrame) {
    RecordingRenderer rec;
    Director::getInstance()->setRenderer(&rec);
    auto* s = Scale9Sprite::createWithTexture(Texture2D::createWithRGBA(nullptr, 30, 30));
    // With this anchor and no position set, the sprite's space coincides with world space, so a
    // piece's local origin can be compared with the quad's world origin directly.
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scene()->addChild(s);
    Texture2D* other = Texture2D::createWithRGBA(nullptr, 60, 40);
    other->retain(); // outlives the frames before the change that takes it
    struct Change {
        std::string name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"size", [&] { s->setPreferredSize(Size(100, 60)); }},
        {"smaller than the caps", [&] { s->setContentSize(Size(12, 8)); }},
        {"insets", [&] { s->setCapInsets(Rect(2, 3, 20, 10)); }},
        {"texture and rect", [&] { s->initWithTexture(other, Rect(10, 5, 40, 30), Rect::ZERO); }},
        {"size after re-init", [&] { s->setPreferredSize(Size(90, 50)); }},
    };
    // A frame before the first change, so that there are already kept pieces for it to outdate.
    step();
    for (const auto& c : changes) {
        c.apply();
        step();
        std::vector<Scale9Sprite::Piece> want = s->pieces();
        ASSERT_EQ(rec.quads.size(), want.size()) << c.name;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(rec.quads[i].texture, s->getTexture()) << c.name;
            EXPECT_EQ(rec.quads[i].src, want[i].src) << c.name << " piece " << i;
            EXPECT_EQ(rec.quads[i].size, want[i].dst.size) << c.name << " piece " << i;
            EXPECT_EQ(rec.quads[i].toWorld.apply(Vec2::ZERO), want[i].dst.origin) << c.name << " piece " << i;
        }
    }
    other->release();
    Director::getInstance()->setRenderer(nullptr);
}
