#include "EngineFixture.h"

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;

// At a frame scale other than 1 the nine pieces of a stretched picture must still
// meet: no background may show through between them.
TEST_F(EngineFixture, NineSlicePiecesMeetAtAnyScale) {
    struct Case {
        int w, h;
    } frames[] = {{400, 710}, {300, 300}, {640, 1136}, {333, 777}};
    std::vector<uint8_t> white(48 * 48 * 4, 255);
    for (const Case& f : frames) {
        std::unique_ptr<Renderer> r = createSoftwareRenderer(f.w, f.h);
        ASSERT_NE(r, nullptr);
        Director* d = Director::getInstance();
        d->getOpenGLView()->setFrameSize(float(f.w), float(f.h));
        d->setRenderer(r.get());
        Scale9Sprite* s = Scale9Sprite::createWithTexture(Texture2D::createWithRGBA(white.data(), 48, 48));
        s->setPreferredSize(Size(301, 97));
        s->setPosition(320.3f, 500.7f);
        scene()->addChild(s);
        step(0);
        // The sprite's inside, one pixel in from its edges, in frame pixels.
        Vec2 lo = d->getOpenGLView()->designToFrame(Vec2(320.3f - 150.5f, 500.7f + 48.5f));
        Vec2 hi = d->getOpenGLView()->designToFrame(Vec2(320.3f + 150.5f, 500.7f - 48.5f));
        int x0 = int(lo.x) + 2, x1 = int(hi.x) - 2, yTop = int(lo.y) + 2, yBottom = int(hi.y) - 2;
        std::vector<uint8_t> px;
        ASSERT_TRUE(r->readPixels(0, 0, f.w, f.h, px));
        int gaps = 0;
        for (int y = yTop; y <= yBottom; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Read-back rows are bottom-up.
                const uint8_t* p = &px[(size_t(f.h - 1 - y) * size_t(f.w) + size_t(x)) * 4];
                if (p[0] < 250 || p[1] < 250 || p[2] < 250) ++gaps;
            }
        EXPECT_EQ(gaps, 0) << f.w << "x" << f.h;
        s->removeFromParent();
        d->setRenderer(nullptr);
    }
}
