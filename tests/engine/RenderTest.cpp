// Frames drawn by SDL's software renderer through a headless director, probed at pixels.
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <SDL.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts a software renderer behind the director. The fixture owns the renderer and the director
// gets a bare pointer, so the pointer has to be cleared before the renderer goes. A test builds
// its scene, calls render() and then probes the frame read back, with pixelAt for frame pixels or
// designPixel for design coordinates, and compares colours with near.
class RenderFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useFrame(640, 1136);
    }
    void TearDown() override {
        // The director lets go first, the base then tears down while the renderer object still
        // exists, and the renderer is destroyed last.
        engine::Director::getInstance()->setRenderer(nullptr);
        EngineFixture::TearDown();
        _renderer.reset();
    }
    // A frame of w x h pixels showing the 640 x 1136 design.
    void useFrame(int w, int h) {
        // May be called again within a test. Assigning _renderer destroys the previous one, hence
        // the detaching first. The view's frame size and the renderer's pixel size must agree,
        // because designPixel converts with the one and indexes the read-back with the other.
        auto* d = engine::Director::getInstance();
        d->setRenderer(nullptr);
        d->getOpenGLView()->setFrameSize(float(w), float(h));
        _renderer = engine::createSoftwareRenderer(w, h);
        ASSERT_TRUE(_renderer);
        d->setRenderer(_renderer.get());
    }
    // One frame drawn, then the whole frame read back (rows bottom-up).
    void render() {
        step();
        // ASSERT returns from this helper and not from the calling test; the failure is still
        // recorded.
        ASSERT_TRUE(_renderer->readPixels(0, 0, _renderer->pixelWidth(), _renderer->pixelHeight(), _frame));
    }
    // The pixel at frame pixel (x, y), y counted from the bottom.
    engine::Color4B pixelAt(int x, int y) const {
        // Needs an earlier render() and a point inside the frame. Rows are packed at four bytes a
        // pixel: in a 640-wide frame (5, 1035) starts at byte (1035 * 640 + 5) * 4 = 2649620.
        size_t i = (size_t(y) * _renderer->pixelWidth() + x) * 4;
        return {_frame[i], _frame[i + 1], _frame[i + 2], _frame[i + 3]};
    }
    // designToFrame counts y from the top while the read-back counts rows from the bottom, so the
    // row is turned round. In a 640 x 1136 frame design (100, 100) becomes frame (100, 1036) and
    // then row 1136 - 1 - 1036 = 99.
    engine::Color4B designPixel(const engine::Vec2& p) const {
        engine::Vec2 f = engine::Director::getInstance()->getOpenGLView()->designToFrame(p);
        return pixelAt(int(f.x), _renderer->pixelHeight() - 1 - int(f.y));
    }
    // Compares red, green and blue but not alpha. The default tolerance leaves room for rounding
    // in scaling and blending.
    static bool near(const engine::Color4B& a, const engine::Color4B& b, int tol = 3) {
        auto d = [](int x, int y) { return x > y ? x - y : y - x; };
        return d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol;
    }
    // w x h of one colour.
    static engine::Texture2D* solid(int w, int h, engine::Color4B c) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = c.a;
        }
        return engine::Texture2D::createWithRGBA(px.data(), w, h);
    }
    // Quadrants, top row first: top-left red, top-right green, bottom-left blue, bottom-right white.
    static engine::Texture2D* quadrants(int size) {
        std::vector<uint8_t> px(size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Rows of the picture run downwards, so the larger y values are the bottom half.
                engine::Color4B c = quadrantColor(x >= size / 2, y >= size / 2);
                uint8_t* p = &px[(size_t(y) * size + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        return engine::Texture2D::createWithRGBA(px.data(), size, size);
    }
    // Used both to build the picture and to work out the colour expected at a probe, so the two
    // cannot drift apart. Two different quadrants differ by 255 in at least one channel.
    static engine::Color4B quadrantColor(bool right, bool bottom) {
        if (!bottom) return right ? engine::Color4B(0, 255, 0, 255) : engine::Color4B(255, 0, 0, 255);
        return right ? engine::Color4B(255, 255, 255, 255) : engine::Color4B(0, 0, 255, 255);
    }

    std::unique_ptr<engine::Renderer> _renderer;
    // The frame as of the last render(); later changes to the scene do not show here until the
    // next one.
    std::vector<uint8_t> _frame;
};

} // namespace

using namespace engine;

using RenderTest = RenderFixture;

namespace {
// At least 10 away from BLACK in each channel, well past near's tolerance of 3, so the cleared
// design area can be told from the bars.
const Color4B BG(10, 20, 30, 255);
const Color4B RED(255, 0, 0, 255);
const Color4B BLUE(0, 0, 255, 255);
const Color4B BLACK(0, 0, 0, 255);
} // namespace

TEST_F(RenderTest, ShowAllLetterboxLeavesBlackBarsLeftAndRight) {
    useFrame(1000, 1136);
    Director::getInstance()->setClearColor(BG);
    Sprite* s = Sprite::createWithTexture(solid(10, 10, RED));
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scene()->addChild(s);
    render();
    // The design is 640 wide at scale 1, centred: bars of 180 pixels each side.
    EXPECT_TRUE(near(pixelAt(0, 500), BLACK));
    // 179 and 180, like 819 and 820 below, are neighbours across an edge of the viewport, so a
    // shift by one pixel fails.
    EXPECT_TRUE(near(pixelAt(179, 500), BLACK));
    EXPECT_TRUE(near(pixelAt(180, 500), BG));
    EXPECT_TRUE(near(pixelAt(819, 500), BG));
    EXPECT_TRUE(near(pixelAt(820, 500), BLACK));
    EXPECT_TRUE(near(pixelAt(999, 1135), BLACK));
    // Design (0, 0) is the viewport's bottom-left pixel.
    EXPECT_TRUE(near(pixelAt(180, 0), RED));
    EXPECT_TRUE(near(pixelAt(189, 9), RED));
    EXPECT_TRUE(near(pixelAt(190, 0), BG));
    EXPECT_TRUE(near(pixelAt(180, 10), BG));
}

TEST_F(RenderTest, ScaledLetterboxClipsDrawingToTheViewport) {
    useFrame(320, 1136); // scale 0.5: bars above and below
    Director::getInstance()->setClearColor(BG);
    Sprite* s = Sprite::createWithTexture(solid(1000, 100, RED));
    s->setPosition(320, 568); // wider than the design: must not spill into the bars
    scene()->addChild(s);
    render();
    // At scale 0.5 the design is 568 pixels tall, which leaves 284 rows for each bar. The sprite
    // is 50 pixels high around row 568, so the probe at barH + 5 = 289 lies inside the viewport
    // but clear of the sprite.
    int barH = (1136 - 568) / 2;
    EXPECT_TRUE(near(pixelAt(160, barH / 2), BLACK));
    EXPECT_TRUE(near(pixelAt(160, 1135 - barH / 2), BLACK));
    EXPECT_TRUE(near(pixelAt(160, 568), RED));
    EXPECT_TRUE(near(pixelAt(0, 568), RED));
    EXPECT_TRUE(near(pixelAt(160, barH + 5), BG));
}

TEST_F(RenderTest, FractionalLetterboxEdgesKeepThePictureOutOfTheBars) {
    // Frames whose viewport edges fall between pixels: a picture wider than the design
    // fills the viewport up to the edge pixel each side rounds to, and no further.
    struct Frame {
        int w, h;
    } frames[] = {{1280, 1024}, {1280, 1400}, {1000, 1130}, {1280, 800}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(std::to_string(f.w) + "x" + std::to_string(f.h));
        useFrame(f.w, f.h);
        scene()->removeAllChildren();
        Sprite* s = Sprite::createWithTexture(solid(2000, 1000, RED));
        s->setPosition(320, 568);
        scene()->addChild(s);
        render();
        // These frames are wider in proportion than the design, so the height sets the scale. For
        // 1280 x 1024 the width is 576.9 and the edges fall at 351.55 and 928.45, which round to
        // 352 and 928: pixel 351 is bar, 352 to 927 are picture, 928 is bar again.
        double width = 640.0 * f.h / 1136;
        int left = int(std::lround((f.w - width) / 2)), right = int(std::lround((f.w + width) / 2));
        EXPECT_TRUE(near(pixelAt(left - 1, f.h / 2), BLACK));
        EXPECT_TRUE(near(pixelAt(left, f.h / 2), RED));
        EXPECT_TRUE(near(pixelAt(right - 1, f.h / 2), RED));
        EXPECT_TRUE(near(pixelAt(right, f.h / 2), BLACK));
    }
}

TEST_F(RenderTest, ReadBackRowsAreBottomUp) {
    Sprite* top = Sprite::createWithTexture(solid(640, 100, RED));
    top->setAnchorPoint(Vec2(0, 1));
    top->setPosition(0, 1136);
    scene()->addChild(top);
    render();
    // The first row returned is the bottom of the screen.
    EXPECT_TRUE(near(pixelAt(5, 0), BLACK));
    EXPECT_TRUE(near(pixelAt(5, 1135), RED));
    // The strip is 100 high and hangs from 1136, so it fills rows 1036 to 1135.
    EXPECT_TRUE(near(pixelAt(5, 1036), RED));
    EXPECT_TRUE(near(pixelAt(5, 1035), BLACK));
    // A partial read-back uses the same origin.
    std::vector<uint8_t> strip;
    ASSERT_TRUE(_renderer->readPixels(0, 1130, 4, 2, strip));
    ASSERT_EQ(strip.size(), 4u * 2 * 4);
    EXPECT_EQ(strip[0], 255);
    EXPECT_EQ(strip[3], 255);
    // Rows 1130 to 1139 would run past the last row, 1135. The call has to refuse such a rectangle
    // instead of returning a shortened one.
    EXPECT_FALSE(_renderer->readPixels(0, 1130, 4, 10, strip)); // past the top
}

// Probes the sprite's four quadrants through its own transform, whatever path the backend takes.
struct Orientation {
    const char* name;
    float rotation, scaleX, scaleY;
    bool flipX, flipY;
    float parentScaleX; // != 1 with a rotation gives a skewed quad
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Orientation& o, std::ostream* os) {
    *os << o.name;
}

class SpriteOrientation : public RenderFixture, public ::testing::WithParamInterface<Orientation> {};

// The probes are the centres of the sprite's four quadrants in its own space, where y points up,
// so (10, 30) is the top left of the 40 x 40 picture. convertToWorldSpace carries them through the
// same rotation, scale and parent as the drawing, which lets one set of probes serve all the
// orientations.
TEST_P(SpriteOrientation, QuadrantsLandWhereTheTransformPutsThem) {
    const Orientation& o = GetParam();
    Node* parent = Node::create();
    parent->setScale(o.parentScaleX, 1);
    parent->setPosition(320, 568);
    scene()->addChild(parent);
    Sprite* s = Sprite::createWithTexture(quadrants(40));
    s->setRotation(o.rotation);
    s->setScale(o.scaleX, o.scaleY);
    s->setFlippedX(o.flipX);
    s->setFlippedY(o.flipY);
    parent->addChild(s);
    render();
    struct Probe {
        Vec2 local;
        bool right, bottom;
    } probes[] = {
        {{10, 30}, false, false}, {{30, 30}, true, false}, {{10, 10}, false, true}, {{30, 10}, true, true}};
    for (const auto& p : probes) {
        // A flip turns the picture over inside the node and leaves the node's transform alone, so
        // the expected quadrant has to be swapped here. A negative scale is part of the transform:
        // it has already moved the probe and needs no correction. With flipX the left probe at
        // (10, 30) expects green, the picture's top right.
        Color4B want = quadrantColor(p.right != o.flipX, p.bottom != o.flipY);
        Color4B got = designPixel(s->convertToWorldSpace(p.local));
        // The wide tolerance allows for filtering when the picture is turned or resized. It cannot
        // hide a wrong quadrant, as those differ by 255 in some channel.
        EXPECT_TRUE(near(got, want, 40)) << o.name << " at local (" << p.local.x << "," << p.local.y
                                         << "): got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    // Outside the sprite the background shows.
    EXPECT_TRUE(near(designPixel(s->convertToWorldSpace(Vec2(20, 70))), BLACK));
}

// The lambda at the end passes the name field on as the suffix of the test's name, so names must
// be unique and made of letters, digits or underscores. Quarter turns keep the sprite's edges
// parallel to the frame's while 30, 45 and 60 degrees do not, and the last case adds a parent
// stretched along x.
INSTANTIATE_TEST_SUITE_P(Render, SpriteOrientation,
                         ::testing::Values(Orientation{"plain", 0, 1, 1, false, false, 1},
                                           Orientation{"flipX", 0, 1, 1, true, false, 1},
                                           Orientation{"flipY", 0, 1, 1, false, true, 1},
                                           Orientation{"flipXY", 0, 1, 1, true, true, 1},
                                           Orientation{"mirrorScaleX", 0, -1, 1, false, false, 1},
                                           Orientation{"mirrorScaleY", 0, 1, -1, false, false, 1},
                                           Orientation{"uneven", 0, 2, 0.5f, false, false, 1},
                                           Orientation{"rot30", 30, 1, 1, false, false, 1},
                                           Orientation{"rot90", 90, 1, 1, false, false, 1},
                                           Orientation{"rot180", 180, 1, 1, false, false, 1},
                                           Orientation{"rot270", -90, 1, 1, false, false, 1},
                                           Orientation{"rot90flipX", 90, 1, 1, true, false, 1},
                                           Orientation{"rot60mirrorScaleX", 60, -1, 1, false, false, 1},
                                           Orientation{"rot45uneven", 45, 2, 1, false, true, 1},
                                           Orientation{"skewed", 30, 1, 1, false, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, RotatedSpriteTurnsClockwise) {
    // Left half red, right half blue.
    std::vector<uint8_t> px(100 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &px[(y * 100 + x) * 4];
            p[0] = x < 50 ? 255 : 0, p[1] = 0, p[2] = x < 50 ? 0 : 255, p[3] = 255;
        }
    Sprite* s = Sprite::createWithTexture(Texture2D::createWithRGBA(px.data(), 100, 20));
    s->setPosition(320, 568);
    s->setRotation(90);
    scene()->addChild(s);
    render();
    // Clockwise by 90 degrees: the left end points up.
    EXPECT_TRUE(near(pixelAt(320, 568 + 30), RED));
    EXPECT_TRUE(near(pixelAt(320, 568 - 30), BLUE));
    // Once turned, the 100 x 20 picture reaches 10 pixels to each side and 50 up and down. Probes
    // 30 to the side and 55 up therefore lie outside it, while those 30 up and down lie inside.
    EXPECT_TRUE(near(pixelAt(320 + 30, 568), BLACK));
    EXPECT_TRUE(near(pixelAt(320 - 30, 568), BLACK));
    EXPECT_TRUE(near(pixelAt(320, 568 + 55), BLACK));
}

TEST_F(RenderTest, TintAndOpacityModulateThePicture) {
    // The expected colour is the texture's, multiplied by the tint, the sprite's opacity and the
    // parent's opacity, each over 255, on a black background. For the third case 200 * 128 / 255
    // is about 100, 100 * 128 / 255 about 50, and blue stays at 50.
    struct Case {
        Color3B color;
        uint8_t opacity, parentOpacity;
        Color4B expected;
    } cases[] = {
        {{255, 255, 255}, 255, 255, {200, 100, 50, 255}}, {{255, 0, 0}, 255, 255, {200, 0, 0, 255}},
        {{128, 128, 255}, 255, 255, {100, 50, 50, 255}},  {{255, 255, 255}, 128, 255, {100, 50, 25, 255}},
        {{255, 255, 255}, 255, 128, {100, 50, 25, 255}}, // cascaded from the parent
        {{255, 255, 255}, 0, 255, {0, 0, 0, 255}},
    };
    Texture2D* tex = solid(20, 20, Color4B(200, 100, 50, 255));
    int i = 0;
    std::vector<Sprite*> sprites;
    for (const auto& c : cases) {
        Node* parent = Node::create();
        parent->setCascadeOpacityEnabled(true);
        parent->setOpacity(c.parentOpacity);
        scene()->addChild(parent);
        Sprite* s = Sprite::createWithTexture(tex);
        s->setColor(c.color);
        s->setOpacity(c.opacity);
        // The cases stand 50 apart and are 20 wide, so they share one frame without touching.
        s->setPosition(40 + 50 * i++, 100);
        parent->addChild(s);
        sprites.push_back(s);
    }
    render();
    for (size_t k = 0; k < sprites.size(); ++k) {
        // The position is in the parent's space; the parents stay at the origin, so it is a design
        // position as well.
        Color4B got = designPixel(sprites[k]->getPosition());
        EXPECT_TRUE(near(got, cases[k].expected, 4))
            << "case " << k << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
}

TEST_F(RenderTest, HalfTransparentPixelsBlendOverWhatIsBelow) {
    Director::getInstance()->setClearColor(Color4B(0, 0, 200, 255));
    Sprite* s = Sprite::createWithTexture(solid(20, 20, Color4B(255, 0, 0, 128)));
    s->setPosition(100, 100);
    scene()->addChild(s);
    render();
    // Alpha 128 keeps 127/255 of the background: blue 200 * 127 / 255 is about 100, and red 255 *
    // 128 / 255 is 128.
    EXPECT_TRUE(near(designPixel(Vec2(100, 100)), Color4B(128, 0, 100, 255), 3));
}

TEST_F(RenderTest, TextureRectShowsOnlyItsPartOfThePicture) {
    // Column x of the 4x1-cell sheet has colour cell[x / 10].
    const Color4B cell[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<uint8_t> px(40 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[(y * 40 + x) * 4];
            const Color4B& c = cell[x / 10];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    Texture2D* sheet = Texture2D::createWithRGBA(px.data(), 40, 10);
    // The rectangle starts at column 20, which is cell 20 / 10 = 2, the blue one. It has a
    // neighbour on both sides that could leak in.
    Sprite* s = Sprite::createWithTexture(sheet, Rect(20, 0, 10, 10));
    s->setScale(4);
    s->setPosition(200, 200);
    scene()->addChild(s);
    render();
    // Scaled by 4 the cell spans 180 to 220. 183 and 217 fall in its outermost source columns,
    // where a neighbouring cell would show first if sampling went past the rectangle; 178 and 222
    // are just outside.
    EXPECT_TRUE(near(designPixel(Vec2(183, 200)), cell[2]));
    EXPECT_TRUE(near(designPixel(Vec2(217, 200)), cell[2]));
    EXPECT_TRUE(near(designPixel(Vec2(222, 200)), BLACK));
    EXPECT_TRUE(near(designPixel(Vec2(178, 200)), BLACK));
}

TEST_F(RenderTest, ConcavePolygonFillsOnceWithItsAlpha) {
    Director::getInstance()->setClearColor(Color4B(0, 0, 0, 255));
    DrawNode* d = DrawNode::create();
    // An L: the notch at the top right stays empty.
    Vec2 l[] = {{100, 100}, {300, 100}, {300, 200}, {200, 200}, {200, 300}, {100, 300}};
    d->drawPolygon(l, 6, Color4F(1, 1, 1, 0.5f), 0, Color4F(0, 0, 0, 0));
    scene()->addChild(d);
    render();
    // Every pixel inside gets the fill once: seams between triangles would show brighter.
    int bad = 0;
    for (int y = 103; y < 297; y += 3)
        for (int x = 103; x < 297; x += 3) {
            // The L is everything in the square except its top right quarter. Points between 197
            // and 203 beside the notch belong to neither group and are passed over, so the exact
            // pixel of the edge does not matter.
            bool inside = (y < 197 || x < 197);
            bool notch = x > 203 && y > 203;
            if (!inside && !notch) continue;
            Color4B got = designPixel(Vec2(float(x), float(y)));
            // White at half alpha over black gives 128. A pixel covered by two triangles would
            // come to about 191, far outside the tolerance of 2.
            Color4B want = notch ? BLACK : Color4B(128, 128, 128, 255);
            if (!near(got, want, 2)) ++bad;
        }
    EXPECT_EQ(bad, 0);
}

TEST_F(RenderTest, DrawNodeOverlayDimsTheWholeScreenAndFadesWithOpacity) {
    Director::getInstance()->setClearColor(Color4B(255, 255, 255, 255));
    DrawNode* overlay = DrawNode::create();
    overlay->setPosition(320, 568);
    // Half the design's size on each side of the node, which stands at the centre, so the corners
    // reach (0, 0) and (640, 1136).
    Vec2 quad[] = {{-320, -568}, {320, -568}, {320, 568}, {-320, 568}};
    overlay->drawPolygon(quad, 4, Color4F(0, 0, 0, 0.75f), 0, Color4F(0, 0, 0, 0));
    scene()->addChild(overlay);
    render();
    // What remains of white under an alpha of 0.75 is 255 * 0.25, about 64. Opposite corners are
    // probed to show that the cover reaches the edges.
    EXPECT_TRUE(near(pixelAt(0, 0), Color4B(64, 64, 64, 255), 2));
    EXPECT_TRUE(near(pixelAt(639, 1135), Color4B(64, 64, 64, 255), 2));
    // The polygon was recorded once and is not drawn anew here: the node's opacity has to act on
    // the shape it already holds.
    overlay->setOpacity(0);
    render();
    EXPECT_TRUE(near(pixelAt(320, 568), Color4B(255, 255, 255, 255)));
    // Opacity goes back up before clear(), so the white frame that follows can come only from the
    // shape being gone.
    overlay->setOpacity(255);
    overlay->clear();
    render();
    EXPECT_TRUE(near(pixelAt(320, 568), Color4B(255, 255, 255, 255)));
}

TEST_F(RenderTest, PolygonBorderIsDrawnAroundTheFill) {
    DrawNode* d = DrawNode::create();
    Vec2 tri[] = {{100, 100}, {300, 100}, {200, 300}};
    d->drawPolygon(tri, 3, Color4F(0, 1, 0, 1), 6, Color4F(1, 0, 0, 1));
    scene()->addChild(d);
    render();
    // 80 above the bottom edge is plain fill. On the edge itself, y = 100, the border covers the
    // fill, and 94 is beyond the border.
    EXPECT_TRUE(near(designPixel(Vec2(200, 180)), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(designPixel(Vec2(200, 100)), RED));
    EXPECT_TRUE(near(designPixel(Vec2(200, 94)), BLACK));
}

namespace {
// Queues a custom command from its draw that samples the frame at a point.
class Sampler : public Node {
public:
    // seen belongs to the test and is kept as a bare pointer, so it must outlive the frames in
    // which the node is drawn.
    static Sampler* create(float z, Vec2 at, std::vector<std::pair<float, Color4B>>* seen) {
        auto* s = makeAutoreleased<Sampler>();
        s->_z = z, s->_at = at, s->_seen = seen;
        return s;
    }
    void draw(Renderer* r, const AffineTransform&) override {
        // Nothing is read during draw itself, as later nodes have not been drawn by then. The
        // command captures this node and the renderer as bare pointers, so both must still exist
        // when it runs at the end of the frame.
        r->addCustomCommand(_z, [this, r] {
            std::vector<uint8_t> px;
            Vec2 f = Director::getInstance()->getOpenGLView()->designToFrame(_at);
            // One pixel, with the row turned from top-based to bottom-based as in designPixel.
            r->readPixels(int(f.x), r->pixelHeight() - 1 - int(f.y), 1, 1, px);
            _seen->push_back({_z, Color4B(px[0], px[1], px[2], px[3])});
        });
    }

private:
    float _z = 0;
    Vec2 _at;
    std::vector<std::pair<float, Color4B>>* _seen = nullptr;
};
} // namespace

TEST_F(RenderTest, CustomCommandsRunAfterAllDrawingInGlobalZOrder) {
    std::vector<std::pair<float, Color4B>> seen;
    // Added as 5, 1e30, -1 and expected as -1, 5, 1e30, so insertion order cannot pass for z
    // order.
    scene()->addChild(Sampler::create(5, Vec2(100, 100), &seen));
    scene()->addChild(Sampler::create(1e30f, Vec2(100, 100), &seen));
    scene()->addChild(Sampler::create(-1, Vec2(100, 100), &seen));
    // Added (and drawn) after the samplers, still visible to them.
    Sprite* s = Sprite::createWithTexture(solid(20, 20, RED));
    s->setPosition(100, 100);
    scene()->addChild(s, 10);
    // step() is enough here, since the samplers read the frame themselves while it is being
    // finished.
    step();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, -1);
    EXPECT_EQ(seen[1].first, 5);
    EXPECT_EQ(seen[2].first, 1e30f);
    for (auto& s : seen)
        EXPECT_TRUE(near(s.second, RED));
    // Commands are for one frame only.
    seen.clear();
    scene()->removeAllChildren();
    step();
    EXPECT_TRUE(seen.empty());
}

TEST_F(RenderTest, ChangedPixelsReachTheScreen) {
    Texture2D* t = solid(10, 10, RED);
    Sprite* s = Sprite::createWithTexture(t);
    s->setPosition(50, 50);
    scene()->addChild(s);
    render();
    EXPECT_TRUE(near(designPixel(Vec2(50, 50)), RED));
    std::vector<uint8_t> blue(10 * 10 * 4);
    for (size_t i = 0; i < blue.size(); i += 4)
        blue[i + 2] = 255, blue[i + 3] = 255;
    // The first render has already drawn the texture in red, so a renderer that kept its old copy
    // would go on showing that.
    t->updatePixels(blue.data(), 10, 10);
    render();
    EXPECT_TRUE(near(designPixel(Vec2(50, 50)), BLUE));
}

// ---- the desktop platform's command line and headless run

TEST(RunOptionsTest, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        bool ok, headless;
        // 0 stands for an option that was not given, as the row without arguments shows.
        int frames, width, height;
        std::string screenshot, dataDir;
    } cases[] = {
        {{}, true, false, 0, 0, 0, "", ""},
        {{"--headless", "--frames", "30", "--screenshot", "s.png", "--size", "720x1280", "--data-dir",
          "/tmp/d"},
         true,
         true,
         30,
         720,
         1280,
         "s.png",
         "/tmp/d"},
        {{"--size", "100X200"}, true, false, 0, 100, 200, "", ""},
        {{"--frames"}, false, false, 0, 0, 0, "", ""},
        {{"--headless", "--frames", "-3"}, false, false, 0, 0, 0, "", ""},
        {{"--headless", "--frames", "12abc"}, false, false, 0, 0, 0, "", ""},
        {{"--size", "720"}, false, false, 0, 0, 0, "", ""},
        {{"--size", "0x100"}, false, false, 0, 0, 0, "", ""},
        {{"--size", "x"}, false, false, 0, 0, 0, "", ""},
        {{"--data-dir", ""}, false, false, 0, 0, 0, "", ""},
        {{"--bogus"}, false, false, 0, 0, 0, "", ""},
        {{"--frames", "10"}, false, false, 0, 0, 0, "", ""}, // frames only make sense headless
    };
    for (const auto& c : cases) {
        // The first entry stands for the program's name, which the parser passes over.
        std::vector<std::string> args = {"oden-stall"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // These pointers lead into the strings of args, so args must not change or go away before
        // parseRunOptions returns.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        RunOptions o = parseRunOptions(int(argv.size()), argv.data());
        std::string line;
        for (auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(o.error.empty(), c.ok) << line << "-> " << o.error;
        // For a rejected command line just the presence of an error is checked; the remaining
        // columns of those rows are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(o.headless, c.headless) << line;
        EXPECT_EQ(o.frames, c.frames) << line;
        EXPECT_EQ(o.width, c.width) << line;
        EXPECT_EQ(o.height, c.height) << line;
        EXPECT_EQ(o.screenshot, c.screenshot) << line;
        EXPECT_EQ(o.dataDir, c.dataDir) << line;
    }
}

namespace {

// Shows a red band along the top of the design; optionally raises a signal on a frame.
class BandApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        // Counted before startOk is looked at, so a test can tell a start that failed from one
        // that was not attempted.
        ++launches;
        if (!startOk) return false;
        Director* d = Director::getInstance();
        d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
        Scene* s = Scene::create();
        Sprite* band = Sprite::createWithTexture(RenderFixture_solid(640, 100, Color4B(255, 0, 0, 255)));
        band->setAnchorPoint(Vec2(0, 1));
        band->setPosition(0, 1136);
        s->addChild(band);
        // With an interval of 0 the callback runs once a frame. It is scheduled only when a signal
        // is wanted, so frames stays 0 in other runs.
        if (signalAtFrame > 0)
            s->schedule(
                [this](float) {
                    if (++frames == signalAtFrame) std::raise(SIGTERM);
                },
                0, "signal");
        d->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    // solid is a protected member of RenderFixture and out of an Application's reach, so the
    // picture is built here.
    static Texture2D* RenderFixture_solid(int w, int h, Color4B c) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4)
            px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        return Texture2D::createWithRGBA(px.data(), w, h);
    }
    bool startOk = true;
    int launches = 0, signalAtFrame = 0, frames = 0;
};

// Runs whole applications through runApplication inside a test and looks at the exit code, the
// files written and how often the quit handler was called.
class PlatformRunTest : public EngineFixture {
protected:
    void TearDown() override {
        // The handlers set by the tests capture locals by reference. Those locals are gone once
        // the test body has returned, so the handler is dropped before the rest of the teardown.
        setQuitHandler(nullptr);
        EngineFixture::TearDown();
    }
    // A width and height of 0 leave the size unset. The data directory lies under the test's
    // temporary directory, which keeps its files apart from those of other runs.
    RunOptions options(int frames, const std::string& shot, int w, int h) {
        RunOptions o;
        o.headless = true;
        o.frames = frames;
        o.screenshot = shot;
        o.width = w, o.height = h;
        o.dataDir = tempDir() + "/data";
        return o;
    }
};

} // namespace

TEST_F(PlatformRunTest, WritesTheLastFrameTopRowFirstAndQuitsThroughTheHandler) {
    BandApp app;
    int quits = 0;
    setQuitHandler([&] {
        ++quits;
        Director::getInstance()->end();
    });
    std::string shot = tempDir() + "/shot.png";
    // 320 x 1136 shows the design at half size, with bars above and below.
    ASSERT_EQ(runApplication(app, options(5, shot, 320, 1136)), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(quits, 1);
    // The directory was given without a slash at the end; the writable path must carry one, so
    // that a file name can be appended directly.
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), tempDir() + "/data/");
    Image img;
    ASSERT_TRUE(img.initWithImageFile(shot));
    ASSERT_EQ(img.getWidth(), 320);
    ASSERT_EQ(img.getHeight(), 1136);
    EXPECT_FALSE(img.hasTransparency());
    // Rows of the saved image start at the top, unlike those of readPixels, so y is not turned
    // round here.
    auto at = [&](int x, int yFromTop) { return &img.getData()[(size_t(yFromTop) * 320 + x) * 4]; };
    int top = (1136 - 568) / 2;          // first row of the viewport, counted from the top
    EXPECT_EQ(at(160, top - 5)[0], 0);   // bar
    EXPECT_EQ(at(160, top + 2)[0], 255); // the band, at the top of the picture
    // At half size the 100-high band takes 50 rows, 284 to 333; row 344 is below it, on the
    // background.
    EXPECT_EQ(at(160, top + 60)[0], 0);
}

TEST_F(PlatformRunTest, SignalEndsTheRunThroughTheQuitHandler) {
    BandApp app;
    app.signalAtFrame = 3;
    int quits = 0;
    setQuitHandler([&] {
        ++quits;
        Director::getInstance()->end();
    });
    // The limit of 1000 frames is far off, so a count of 3 shows that the signal ended the run,
    // and that no further frame was started after the one that raised it. Ending this way still
    // counts as success.
    ASSERT_EQ(runApplication(app, options(1000, "", 0, 0)), 0);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(app.frames, 3);
}

TEST_F(PlatformRunTest, FailedStartOrBadCommandLineGivesNonZero) {
    BandApp app;
    app.startOk = false;
    EXPECT_EQ(runApplication(app, options(3, "", 0, 0)), 1);
    RunOptions bad;
    bad.error = "unknown option: --x";
    EXPECT_EQ(runApplication(app, bad), 2);
    // Still 1 from the failed start above: the bad command line was turned down before the
    // application was launched.
    EXPECT_EQ(app.launches, 1);
    // An unwritable screenshot fails the run.
    BandApp ok;
    // The directory no/dir was not created, so saving fails. The application itself starts
    // normally, which makes the 1 the result of the screenshot.
    EXPECT_EQ(runApplication(ok, options(1, tempDir() + "/no/dir/s.png", 64, 64)), 1);
}

namespace {

// Records what reaches the game from a real (offscreen) window.
class InputApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
        Scene* s = Scene::create();
        auto* touches = EventListenerTouchOneByOne::create();
        // Returning true claims the touch; the moved and ended calls recorded below are expected
        // to follow for that same touch.
        touches->onTouchBegan = [this](Touch* t, Event*) {
            seen.push_back("began " + where(t));
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { seen.push_back("moved " + where(t)); };
        touches->onTouchEnded = [this](Touch* t, Event*) { seen.push_back("ended " + where(t)); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(touches, -1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) {
            // Other keys leave no entry, so the A key sent later must not show up in the list.
            if (k == KeyCode::KEY_BACK) seen.push_back("back");
        };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys, -1);
        // Interval 0 calls frame() once a frame, which makes its counter the clock for the
        // scripted input.
        s->schedule([this](float) { frame(); }, 0, "input");
        d->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override { seen.push_back("background"); }
    void applicationWillEnterForeground() override { seen.push_back("foreground"); }

    // Rounded, because the division by the window's scale may leave a coordinate slightly off a
    // whole number.
    static std::string where(Touch* t) {
        return std::to_string(int(std::lround(t->getLocation().x))) + "," +
               std::to_string(int(std::lround(t->getLocation().y)));
    }
    // SDL_PushEvent copies the event into SDL's queue, so callers may reuse or drop their own
    // right away.
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    void frame() {
        // Input is spread over several frames because pushed events wait in the queue until the
        // run loop polls it again. Within a frame they arrive in the order they were pushed.
        ++frames;
        if (frames == 2) {
            // Window 320 x 568: half the design, so window (160, 142) is design (320, 852).
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 160, e.button.y = 142;
            push(e);
            // SDL_Event is a union, so the fields of the button event would otherwise be read as
            // parts of the motion event. It is zeroed before another member is filled in.
            e = SDL_Event{};
            e.type = SDL_MOUSEMOTION;
            // 10 window pixels further right are 20 design units at scale 0.5: 320 becomes 340
            // while y stays at 852.
            e.motion.x = 170, e.motion.y = 142;
            push(e);
            e = SDL_Event{};
            e.type = SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 170, e.button.y = 142;
            push(e);
            e = SDL_Event{};
            e.type = SDL_KEYDOWN;
            // Escape and backspace both have to arrive as KEY_BACK, which accounts for the two
            // "back" entries expected.
            e.key.keysym.sym = SDLK_ESCAPE;
            push(e);
            e.key.keysym.sym = SDLK_BACKSPACE;
            push(e);
            e.key.keysym.sym = SDLK_a;
            push(e);
        } else if (frames == 3) {
            // Fingers come as fractions of the window: (0.25, 0.75) is design (160, 284).
            SDL_Event e{};
            e.type = SDL_FINGERDOWN;
            e.tfinger.fingerId = 77;
            e.tfinger.x = 0.25f, e.tfinger.y = 0.75f;
            push(e);
            // Only the type changes: the finger's id and position stay, so that the lift belongs
            // to the same touch as the press.
            e.type = SDL_FINGERUP;
            push(e);
        } else if (frames == 4) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            // Minimizing is expected to send the application to the background, and restoring to
            // bring it back.
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            push(e);
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            push(e);
        } else if (frames == 6) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            push(e);
        }
    }
    std::vector<std::string> seen;
    int frames = 0;
};

} // namespace

TEST_F(PlatformRunTest, WindowTurnsOsInputIntoTouchesKeysAndLifecycle) {
#ifndef ODEN_HAVE_WINDOW
    // GTEST_SKIP returns from the test, so without the window backend the lines below are compiled
    // but not run.
    GTEST_SKIP() << "built without the window backend";
#endif
    // SDL's invisible window driver, drawn by its software renderer.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Both variables must be set before runApplication, as SDL reads them when it starts its video
    // and creates a renderer.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    InputApp app;
    int quits = 0;
    setQuitHandler([&] {
        ++quits;
        Director::getInstance()->end();
    });
    RunOptions o;
    o.width = 320, o.height = 568;
    o.dataDir = tempDir();
    int rc = runApplication(app, o);
    // Put back before the assertion, which would leave the test at once on failure. Later tests
    // count on the dummy driver, such as the one that expects no window to open.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("SDL_RENDER_DRIVER");
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(quits, 1); // closing the window takes the quit path
    std::vector<std::string> want = {"began 320,852", "moved 340,852", "ended 340,852", "back",      "back",
                                     "began 160,284", "ended 160,284", "background",    "foreground"};
    // The whole list is compared, so an extra entry, a lost one or a changed order fails as well.
    EXPECT_EQ(app.seen, want);
}

TEST_F(PlatformRunTest, WindowWithoutDisplayFailsWithoutStarting) {
    BandApp app;
    RunOptions o; // windowed, under the tests' dummy video driver
    // Its own data directory: the default one is shared by every game and test
    // run of this user, and one of them holding its save would make this a 3.
    o.dataDir = tempDir() + "/data";
    EXPECT_EQ(runApplication(app, o), 1);
    // The exit code is 1 here as for a failed start, so the launch count is what shows that the
    // run ended before the application was asked to start.
    EXPECT_EQ(app.launches, 0);
}

TEST_F(RenderTest, UnscaledSpritesKeepTheirSizeAtAnyPosition) {
    // Positions whose float arithmetic does not come out even.
    const float xs[] = {100.3f, 217.77f, 333.1f, 450.9f, 40.01f};
    const float ys[] = {1000.7f, 777.23f, 512.49f, 301.11f, 99.9f};
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 5; ++i) {
        Sprite* s = Sprite::createWithTexture(solid(64, 64, RED));
        s->setPosition(xs[i], ys[i]);
        scene()->addChild(s);
        sprites.push_back(s);
    }
    render();
    for (int i = 0; i < 5; ++i) {
        int cy = int(ys[i]), cx = int(xs[i]);
        int wide = 0, high = 0;
        // A whole row and a whole column are counted. No other sprite crosses them, since the
        // positions keep the sprites apart in both directions. The first one spans 68.3 to 132.3:
        // its edges fall between pixels, yet exactly 64 must be covered.
        for (int x = 0; x < 640; ++x)
            wide += near(pixelAt(x, cy), RED);
        for (int y = 0; y < 1136; ++y)
            high += near(pixelAt(cx, y), RED);
        EXPECT_EQ(wide, 64) << "sprite " << i;
        EXPECT_EQ(high, 64) << "sprite " << i;
    }
}

// Opaque parts of a picture are copied without blending, judged per source
// rectangle: the translucent cell of the same sheet must still blend.
TEST_F(RenderTest, OpaqueAndTranslucentCellsOfOneSheet) {
    Director::getInstance()->setClearColor(Color4B(0, 0, 200, 255));
    std::vector<uint8_t> px(20 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = 255, p[1] = x < 10 ? 255 : 0, p[2] = 0, p[3] = x < 10 ? 255 : 128;
        }
    Texture2D* sheet = Texture2D::createWithRGBA(px.data(), 20, 10);
    Sprite* opaque = Sprite::createWithTexture(sheet, Rect(0, 0, 10, 10));
    Sprite* translucent = Sprite::createWithTexture(sheet, Rect(10, 0, 10, 10));
    // The same opaque cell as the first sprite, but with an opacity below 255. Judging by the
    // source pixels alone would copy it and lose the background.
    Sprite* tinted = Sprite::createWithTexture(sheet, Rect(0, 0, 10, 10));
    opaque->setPosition(100, 100);
    translucent->setPosition(200, 100);
    tinted->setPosition(300, 100);
    tinted->setOpacity(128);
    for (Sprite* s : {opaque, translucent, tinted}) {
        // Enlarged to 30 pixels, so the probes at the centres stay well away from the cells'
        // edges.
        s->setScale(3);
        scene()->addChild(s);
    }
    render();
    EXPECT_TRUE(near(designPixel(Vec2(100, 100)), Color4B(255, 255, 0, 255), 1));
    EXPECT_TRUE(near(designPixel(Vec2(200, 100)), Color4B(128, 0, 100, 255), 3));
    EXPECT_TRUE(near(designPixel(Vec2(300, 100)), Color4B(128, 128, 100, 255), 3))
        << "opaque, but at opacity 128";
}

// Pictures wholly off the frame are skipped; one that only overlaps an edge is not.
TEST_F(RenderTest, PicturesOverlappingAnEdgeStillDraw) {
    // Each picture is 40 x 40, so the first covers -35 to 5 in x and the probe at 2 lies in the
    // strip that remains. The second starts at 1130, just below the frame's top at 1136.
    struct Case {
        Vec2 pos;
        float rotation;
        Vec2 probe;
    } cases[] = {
        {Vec2(-15, 500), 0, Vec2(2, 500)},     // mostly past the left edge
        {Vec2(320, 1150), 0, Vec2(320, 1134)}, // mostly above the top
        {Vec2(655, 10), 30, Vec2(638, 10)},    // rotated, past the right edge
    };
    std::vector<Sprite*> sprites;
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(solid(40, 40, RED));
        s->setPosition(c.pos);
        s->setRotation(c.rotation);
        scene()->addChild(s);
    }
    // Covers -120 to -80 on both axes, wholly outside, so it goes through the skipping without a
    // pixel of its own to probe.
    Sprite* gone = Sprite::createWithTexture(solid(40, 40, BLUE));
    gone->setPosition(-100, -100);
    scene()->addChild(gone);
    render();
    for (const Case& c : cases)
        EXPECT_TRUE(near(designPixel(c.probe), RED)) << c.pos.x << "," << c.pos.y;
}

// A picture drawn pixel for pixel goes in bands of rows: solid rows copied,
// clear rows left out, the rest blended. Each band must look as one blend would.
TEST_F(RenderTest, SolidClearAndMixedRowsOfOnePicture) {
    Director::getInstance()->setClearColor(Color4B(0, 0, 200, 255));
    // Rows 0-9 solid yellow, 10-19 clear, 20-29 half red, 30-39 solid left half only.
    std::vector<uint8_t> px(40 * 40 * 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[(y * 40 + x) * 4];
            uint8_t a = y < 10 ? 255 : y < 20 ? 0 : y < 30 ? 128 : x < 20 ? 255 : 0;
            // The clear pixels keep a red of 255 beneath their alpha of 0, so a clear row that was
            // copied instead of left out would show up as red.
            p[0] = 255, p[1] = y < 10 ? 255 : 0, p[2] = 0, p[3] = a;
        }
    Texture2D* picture = Texture2D::createWithRGBA(px.data(), 40, 40);
    Sprite* unscaled = Sprite::createWithTexture(picture);
    Sprite* scaled = Sprite::createWithTexture(picture);
    unscaled->setPosition(100, 500);
    scaled->setPosition(300, 500);
    scaled->setScale(2);
    scene()->addChild(unscaled);
    scene()->addChild(scaled);
    render();
    for (auto [sprite, scale] : {std::pair<Sprite*, float>{unscaled, 1}, {scaled, 2}}) {
        // A plain copy: clang before 16 lets no lambda capture a structured binding.
        float k = scale;
        // top is the upper edge of the picture in design units. Row 5 has its middle 5.5 rows
        // below it: 520 - 5.5 = 514.5 at scale 1, and 540 - 11 = 529 at scale 2.
        float x = sprite->getPositionX(), top = 500 + 20 * k;
        auto at = [&](float dx, float row) { return designPixel(Vec2(x + dx * k, top - (row + 0.5f) * k)); };
        EXPECT_TRUE(near(at(0, 5), Color4B(255, 255, 0, 255), 1)) << "solid, scale " << k;
        EXPECT_TRUE(near(at(0, 15), Color4B(0, 0, 200, 255), 1)) << "clear, scale " << k;
        EXPECT_TRUE(near(at(0, 25), Color4B(128, 0, 100, 255), 3)) << "half, scale " << k;
        // 10 source pixels left of the centre is column 10, in the solid half; 10 to the right is
        // column 30, in the clear half.
        EXPECT_TRUE(near(at(-10, 35), Color4B(255, 0, 0, 255), 1)) << "mixed row, solid part, scale " << k;
        EXPECT_TRUE(near(at(10, 35), Color4B(0, 0, 200, 255), 1)) << "mixed row, clear part, scale " << k;
    }
}

// A picture from a file is drawn from the renderer's copy alone: its own pixels
// go once uploaded, and what is left of them still tells opaque, clear and
// translucent rows apart in each cell of the sheet.
TEST_F(RenderTest, FilePicturesDrawFromTheRenderersCopyAlone) {
    Director::getInstance()->setClearColor(Color4B(0, 0, 200, 255));
    // Left cell (10 wide, so the cells share a byte of what is kept): rows 0-5
    // solid yellow, rows 6-11 clear. Right cell: half-transparent red.
    std::vector<uint8_t> px(22 * 12 * 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 22; ++x) {
            uint8_t* p = &px[(y * 22 + x) * 4];
            bool left = x < 10;
            p[0] = 255, p[1] = left ? 255 : 0, p[2] = 0, p[3] = left ? (y < 6 ? 255 : 0) : 128;
        }
    Image file;
    ASSERT_TRUE(file.initWithRawData(px.data(), 22, 12));
    std::string path = tempDir() + "/sheet.png";
    ASSERT_TRUE(file.saveToFile(path));
    Texture2D* sheet = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(sheet, nullptr);

    auto check = [&](const char* when) {
        render();
        // Checked after the drawing: by then the texture has handed its pixels over, and the
        // colours below have to come out right without them.
        EXPECT_FALSE(sheet->hasPixels()) << when;
        // The 12-high cell is centred at 100, so its top is at 106. Design y 103 is in row 3,
        // which is solid, and 97 in row 9, which is clear.
        EXPECT_TRUE(near(designPixel(Vec2(100, 103)), Color4B(255, 255, 0, 255), 1)) << when;
        EXPECT_TRUE(near(designPixel(Vec2(100, 97)), Color4B(0, 0, 200, 255), 1)) << when;
        EXPECT_TRUE(near(designPixel(Vec2(200, 100)), Color4B(128, 0, 100, 255), 3)) << when;
    };
    Sprite* cells[2] = {Sprite::createWithTexture(sheet, Rect(0, 0, 10, 12)),
                        Sprite::createWithTexture(sheet, Rect(10, 0, 12, 12))};
    cells[0]->setPosition(100, 100);
    cells[1]->setPosition(200, 100);
    for (Sprite* s : cells)
        scene()->addChild(s);
    check("first frame");
    // Nothing has changed since the first frame, so this one has to manage with the copy made
    // then.
    check("drawn again");
    useFrame(640, 1136); // a renderer of its own decodes the file again
    check("on a new renderer");
    // hasPixels() was false just before, so the full picture has to be read from the file again.
    // PNG is lossless, which allows an exact comparison.
    EXPECT_EQ(sheet->getRGBA(), px);
}

TEST_F(RenderTest, LeavingASceneDropsThePicturesOnlyItUsed) {
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    Image file;
    ASSERT_TRUE(file.initWithRawData(px.data(), 8, 8));
    std::string only = tempDir() + "/only.png", kept = tempDir() + "/kept.png";
    ASSERT_TRUE(file.saveToFile(only));
    ASSERT_TRUE(file.saveToFile(kept));
    auto* cache = TextureCache::getInstance();
    // Held by the cache and by the sprite of this scene. The other picture has a reference of the
    // test's own, which must keep it in the cache.
    scene()->addChild(Sprite::create(only));
    Texture2D* held = cache->addImage(kept);
    held->retain();
    render();
    ASSERT_NE(cache->getTextureForKey(only), nullptr);
    Director::getInstance()->replaceScene(Scene::create());
    // The fixture's pointer still names the scene being replaced, so it is cleared before that
    // scene can go away.
    _scene = nullptr;
    // The cache is looked at after a frame, when the change of scene has gone through.
    render();
    EXPECT_EQ(cache->getTextureForKey(only), nullptr);
    EXPECT_EQ(cache->getTextureForKey(kept), held);
    held->release();
}

// The next scene's pictures that are not drawn yet (fading in from opacity 0)
// keep their pixels through the change; a hidden one, or a picture held but
// shown by no scene, lets go of its own.
TEST_F(RenderTest, LeavingASceneKeepsThePixelsTheNextSceneHasNotDrawn) {
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    Image file;
    ASSERT_TRUE(file.initWithRawData(px.data(), 8, 8));
    std::string shown = tempDir() + "/shown.png", fading = tempDir() + "/fading.png",
                later = tempDir() + "/later.png", held = tempDir() + "/held.png";
    // The same picture is saved under four paths. The cache tells textures apart by path, so each
    // sprite below has its own and they can differ in whether they keep their pixels.
    for (const std::string& p : {shown, fading, later, held})
        ASSERT_TRUE(file.saveToFile(p));
    auto* cache = TextureCache::getInstance();
    Texture2D* sheet = cache->addImage(held);
    sheet->retain();
    // A frame while no node shows the held picture, so it is loaded but has not been drawn when
    // the scene changes.
    render();
    Scene* next = Scene::create();
    Sprite* drawn = Sprite::create(shown);
    Sprite* faint = Sprite::create(fading);
    Sprite* hidden = Sprite::create(later);
    faint->setOpacity(0);
    hidden->setVisible(false);
    drawn->setPosition(100, 100);
    faint->setPosition(200, 100);
    next->addChild(drawn);
    next->addChild(faint);
    next->addChild(hidden);
    Director::getInstance()->replaceScene(next);
    _scene = nullptr;
    render();
    // This frame is the first of the new scene. It uploads the drawn picture, whose pixels may
    // then go, but skips the faint one, whose pixels would otherwise have to be decoded again when
    // it fades in.
    EXPECT_TRUE(faint->getTexture()->hasPixels());
    EXPECT_FALSE(drawn->getTexture()->hasPixels());
    EXPECT_FALSE(hidden->getTexture()->hasPixels());
    EXPECT_FALSE(sheet->hasPixels());
    sheet->release();
}
