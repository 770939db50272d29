// The software renderer composites its common draws into the frame itself. Each
// must come out as SDL's own blits would draw it, to the byte: the same scene is
// drawn with the renderer's blits and with SDL's alone, and the frames compared.
#include "EngineFixture.h"

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/GLView.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include "sdl/SdlRenderer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Pixels of every kind, in stretches long and short, so rows hold solid, clear
// and mixed spans side by side; a band of solid rows and one of clear ones.
Texture2D* patchwork(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            int len = 1 + int(rng() % 24);
            unsigned kind = rng() % 4;
            for (int i = x; i < std::min(w, x + len); ++i) {
                uint8_t* p = &px[(size_t(y) * w + i) * 4];
                p[0] = uint8_t(rng()), p[1] = uint8_t(rng()), p[2] = uint8_t(rng());
                bool solidRow = y >= h / 4 && y < h / 4 + 3, clearRow = y >= h / 2 && y < h / 2 + 3;
                p[3] = solidRow ? 255 : clearRow ? 0 : kind == 0 ? 255 : kind == 1 ? 0 : uint8_t(rng());
            }
            x += len;
        }
    }
    return Texture2D::createWithRGBA(px.data(), w, h);
}

// Every pixel solid: what it is drawn over never shows.
Texture2D* opaque(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * h * 4, 255);
    for (size_t i = 0; i < px.size(); ++i)
        if (i % 4 != 3) px[i] = uint8_t(rng());
    return Texture2D::createWithRGBA(px.data(), w, h);
}

struct Draw {
    const char* what;
    Vec2 pos;
    float scale;
    Color3B color;
    uint8_t opacity;
    Rect cell; // empty: the whole picture
};

class CompositeTest : public EngineFixture {
protected:
    // The scene drawn once by each renderer, both frames read back.
    void drawBoth(int w, int h, std::vector<uint8_t>& own, std::vector<uint8_t>& sdl) {
        Director* d = Director::getInstance();
        d->getOpenGLView()->setFrameSize(float(w), float(h));
        for (bool ownBlits : {true, false}) {
            auto r = SdlRenderer::createOffscreen(w, h);
            ASSERT_TRUE(r);
            r->setOwnBlits(ownBlits);
            d->setRenderer(r.get());
            step();
            if (ownBlits) {
                EXPECT_GT(r->callCounts().direct, 0u) << "nothing was composited by the renderer";
                _hidden = r->callCounts().hidden;
            }
            ASSERT_TRUE(r->readPixels(0, 0, w, h, ownBlits ? own : sdl));
            d->setRenderer(nullptr);
        }
    }
    // The scene at w x h comes out of both alike, to the byte.
    void drawBothAlike(int w, int h) {
        std::vector<uint8_t> own, sdl;
        drawBoth(w, h, own, sdl);
        ASSERT_EQ(own.size(), sdl.size());
        size_t differ = 0, first = own.size();
        for (size_t i = 0; i < own.size(); ++i)
            if (own[i] != sdl[i]) {
                ++differ;
                first = std::min(first, i);
            }
        EXPECT_EQ(differ, 0u) << w << "x" << h << ": first at pixel " << first / 4 % size_t(w) << ","
                              << first / 4 / size_t(w);
    }
    size_t _hidden = 0; // SDL's draws left out of the last frame of the renderer's own
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        EngineFixture::TearDown();
    }
};

TEST_F(CompositeTest, OwnBlitsDrawWhatSdlDraws) {
    Director::getInstance()->setClearColor(Color4B(40, 90, 160, 255));
    Texture2D* sheet = patchwork(150, 90, 7);
    Texture2D* wide = patchwork(640, 60, 8);
    const Draw draws[] = {
        {"full width, unscaled", Vec2(320, 1000), 1, Color3B(255, 255, 255), 255, Rect()},
        {"unscaled", Vec2(200, 800), 1, Color3B(255, 255, 255), 255, Rect()},
        {"over the last, tinted", Vec2(230, 820), 1, Color3B(200, 60, 255), 255, Rect()},
        {"faded", Vec2(260, 780), 1, Color3B(255, 255, 255), 90, Rect()},
        {"tinted and faded", Vec2(300, 760), 1, Color3B(30, 255, 120), 200, Rect()},
        {"a cell of the sheet", Vec2(420, 700), 1, Color3B(255, 255, 255), 255, Rect(37, 11, 61, 45)},
        {"doubled, faded", Vec2(320, 500), 2, Color3B(255, 255, 255), 50, Rect()},
        {"scaled by an odd step", Vec2(420, 300), 1.37f, Color3B(255, 255, 255), 255, Rect()},
        {"shrunk and tinted", Vec2(150, 300), 0.6f, Color3B(255, 128, 0), 160, Rect(10, 5, 100, 70)},
        {"over the left edge", Vec2(20, 600), 1, Color3B(255, 255, 255), 255, Rect()},
        {"over the top edge", Vec2(500, 1120), 1, Color3B(100, 100, 255), 255, Rect()},
        {"over the right edge, scaled", Vec2(630, 420), 1.5f, Color3B(255, 255, 255), 120, Rect()},
        {"over the bottom edge", Vec2(320, 10), 1, Color3B(255, 255, 255), 255, Rect()},
    };
    int z = 0;
    for (const Draw& d : draws) {
        Texture2D* t = std::string(d.what).rfind("full", 0) == 0 ? wide : sheet;
        Sprite* s =
            d.cell.size.width > 0 ? Sprite::createWithTexture(t, d.cell) : Sprite::createWithTexture(t);
        s->setPosition(d.pos);
        s->setScale(d.scale);
        s->setColor(d.color);
        s->setOpacity(d.opacity);
        scene()->addChild(s, z++);
        if (z == 3) {
            // SDL's own drawing between the renderer's: the order must hold.
            DrawNode* veil = DrawNode::create();
            veil->drawSolidRect(Vec2(150, 750), Vec2(330, 850), Color4F(1, 0, 0, 0.5f));
            scene()->addChild(veil, z++);
        }
    }
    // A letterboxed frame clips to its viewport as well as to its edges.
    for (auto [w, h] : {std::pair{640, 1136}, {760, 1136}, {640, 1300}}) {
        drawBothAlike(w, h);
    }
}

// The frame's draws are kept until it ends, and what later solid pixels cover
// is left out: whole draws of SDL's, the parts of the renderer's own and of the
// fills. Solid pictures overlap apart, side by side and one inside another, so
// a row's covered stretch grows, is kept or is replaced; the frames must still
// be SDL's.
TEST_F(CompositeTest, WhatLaterSolidPixelsCoverIsLeftOutAlike) {
    Director::getInstance()->setClearColor(Color4B(10, 200, 30, 255));
    Texture2D* sheet = patchwork(150, 90, 11);
    Texture2D* board = opaque(260, 140, 12);
    Texture2D* strip = opaque(640, 40, 13);
    struct Layer {
        const char* what;
        Texture2D* picture;
        Vec2 pos;
        float scale, rotation;
        uint8_t opacity;
    };
    const Layer layers[] = {
        {"under the board", sheet, Vec2(200, 700), 1, 0, 255},
        {"turned, under the board", sheet, Vec2(230, 690), 1, 30, 255},
        {"scaled and faded, half under", sheet, Vec2(330, 650), 1.5f, 0, 120},
        {"faded, under the strip", sheet, Vec2(320, 400), 1, 0, 200},
        {"turned, half under the strip", sheet, Vec2(560, 420), 1, 20, 255},
        {"the board", board, Vec2(220, 690), 1, 0, 255},
        {"a board apart in the same rows", board, Vec2(560, 700), 1, 0, 255},
        {"a board overlapping the first", board, Vec2(300, 760), 1, 0, 255},
        {"patches over the board", sheet, Vec2(230, 700), 1, 0, 255},
        {"the strip", strip, Vec2(320, 400), 1, 0, 255},
        {"a faded board: covers nothing", board, Vec2(320, 200), 1, 0, 254},
        {"a board inside the strip's rows", board, Vec2(320, 410), 0.25f, 0, 255},
    };
    int z = 0;
    for (const Layer& l : layers) {
        Sprite* s = Sprite::createWithTexture(l.picture);
        s->setPosition(l.pos);
        s->setScale(l.scale);
        s->setRotation(l.rotation);
        s->setOpacity(l.opacity);
        scene()->addChild(s, z++);
        if (z == 2) {
            // SDL's fills and polygons: under the board, or in its rows and half out of it.
            DrawNode* under = DrawNode::create();
            under->drawSolidRect(Vec2(150, 660), Vec2(260, 720), Color4F(1, 0, 0, 0.5f));
            const Vec2 tri[] = {Vec2(180, 650), Vec2(260, 650), Vec2(220, 720)};
            under->drawPolygon(tri, 3, Color4F(0, 0, 1, 0.7f), 2, Color4F(1, 1, 0, 1));
            DrawNode* out = DrawNode::create();
            out->drawSolidRect(Vec2(60, 600), Vec2(140, 800), Color4F(0, 1, 1, 0.6f));
            out->drawSolidRect(Vec2(40, 650), Vec2(120, 720), Color4F(1, 0, 1, 0.6f));
            scene()->addChild(under, z++);
            scene()->addChild(out, z++);
        }
    }
    for (auto [w, h] : {std::pair{640, 1136}, {700, 1136}, {640, 1240}}) {
        drawBothAlike(w, h);
        EXPECT_GE(_hidden, 2u) << "the draws under the board were drawn";
    }
}

// A picture that changes after a draw of it in the same frame: the draws kept
// until then still show it as it was.
class Repainting : public Sprite {
public:
    static Repainting* create(Texture2D* t, std::vector<uint8_t> next) {
        auto* s = new Repainting();
        s->initWithTexture(t);
        s->_next = std::move(next);
        s->autorelease();
        return s;
    }
    void draw(Renderer* r, const AffineTransform& m) override {
        getTexture()->updatePixels(_next.data(), getTexture()->getPixelsWide(),
                                   getTexture()->getPixelsHigh());
        Sprite::draw(r, m);
    }

private:
    std::vector<uint8_t> _next;
};

TEST_F(CompositeTest, APictureChangedWithinTheFrameShowsBothVersions) {
    const int w = 80, h = 60;
    std::vector<uint8_t> red(size_t(w) * h * 4, 255), blue = red;
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i + 1] = red[i + 2] = 0;
        blue[i] = blue[i + 1] = 0;
    }
    Texture2D* t = Texture2D::createWithRGBA(red.data(), w, h);
    Repainting* before = Repainting::create(t, red);
    before->setPosition(Vec2(200, 500));
    Repainting* after = Repainting::create(t, blue);
    after->setPosition(Vec2(400, 500));
    scene()->addChild(before, 0);
    scene()->addChild(after, 1);
    std::vector<uint8_t> own, sdl;
    drawBoth(640, 1136, own, sdl);
    ASSERT_EQ(own.size(), sdl.size());
    EXPECT_TRUE(own == sdl);
    // The first sprite red, the second blue (rows bottom-up).
    const uint8_t* left = &own[(size_t(500) * 640 + 200) * 4];
    const uint8_t* right = &own[(size_t(500) * 640 + 400) * 4];
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 255);
}

// A frame that shows what the last one showed is not drawn again; of one that
// changes, only the rows the change touches are, and they come out as the
// whole frame drawn anew would; a change under a solid picture draws nothing.
TEST_F(CompositeTest, AFrameAsTheLastIsLeftAsItIs) {
    const int w = 640, h = 1136;
    Director* d = Director::getInstance();
    d->getOpenGLView()->setFrameSize(float(w), float(h));
    auto r = SdlRenderer::createOffscreen(w, h);
    ASSERT_TRUE(r);
    d->setRenderer(r.get());
    std::vector<uint8_t> red(size_t(40) * 30 * 4, 255), blue = red;
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i + 1] = red[i + 2] = 0;
        blue[i] = blue[i + 1] = 0;
    }
    Texture2D* plain = Texture2D::createWithRGBA(red.data(), 40, 30);
    Sprite* sheet = Sprite::createWithTexture(patchwork(150, 90, 21));
    sheet->setPosition(Vec2(200, 500));
    Sprite* turned = Sprite::createWithTexture(plain);
    turned->setPosition(Vec2(400, 300));
    turned->setRotation(30);
    Sprite* flat = Sprite::createWithTexture(plain);
    flat->setPosition(Vec2(400, 700));
    DrawNode* veil = DrawNode::create();
    veil->drawSolidRect(Vec2(100, 100), Vec2(300, 200), Color4F(0, 0, 1, 0.5f));
    Sprite* hidden = Sprite::createWithTexture(patchwork(30, 20, 22));
    hidden->setPosition(Vec2(320, 1000));
    Sprite* board = Sprite::createWithTexture(opaque(200, 100, 23));
    board->setPosition(Vec2(320, 1000));
    DrawNode* tri = DrawNode::create();
    const Vec2 corners[] = {Vec2(400, 100), Vec2(500, 100), Vec2(450, 180)};
    tri->drawPolygon(corners, 3, Color4F(0, 1, 0, 0.7f), 0, Color4F());
    Sprite* grown = Sprite::createWithTexture(plain);
    grown->setPosition(Vec2(450, 540));
    grown->setScale(1.5f);
    grown->setOpacity(120);
    Sprite* top = Sprite::createWithTexture(plain);
    top->setPosition(Vec2(100, 900));
    for (Node* n : std::vector<Node*>{sheet, turned, flat, veil, tri, hidden, board, grown, top})
        scene()->addChild(n);
    std::vector<uint8_t> before, after;
    step();
    step();
    EXPECT_EQ(r->callCounts().unchanged, 1u) << "an unchanged frame was drawn again";
    ASSERT_TRUE(r->readPixels(0, 0, w, h, before));

    const struct {
        const char* what;
        std::function<void()> change;
        bool shows;
    } changes[] = {
        {"moved a pixel", [&] { sheet->setPosition(Vec2(201, 500)); }, true},
        {"faded", [&] { sheet->setOpacity(200); }, true},
        {"tinted", [&] { flat->setColor(Color3B(128, 255, 255)); }, true},
        {"its picture's pixels changed in place", [&] { plain->updatePixels(blue.data(), 40, 30); }, true},
        {"turned further", [&] { turned->setRotation(31); }, true},
        {"a polygon's colour",
         [&] {
             veil->clear();
             veil->drawSolidRect(Vec2(100, 100), Vec2(300, 200), Color4F(1, 0, 0, 0.5f));
         },
         true},
        {"a triangle's corner moved",
         [&] {
             const Vec2 moved[] = {Vec2(400, 100), Vec2(500, 100), Vec2(452, 180)};
             tri->clear();
             tri->drawPolygon(moved, 3, Color4F(0, 1, 0, 0.7f), 0, Color4F());
         },
         true},
        {"moved under the board", [&] { hidden->setPosition(Vec2(322, 1001)); }, false},
        {"into the rows of the turned one", [&] { flat->setPosition(Vec2(400, 330)); }, true},
        {"out of them", [&] { flat->setPosition(Vec2(400, 700)); }, true},
        {"gone", [&] { flat->setVisible(false); }, true},
        {"the last draw gone", [&] { top->setVisible(false); }, true},
    };
    for (const auto& c : changes) {
        c.change();
        step();
        ASSERT_TRUE(r->readPixels(0, 0, w, h, after));
        EXPECT_EQ(r->callCounts().unchanged, c.shows ? 0u : 1u) << c.what;
        EXPECT_EQ(after != before, c.shows) << c.what;
        EXPECT_LT(r->callCounts().rows, size_t(h) / 2) << c.what << ": more than its rows drawn";
        // The frame drawn whole is the same.
        std::vector<uint8_t> whole;
        r->forgetLastFrame();
        step();
        EXPECT_EQ(r->callCounts().rows, size_t(h));
        ASSERT_TRUE(r->readPixels(0, 0, w, h, whole));
        EXPECT_TRUE(whole == after) << c.what << ": the rows drawn again differ from the whole frame";
        step();
        EXPECT_EQ(r->callCounts().unchanged, 1u) << c.what << ", then nothing";
        before = after;
    }
}

} // namespace
