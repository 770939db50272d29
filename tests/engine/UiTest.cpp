/*
 * Drives nine-slice sprites, control buttons and menus through their public calls and checks the
 * geometry, the drawn output and the callbacks that result. The input tests put nodes under the
 * fixture's scene, call step() once and then send touches straight to the Director's event
 * dispatcher, collecting what fires in local logs or counters. The drawing tests install a
 * renderer before step(), then read back recorded quads or real pixels. The Director and the
 * texture cache are shared by all tests in the process, so TearDown resets both. Many tests walk a
 * table of cases whose name field is printed when a check fails.
 */
#include "EngineFixture.h"
#include "RecordingRenderer.h"

#include "engine/ControlButton.h"
#include "engine/Events.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Passes no pixel data, because the tests that use it depend on the texture's size and identity
// and not on its colours.
Texture2D* blankTexture(int w, int h) {
    return Texture2D::createWithRGBA(nullptr, w, h);
}

// Turns an event into a short word so that a whole touch sequence can be compared as a list of
// strings and reads clearly when a check fails. An event without a case here is logged as "?",
// which makes the comparison fail instead of dropping the event unnoticed.
const char* eventName(ControlEvent e) {
    switch (e) {
    case ControlEvent::TOUCH_DOWN:
        return "down";
    case ControlEvent::DRAG_INSIDE:
        return "drag-inside";
    case ControlEvent::DRAG_OUTSIDE:
        return "drag-outside";
    case ControlEvent::DRAG_ENTER:
        return "enter";
    case ControlEvent::DRAG_EXIT:
        return "exit";
    case ControlEvent::TOUCH_UP_INSIDE:
        return "up-inside";
    case ControlEvent::TOUCH_UP_OUTSIDE:
        return "up-outside";
    case ControlEvent::TOUCH_CANCEL:
        return "cancel";
    default:
        return "?";
    }
}

// Sets the nine lowest bits, so a single handler registered with this mask receives all eight
// events that eventName can name. Their relative order then shows up in one log.
constexpr ControlEvent ALL_EVENTS = ControlEvent(0x1FF);

class UiTest : public EngineFixture {
protected:
    void TearDown() override {
        // The renderers are locals of the test bodies and are gone by now, so the Director's
        // pointer is cleared before the rest of the teardown can use it.
        Director::getInstance()->setRenderer(nullptr);
        // The cache is a process-wide singleton; destroying it keeps textures loaded by one test
        // from being found by the next.
        TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }
    EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }
    // Calls that belong to one gesture must share an id; the default of 1 makes consecutive calls
    // act as the same finger.
    void touch(TouchPhase phase, Vec2 p, int id = 1) { events()->dispatchTouch(phase, id, p); }
    // Presses and lifts at the same point with no step() between them, so whatever a tap triggers
    // must happen during dispatch and not in a later frame.
    void tap(Vec2 p) {
        touch(TouchPhase::BEGAN, p);
        touch(TouchPhase::ENDED, p);
    }
    // A 200 × 80 button centred at (320, 500), recording every event it sends.
    ControlButton* makeButton(std::vector<std::string>* log) {
        // The 200 by 80 texture matches the preferred size set next, so the button spans x 220 to
        // 420 and y 460 to 540. The touch points in the tests are chosen against these bounds.
        auto* b = ControlButton::create(Scale9Sprite::createWithTexture(blankTexture(200, 80)));
        b->setPreferredSize(Size(200, 80));
        b->setZoomOnTouchDown(true);
        b->setPosition(320, 500);
        // The handler keeps the raw log pointer, so the log must outlive any touch that can still
        // reach the button.
        b->addHandler(ALL_EVENTS, [log](Ref*, ControlEvent e) { log->push_back(eventName(e)); });
        scene()->addChild(b);
        step();
        return b;
    }
};

} // namespace

// ---- nine-slice ---------------------------------------------------------------------

TEST_F(UiTest, NineSlicePiecesAtAPreferredSize) {
    struct Case {
        const char* name;
        Size texture;
        // Left, top, width and height of the stretchable centre within the texture; what remains
        // around it forms the caps. Rect::ZERO asks for thirds. In the uneven case (4, 2, 30, 14)
        // in a 40 by 20 texture leaves caps of 4 left, 40 - 34 = 6 right, 2 top and 20 - 16 = 4
        // bottom.
        Rect insets;
        Size preferred;
        // The src rectangles count y from the top of the texture and the dst rectangles from the
        // bottom of the sprite, so the first piece pairs the highest src y with dst y 0. Caps keep
        // their size and the centre takes the rest: 50 - 4 - 6 = 40 wide and 30 - 4 - 2 = 24 high
        // for the uneven caps. Pieces without area are left out, which is why some cases list one
        // or four instead of nine.
        std::vector<Scale9Sprite::Piece> pieces; // bottom row first
    } cases[] = {
        {"thirds of 30x30 at 100x60",
         Size(30, 30),
         Rect::ZERO,
         Size(100, 60),
         {{Rect(0, 20, 10, 10), Rect(0, 0, 10, 10)},
          {Rect(10, 20, 10, 10), Rect(10, 0, 80, 10)},
          {Rect(20, 20, 10, 10), Rect(90, 0, 10, 10)},
          {Rect(0, 10, 10, 10), Rect(0, 10, 10, 40)},
          {Rect(10, 10, 10, 10), Rect(10, 10, 80, 40)},
          {Rect(20, 10, 10, 10), Rect(90, 10, 10, 40)},
          {Rect(0, 0, 10, 10), Rect(0, 50, 10, 10)},
          {Rect(10, 0, 10, 10), Rect(10, 50, 80, 10)},
          {Rect(20, 0, 10, 10), Rect(90, 50, 10, 10)}}},
        {"uneven caps",
         Size(40, 20),
         Rect(4, 2, 30, 14),
         Size(50, 30),
         {{Rect(0, 16, 4, 4), Rect(0, 0, 4, 4)},
          {Rect(4, 16, 30, 4), Rect(4, 0, 40, 4)},
          {Rect(34, 16, 6, 4), Rect(44, 0, 6, 4)},
          {Rect(0, 2, 4, 14), Rect(0, 4, 4, 24)},
          {Rect(4, 2, 30, 14), Rect(4, 4, 40, 24)},
          {Rect(34, 2, 6, 14), Rect(44, 4, 6, 24)},
          {Rect(0, 0, 4, 2), Rect(0, 28, 4, 2)},
          {Rect(4, 0, 30, 2), Rect(4, 28, 40, 2)},
          {Rect(34, 0, 6, 2), Rect(44, 28, 6, 2)}}},
        {"whole picture as centre stretches",
         Size(200, 80),
         Rect(0, 0, 200, 80),
         Size(300, 100),
         {{Rect(0, 0, 200, 80), Rect(0, 0, 300, 100)}}},
        {"smaller than its caps: corners shrink",
         Size(30, 30),
         Rect::ZERO,
         Size(10, 10),
         {{Rect(0, 20, 10, 10), Rect(0, 0, 5, 5)},
          {Rect(20, 20, 10, 10), Rect(5, 0, 5, 5)},
          {Rect(0, 0, 10, 10), Rect(0, 5, 5, 5)},
          {Rect(20, 0, 10, 10), Rect(5, 5, 5, 5)}}},
    };
    // The last case shows the shrink rule: two caps of 10 need 20 but only 10 is available, so
    // each is halved to 5. Nothing is left for the centre row and column, and only the four
    // corners remain.
    for (const Case& c : cases) {
        auto* s = Scale9Sprite::createWithTexture(blankTexture(int(c.texture.width), int(c.texture.height)),
                                                  Rect::ZERO, c.insets);
        ASSERT_NE(s, nullptr);
        // Until a preferred size is set, the sprite is as large as its texture.
        EXPECT_EQ(s->getContentSize(), c.texture) << c.name;
        s->setPreferredSize(c.preferred);
        EXPECT_EQ(s->getContentSize(), c.preferred) << c.name;
        auto got = s->pieces();
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(got.size(), c.pieces.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].src, c.pieces[i].src) << c.name << " piece " << i;
            EXPECT_EQ(got[i].dst, c.pieces[i].dst) << c.name << " piece " << i;
        }
    }
}

TEST_F(UiTest, NineSliceDrawsItsPiecesWhereTheNodeIs) {
    RecordingRenderer rec;
    Director::getInstance()->setRenderer(&rec);
    Texture2D* tex = blankTexture(30, 30);
    auto* s = Scale9Sprite::createWithTexture(tex);
    s->setPreferredSize(Size(100, 60));
    s->setPosition(200, 300); // anchor in the middle: covers (150, 270)-(250, 330)
    s->setOpacity(100);
    s->setColor(Color3B(10, 20, 30));
    scene()->addChild(s);
    step();
    ASSERT_EQ(rec.quads.size(), 9u);
    // Colour and opacity are merged into one tint, with the opacity as its alpha, and all nine
    // pieces must carry it.
    for (const auto& q : rec.quads) {
        EXPECT_EQ(q.texture, tex);
        EXPECT_EQ(q.tint, Color4B(10, 20, 30, 100));
    }
    // Quads come in the same order as pieces(): 0 is the bottom-left corner, 4 the centre and 8
    // the top-right corner. The centre starts one 10-unit cap in from (150, 270), hence (160,
    // 280), and measures 100 - 20 by 60 - 20.
    EXPECT_EQ(rec.quads[0].toWorld.apply(Vec2(0, 0)), Vec2(150, 270));
    EXPECT_EQ(rec.quads[4].toWorld.apply(Vec2(0, 0)), Vec2(160, 280));
    EXPECT_EQ(rec.quads[4].size, Size(80, 40));
    // A quad's own origin is its bottom-left corner, so its far corner is found by transforming
    // its size. That point must land on the sprite's top-right corner.
    const auto& top = rec.quads[8];
    EXPECT_EQ(top.toWorld.apply(Vec2(top.size.width, top.size.height)), Vec2(250, 330));
}

TEST_F(UiTest, StretchedNineSliceHasNoSeams) {
    // 31 does not split in thirds: the pieces must still meet without gaps or overlaps.
    auto renderer = createSoftwareRenderer(640, 1136);
    ASSERT_TRUE(renderer);
    Director::getInstance()->setRenderer(renderer.get());
    Director::getInstance()->setClearColor(Color4B::WHITE);
    // Opaque blue in every texel, so a pixel of another colour inside the sprite can only come
    // from the background showing through.
    std::vector<uint8_t> px(31 * 31 * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = 0, px[i + 1] = 0, px[i + 2] = 200, px[i + 3] = 255;
    auto* s = Scale9Sprite::createWithTexture(Texture2D::createWithRGBA(px.data(), 31, 31));
    // Thirds of 31 give caps of 10 and a centre of 11. The centre then stretches to 201 - 20 = 181
    // by 99 - 20 = 79, so neither axis scales by a whole number.
    s->setPreferredSize(Size(201, 99));
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(100, 200);
    scene()->addChild(s);
    step();
    std::vector<uint8_t> frame;
    ASSERT_TRUE(renderer->readPixels(0, 0, 640, 1136, frame));
    int wrong = 0, outside = 0;
    // The scan takes in a margin of about five pixels around the sprite, so that pieces spilling
    // over its edge are counted too.
    for (int y = 195; y < 305; ++y)
        for (int x = 95; x < 306; ++x) {
            // Frame rows are indexed directly by world y, with row 0 at the bottom of the screen,
            // and each pixel takes four bytes.
            const uint8_t* p = &frame[(size_t(y) * 640 + x) * 4];
            // Red has to be tested as well, because the white background also has blue above 190.
            bool blue = p[0] < 10 && p[2] > 190;
            // Half-open bounds: 100 + 201 = 301 and 200 + 99 = 299 are the first column and row
            // outside the sprite.
            bool in = x >= 100 && x < 301 && y >= 200 && y < 299;
            if (in && !blue) ++wrong;
            if (!in && blue) ++outside;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(outside, 0);
    // The renderer is destroyed when this body ends, which is before TearDown runs, so it is
    // detached here.
    Director::getInstance()->setRenderer(nullptr);
}

TEST_F(UiTest, NineSliceFromAMissingFileIsNull) {
    EXPECT_EQ(Scale9Sprite::create("system/no-such-picture.png"), nullptr);
    EXPECT_TRUE(logged("no-such-picture.png"));
}

// ---- control button -------------------------------------------------------------------

TEST_F(UiTest, ButtonTouchSequences) {
    // The button reaches x 420 and y 540, so edge lies one unit inside its top-right corner, while
    // outside is 60 past its right side.
    const Vec2 inside(320, 500), edge(419, 539), outside(480, 500), far(320, 900);
    struct Case {
        const char* name;
        // Crossing the border reports only the crossing, and a further move on the same side
        // reports a drag. In "slide off and back" the first move out gives "exit" and the second
        // "drag-outside"; the first move in gives "enter" and the second "drag-inside". A touch
        // that begins outside is not taken, so moving it onto the button later fires nothing.
        std::vector<std::pair<TouchPhase, Vec2>> touches;
        std::vector<std::string> events;
    } cases[] = {
        {"tap inside", {{TouchPhase::BEGAN, inside}, {TouchPhase::ENDED, inside}}, {"down", "up-inside"}},
        {"tap near the corner",
         {{TouchPhase::BEGAN, edge}, {TouchPhase::ENDED, edge}},
         {"down", "up-inside"}},
        {"slide off and lift",
         {{TouchPhase::BEGAN, inside}, {TouchPhase::MOVED, outside}, {TouchPhase::ENDED, outside}},
         {"down", "exit", "up-outside"}},
        {"slide off and back",
         {{TouchPhase::BEGAN, inside},
          {TouchPhase::MOVED, outside},
          {TouchPhase::MOVED, far},
          {TouchPhase::MOVED, inside},
          {TouchPhase::MOVED, inside},
          {TouchPhase::ENDED, inside}},
         {"down", "exit", "drag-outside", "enter", "drag-inside", "up-inside"}},
        {"begins outside",
         {{TouchPhase::BEGAN, outside}, {TouchPhase::MOVED, inside}, {TouchPhase::ENDED, inside}},
         {}},
        {"cancelled", {{TouchPhase::BEGAN, inside}, {TouchPhase::CANCELLED, inside}}, {"down", "cancel"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        ControlButton* b = makeButton(&log);
        for (auto& [phase, p] : c.touches)
            touch(phase, p);
        EXPECT_EQ(log, c.events) << c.name;
        // Whichever way the touch ends, the button must be released and its zoom undone.
        EXPECT_FALSE(b->isPushed()) << c.name;
        EXPECT_FLOAT_EQ(b->getScale(), 1.f) << c.name;
        // The next pass puts a new button in the same place and this pass's log goes out of scope,
        // so the old button must not stay behind to take touches.
        b->removeFromParent();
    }
}

TEST_F(UiTest, ButtonZoomsAndShowsItsHighlightWhilePressed) {
    std::vector<std::string> log;
    ControlButton* b = makeButton(&log);
    auto* normal = b->getBackgroundSpriteForState(ControlButton::State::NORMAL);
    // Deliberately not 200 by 80, so the size check below proves that the button resized the
    // sprite when it was registered.
    auto* lit = Scale9Sprite::createWithTexture(blankTexture(50, 50), Rect::ZERO, Rect(0, 0, 50, 50));
    b->setBackgroundSpriteForState(lit, ControlButton::State::HIGH_LIGHTED);
    EXPECT_EQ(b->getBackgroundSpriteForState(ControlButton::State::HIGH_LIGHTED), lit);
    // Every background is drawn at the button's preferred size.
    EXPECT_EQ(lit->getContentSize(), Size(200, 80));
    EXPECT_EQ(b->getContentSize(), Size(200, 80));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(lit->isVisible());

    touch(TouchPhase::BEGAN, Vec2(320, 500));
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_FLOAT_EQ(b->getScale(), 1.1f);
    EXPECT_TRUE(lit->isVisible());
    EXPECT_FALSE(normal->isVisible());
    touch(TouchPhase::MOVED, Vec2(600, 500)); // off the button: back to normal while held
    EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    EXPECT_TRUE(normal->isVisible());
    touch(TouchPhase::ENDED, Vec2(600, 500));

    // Without zoom the scale never changes; an own scale is kept.
    b->setZoomOnTouchDown(false);
    b->setScale(0.5f);
    touch(TouchPhase::BEGAN, Vec2(320, 500));
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
    touch(TouchPhase::ENDED, Vec2(320, 500));
    // Zoom multiplies the scale the button had before the press: 0.5 × 1.1 = 0.55. The release
    // must bring back 0.5, not 1.
    b->setZoomOnTouchDown(true);
    touch(TouchPhase::BEGAN, Vec2(320, 500));
    EXPECT_FLOAT_EQ(b->getScale(), 0.55f);
    touch(TouchPhase::ENDED, Vec2(320, 500));
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
}

TEST_F(UiTest, ButtonSwallowsWhatItTakesAndIgnoresTouchesWhenOff) {
    int below = 0;
    auto* under = EventListenerTouchOneByOne::create();
    // Claims a touch at whatever position it is offered, so the counter stays at 0 only if the
    // button above swallowed the touch first.
    under->onTouchBegan = [&](Touch*, Event*) {
        ++below;
        return true;
    };
    Node* floor = Node::create();
    // The negative order puts the floor beneath the button, and scene-graph priority then offers
    // touches to the button first.
    scene()->addChild(floor, -1);
    events()->addEventListenerWithSceneGraphPriority(under, floor);

    std::vector<std::string> log;
    ControlButton* b = makeButton(&log);
    tap(Vec2(320, 500));
    EXPECT_EQ(below, 0);
    EXPECT_EQ(log.size(), 2u);
    tap(Vec2(50, 50)); // misses the button, reaches the listener below
    EXPECT_EQ(below, 1);

    // Each row switches the button off in one way and back on again, since the rows share one
    // button. Hiding the parent leaves the button's own visible flag set, so the hit test has to
    // look at its ancestors too.
    struct Off {
        const char* name;
        std::function<void()> apply, undo;
    } offs[] = {
        {"disabled", [&] { b->setEnabled(false); }, [&] { b->setEnabled(true); }},
        {"hidden", [&] { b->setVisible(false); }, [&] { b->setVisible(true); }},
        {"parent hidden", [&] { scene()->setVisible(false); }, [&] { scene()->setVisible(true); }},
    };
    for (const Off& o : offs) {
        log.clear();
        o.apply();
        tap(Vec2(320, 500));
        EXPECT_TRUE(log.empty()) << o.name;
        o.undo();
        tap(Vec2(320, 500));
        // Two entries are the press and the release, which shows that the button recovers fully.
        EXPECT_EQ(log.size(), 2u) << o.name << " back on";
    }

    // Disabled mid-press: the release fires nothing.
    log.clear();
    touch(TouchPhase::BEGAN, Vec2(320, 500));
    b->setEnabled(false);
    EXPECT_EQ(b->getState(), ControlButton::State::DISABLED);
    touch(TouchPhase::ENDED, Vec2(320, 500));
    // Disabling ends the press silently: neither a release nor a cancel event follows the "down".
    EXPECT_EQ(log, std::vector<std::string>{"down"});
}

TEST_F(UiTest, ButtonHandlerMayRemoveTheButton) {
    int fired = 0;
    auto* b = ControlButton::create(Scale9Sprite::createWithTexture(blankTexture(100, 100)));
    b->setPosition(100, 100);
    b->addTouchUpInside([&](Ref* sender, ControlEvent e) {
        ++fired;
        EXPECT_EQ(sender, b);
        EXPECT_EQ(e, ControlEvent::TOUCH_UP_INSIDE);
        b->removeFromParent();
    });
    // The second handler must still run after the first has removed the button, so one tap raises
    // the count to 2. The button and its handler list therefore have to stay usable until the
    // dispatch is over.
    b->addTouchUpInside([&](Ref*, ControlEvent) { ++fired; });
    scene()->addChild(b);
    step();
    tap(Vec2(100, 100));
    EXPECT_EQ(fired, 2);
    step();
    // With the button out of the scene the same tap reaches nothing, and the count stays at 2.
    tap(Vec2(100, 100));
    EXPECT_EQ(fired, 2);
}

TEST_F(UiTest, ButtonHitsUseItsBoxInTheParentsSpace) {
    // A rotated arrow inside a moved, scaled layer: 100 × 40 turned upright is 40 × 100.
    Node* layer = Node::create();
    layer->setPosition(320, 568);
    layer->setScale(2);
    scene()->addChild(layer);
    int fired = 0;
    auto* arrow = ControlButton::create(Scale9Sprite::createWithTexture(blankTexture(100, 40)));
    // The quarter turn swaps the half extents: in world units they become 40 across and 100 up.
    // Testing against the unturned box would give the opposite results, accepting the point 42 to
    // the right and rejecting the one 98 above.
    arrow->setRotation(90);
    arrow->setPosition(50, 0);
    arrow->addTouchUpInside([&](Ref*, ControlEvent) { ++fired; });
    layer->addChild(arrow);
    step();
    struct Case {
        Vec2 world;
        int fires;
    } cases[] = {
        {Vec2(420, 568), 1},      // centre: (320 + 2·50, 568)
        {Vec2(420 + 38, 568), 1}, // inside the upright box (half width 20 × 2)
        {Vec2(420 + 42, 568), 0}, // just outside it
        {Vec2(420, 568 + 98), 1}, // half height 50 × 2
        {Vec2(420, 568 + 102), 0},
    };
    for (const Case& c : cases) {
        // The handler adds to a shared counter, so it is reset for each point.
        fired = 0;
        tap(c.world);
        EXPECT_EQ(fired, c.fires) << c.world.x << "," << c.world.y;
    }
}

TEST_F(UiTest, ButtonWithTitleAndStates) {
    Label* title = Label::createWithTTF("确定", "NotoSansCJKsc-Medium.otf", 20);
    auto* b = ControlButton::create(title, Scale9Sprite::createWithTexture(blankTexture(10, 10)));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTitle(), title);
    // Without a preferred size the box grows to hold the title.
    EXPECT_GE(b->getContentSize().width, title->getContentSize().width);
    EXPECT_GE(b->getContentSize().height, title->getContentSize().height);
    // The title sits in the middle of the box, in the button's own coordinates.
    EXPECT_EQ(title->getPosition(), Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));

    auto* off = Scale9Sprite::createWithTexture(blankTexture(10, 10));
    b->setBackgroundSpriteForState(off, ControlButton::State::DISABLED);
    // Registering a picture for another state must not change what is shown now; the switch comes
    // with the state change below.
    EXPECT_EQ(b->getBackgroundSprite(), b->getBackgroundSpriteForState(ControlButton::State::NORMAL));
    b->setEnabled(false);
    EXPECT_EQ(b->getBackgroundSprite(), off);
    EXPECT_TRUE(off->isVisible());
    // Selected has no picture of its own: the normal one shows.
    b->setEnabled(true);
    b->setSelected(true);
    EXPECT_EQ(b->getState(), ControlButton::State::SELECTED);
    EXPECT_EQ(b->getBackgroundSprite(), b->getBackgroundSpriteForState(ControlButton::State::NORMAL));

    // With neither a title nor a background there is nothing to build a button from, and create
    // returns null.
    EXPECT_EQ(ControlButton::create(nullptr, nullptr), nullptr);
}

TEST_F(UiTest, ButtonsAndMenusFadeWithWhatTheyHold) {
    // A window fades its direct children; a button or menu on it must fade its pictures too.
    RecordingRenderer rec;
    Director::getInstance()->setRenderer(&rec);
    const Rect whole(0, 0, 40, 40); // one piece each
    // Using the whole texture as centre leaves no caps, so each picture is a single quad and the
    // count of two below covers button and item. The button comes first because it was added to
    // the scene first.
    auto* b = ControlButton::create(Scale9Sprite::createWithTexture(blankTexture(40, 40), whole, whole));
    auto* item =
        MenuItemSprite::create(Scale9Sprite::createWithTexture(blankTexture(40, 40), whole, whole), nullptr);
    Menu* menu = Menu::create(item);
    scene()->addChild(b);
    scene()->addChild(menu);
    b->setOpacity(100);
    menu->setOpacity(50);
    b->setColor(Color3B(255, 0, 0));
    step();
    ASSERT_EQ(rec.quads.size(), 2u);
    EXPECT_EQ(rec.quads[0].tint, Color4B(255, 0, 0, 100));
    // The menu's opacity has to pass through the item to its picture, two levels down.
    EXPECT_EQ(rec.quads[1].tint.a, 50);
}

// ---- menus ----------------------------------------------------------------------------

TEST_F(UiTest, MenuActivatesTheItemUnderTheLiftedTouch) {
    std::vector<std::string> fired;
    // Gives each item both pictures at 100 by 60 and a callback that appends its name, so the list
    // shows which items fired and in what order.
    auto item = [&](const char* name, Vec2 at) {
        auto* normal = Scale9Sprite::createWithTexture(blankTexture(100, 60));
        auto* pressed = Scale9Sprite::createWithTexture(blankTexture(100, 60));
        auto* m = MenuItemSprite::create(normal, pressed, [&fired, name](Ref*) { fired.push_back(name); });
        m->setPosition(at);
        return m;
    };
    MenuItemSprite* a = item("a", Vec2(-140, 0));
    MenuItemSprite* b = item("b", Vec2(140, 0));
    // The list of several items ends with a null pointer, which is not counted as a child.
    Menu* menu = Menu::create(a, b, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 2u);
    // Centred on the screen by default: a sits at (320 - 140, 568).
    scene()->addChild(menu);
    step();
    // The items cover x 130 to 230 and 410 to 510, so 320 falls in the gap between them.
    const Vec2 onA(180, 568), onB(460, 568), nowhere(320, 568);

    touch(TouchPhase::BEGAN, onA);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    touch(TouchPhase::ENDED, onA);
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(a->getNormalImage()->isVisible());

    struct Case {
        const char* name;
        // The item under the touch when it lifts is the one that fires, so sliding from a to b
        // fires b alone. The menu must have been pressed on an item first: a touch that begins in
        // the gap is not taken, even if it lifts on a.
        std::vector<std::pair<TouchPhase, Vec2>> touches;
        std::vector<std::string> fired;
    } cases[] = {
        {"slide from a to b",
         {{TouchPhase::BEGAN, onA}, {TouchPhase::MOVED, onB}, {TouchPhase::ENDED, onB}},
         {"b"}},
        {"slide off",
         {{TouchPhase::BEGAN, onA}, {TouchPhase::MOVED, nowhere}, {TouchPhase::ENDED, nowhere}},
         {}},
        {"between the items", {{TouchPhase::BEGAN, nowhere}, {TouchPhase::ENDED, onA}}, {}},
        {"cancelled", {{TouchPhase::BEGAN, onB}, {TouchPhase::CANCELLED, onB}}, {}},
    };
    for (const Case& c : cases) {
        fired.clear();
        for (auto& [phase, p] : c.touches)
            touch(phase, p);
        EXPECT_EQ(fired, c.fired) << c.name;
        // After each sequence nothing may stay selected, or the next case would start from
        // leftover state.
        EXPECT_EQ(menu->getSelectedItem(), nullptr) << c.name;
        EXPECT_FALSE(a->isSelected() || b->isSelected()) << c.name;
    }

    fired.clear();
    // Of the three taps that follow only the last may fire. The first hits the disabled b. Moving
    // the menu to the origin centres a at (-140, 0), so onA now misses it, while (-130, 10) falls
    // inside its 100 by 60 box.
    b->setEnabled(false);
    tap(onB);
    menu->setPosition(Vec2::ZERO); // items now at their own coordinates
    tap(onA);
    tap(Vec2(-140 + 10, 10)); // on-screen part of a
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
}

TEST_F(UiTest, MenuCallbackMayRemoveTheMenu) {
    Node* layer = Node::create();
    scene()->addChild(layer);
    int fired = 0;
    auto* ok =
        MenuItemSprite::create(Scale9Sprite::createWithTexture(blankTexture(80, 80)), nullptr, [&](Ref*) {
            ++fired;
            // Removes the menu's parent while the menu is still handling the touch, so menu and
            // item must survive until the callback has returned.
            layer->removeFromParent();
        });
    ok->setPosition(100, 100);
    Menu* menu = Menu::create(ok);
    menu->setPosition(Vec2::ZERO);
    layer->addChild(menu);
    step();
    tap(Vec2(100, 100));
    step();
    // The layer took the menu out of the scene, so this tap must not raise the count again.
    tap(Vec2(100, 100));
    EXPECT_EQ(fired, 1);
}

TEST_F(UiTest, PicturesLoadedByName) {
    std::string dir = tempDir();
    // Writes a plain picture of the given size to the fixture's temporary directory and returns
    // its full path, so that loading goes through real files.
    auto save = [&](const char* name, int w, int h) {
        std::vector<uint8_t> px(size_t(w) * h * 4, 200);
        Image img;
        img.initWithRawData(px.data(), w, h);
        std::string path = dir + "/" + name;
        EXPECT_TRUE(img.saveToFile(path));
        return path;
    };
    std::string btn = save("btn.png", 200, 80), off = save("off.png", 240, 88), on = save("on.png", 240, 88);

    // The standard button background: the whole picture is both rectangle and centre.
    Rect whole(0, 0, 200, 80);
    Scale9Sprite* bg = Scale9Sprite::create(btn, whole, whole);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), Size(200, 80));
    // Asking the cache for the same path must return the very same texture object, which shows
    // that the sprite loaded through the cache and made no texture of its own.
    EXPECT_EQ(bg->getTexture(), TextureCache::getInstance()->addImage(btn));
    bg->setPreferredSize(Size(260, 90));
    ASSERT_EQ(bg->pieces().size(), 1u);
    EXPECT_EQ(bg->pieces()[0].src, whole);
    Scale9Sprite* thirds = Scale9Sprite::create(btn);
    // Thirds in whole pixels; the centre takes what is left over.
    EXPECT_EQ(thirds->getCapInsets(), Rect(66, 26, 68, 28));

    int fired = 0;
    MenuItemImage* item = MenuItemImage::create(off, on, [&](Ref*) { ++fired; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(240, 88));
    ASSERT_NE(item->getSelectedImage(), nullptr);
    item->setPosition(100, 100);
    Menu* menu = Menu::create(item);
    menu->setPosition(Vec2::ZERO);
    scene()->addChild(menu);
    step();
    // The item is 240 by 88 around (100, 100), so it reaches x 220 and y 144 and this point is
    // inside.
    touch(TouchPhase::BEGAN, Vec2(200, 130)); // near the top-right corner
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    touch(TouchPhase::ENDED, Vec2(200, 130));
    EXPECT_EQ(fired, 1);
}

TEST_F(UiTest, MenuItemImageWithAMissingPictureIsNull) {
    // A missing normal picture yields no item at all instead of an item without a picture, and the
    // log names the file.
    EXPECT_EQ(MenuItemImage::create("KexNoSuchOff.png", "KexNoSuchOn.png"), nullptr);
    EXPECT_TRUE(logged("KexNoSuchOff.png"));
}
