/*
 * Checks how a sprite takes its size and box from a texture rectangle, how it swaps pictures, what
 * a missing file does to it, and how a draw node counts polygons. Textures are made in memory
 * where only their size matters, and written as picture files to the temporary folder where
 * loading by name is under test. Loading by name goes through the shared texture cache, so the
 * cache is dropped after each test. Tests that count log lines clear them first, so that only the
 * call under test is counted.
 */
#include "EngineFixture.h"

#include "engine/DrawNode.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

class SpriteTest : public EngineFixture {
protected:
    // The base class tears down last, so the cache lets go of its textures while the fixture's own
    // set-up still stands.
    void TearDown() override {
        TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }
    static Texture2D* blank(int w, int h) {
        // Widening w first makes the whole product a size_t. Four bytes a pixel, all 255, give
        // opaque white.
        std::vector<uint8_t> px(size_t(w) * h * 4, 255);
        return Texture2D::createWithRGBA(px.data(), w, h);
    }
    std::string pictureFile(const std::string& name, int w, int h) {
        std::vector<uint8_t> px(size_t(w) * h * 4, 200);
        Image img;
        img.initWithRawData(px.data(), w, h);
        std::string path = tempDir() + "/" + name;
        img.saveToFile(path);
        return path;
    }
};

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    // Scale and rotation are float arithmetic, so the edges are compared within 0.001 and not
    // exactly.
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3) << what;
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3) << what;
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3) << what;
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3) << what;
}

TEST_F(SpriteTest, BoundingBoxFollowsTextureRectAnchorAndScale) {
    struct Case {
        Rect rect;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Rect box;
    } cases[] = {
        {Rect(0, 0, 100, 50), Vec2(0.5f, 0.5f), 1, 1, 0, Rect(150, 175, 100, 50)},
        {Rect(10, 5, 40, 20), Vec2(0.5f, 0.5f), 1, 1, 0, Rect(180, 190, 40, 20)},
        {Rect(10, 5, 40, 20), Vec2(0, 0), 1, 1, 0, Rect(200, 200, 40, 20)},
        {Rect(10, 5, 40, 20), Vec2(0.5f, 0), 2, 3, 0, Rect(160, 200, 80, 60)},
        {Rect(10, 5, 40, 20), Vec2(1, 1), 1, 1, 0, Rect(160, 180, 40, 20)},
        {Rect(10, 5, 40, 20), Vec2(0.5f, 0.5f), 1, 1, 90, Rect(190, 180, 20, 40)},
        {Rect(10, 5, 40, 20), Vec2(0.5f, 0.5f), -1, 1, 0, Rect(180, 190, 40, 20)},
    };
    Texture2D* sheet = blank(100, 50);
    for (const auto& c : cases) {
        Sprite* s = Sprite::createWithTexture(sheet, c.rect);
        ASSERT_NE(s, nullptr);
        // The content size is that of the rectangle, not of the 100 by 50 sheet it is cut from.
        EXPECT_EQ(s->getContentSize(), c.rect.size);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        s->setPosition(200, 200);
        expectRect(s->getBoundingBox(), c.box,
                   "rect " + std::to_string(c.rect.origin.x) + " anchor " + std::to_string(c.anchor.x) + "," +
                       std::to_string(c.anchor.y));
    }
}

TEST_F(SpriteTest, FromFileAndTextureSwitching) {
    std::string big = pictureFile("big.png", 80, 60), small = pictureFile("small.png", 30, 20);
    Sprite* s = Sprite::create(big);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getContentSize(), Size(80, 60));
    // Getting the same pointer back shows that creating by name went through the cache.
    EXPECT_EQ(s->getTexture(), TextureCache::getInstance()->addImage(big));

    // A texture object keeps the rectangle; a file shows its whole picture.
    s->setTextureRect(Rect(0, 0, 10, 10));
    s->setTexture(TextureCache::getInstance()->addImage(small));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 10, 10));
    s->setTexture(big);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 80, 60));
    EXPECT_EQ(s->getContentSize(), Size(80, 60));

    // A sprite without a picture takes the whole of the first one it gets.
    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    empty->setTexture(TextureCache::getInstance()->addImage(small));
    EXPECT_EQ(empty->getContentSize(), Size(30, 20));

    // The cut runs from (40, 30) exactly to the far corner of the 80 by 60 picture.
    Sprite* cut = Sprite::create(big, Rect(40, 30, 40, 30));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getContentSize(), Size(40, 30));
}

TEST_F(SpriteTest, MissingPictureLogsOnceAndChangesNothing) {
    _lines.clear();
    EXPECT_EQ(Sprite::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(_lines.size(), 1u);
    Sprite* s = Sprite::createWithTexture(blank(16, 16));
    Texture2D* before = s->getTexture();
    _lines.clear();
    s->setTexture("no/such/other.png");
    EXPECT_EQ(_lines.size(), 1u);
    // The same missing name again is not reported again.
    s->setTexture("no/such/other.png");
    EXPECT_EQ(_lines.size(), 1u);
    EXPECT_EQ(s->getTexture(), before);
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, SpriteHoldsItsTexture) {
    Texture2D* t = blank(4, 4);
    // Without this reference the texture could be gone by the time its count is read below.
    t->retain();
    Sprite* s = Sprite::createWithTexture(t);
    s->retain();
    step(); // the pool lets go of both
    // One reference is the test's, the other the sprite's.
    EXPECT_EQ(t->getReferenceCount(), 2u);
    s->setTexture(blank(2, 2));
    // Switching textures gave up the sprite's reference to the old one, which leaves the test's.
    EXPECT_EQ(t->getReferenceCount(), 1u);
    s->release();
    t->release();
}

TEST_F(SpriteTest, DrawNodeKeepsPolygonsUntilCleared) {
    DrawNode* d = DrawNode::create();
    Vec2 line[] = {{0, 0}, {10, 0}};
    d->drawPolygon(line, 2, Color4F(1, 1, 1, 1), 0, Color4F(1, 1, 1, 1)); // not a polygon
    EXPECT_EQ(d->getPolygonCount(), 0u);
    d->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 0, 0, 1));
    d->drawPolygon(std::vector<Vec2>{{0, 0}, {5, 5}, {0, 5}}, Color4F(1, 0, 0, 1), 1, Color4F(0, 0, 0, 1));
    // The rectangle counts as one polygon, and so does the triangle, border included.
    EXPECT_EQ(d->getPolygonCount(), 2u);
    d->clear();
    EXPECT_EQ(d->getPolygonCount(), 0u);
}

} // namespace
