// Renders the stocking menu, the oden menu and the four announcements into
// "<build>/shots/*.png" for a person to look at, and checks that what each view
// shows stays on the 640-wide screen.
#include "MenuFixture.h"

#include "FontWindow.h"

#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"

#include <functional>
#include <memory>

using namespace engine;

namespace {

// Draws the menus and announcements with a software renderer and saves a picture of each, so a
// person can judge what the label checks cannot. The set-up hands the renderer to the Director,
// which gets a bare pointer while the fixture keeps ownership. The test then drives the game by
// taps, waits out the movement, takes the shot, and for some views walks the node tree to measure
// labels.
class MenuShotsTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        _renderer = createSoftwareRenderer(640, 1136);
        if (_renderer) Director::getInstance()->setRenderer(_renderer.get());
    }
    void TearDown() override {
        // The Director must let go before the renderer is freed, and the base tear-down runs in
        // between while the renderer still exists.
        Director::getInstance()->setRenderer(nullptr);
        MenuFixture::TearDown();
        _renderer.reset();
    }
    // Every visible label under `root` centred on the screen lies within x -320..320 of the game layer.
    void expectLabelsOnScreen(Node* root) {
        // A hidden node ends the walk for its whole subtree, so labels under it are not measured.
        if (!root || !root->isVisible()) return;
        if (auto* label = dynamic_cast<Label*>(root)) {
            Rect box = label->getBoundingBox();
            Vec2 left = _layer->convertToNodeSpace(label->getParent()->convertToWorldSpace(box.origin));
            Vec2 right = _layer->convertToNodeSpace(
                label->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY())));
            // Pages of a strip beside the screen are not on it.
            float mid = (left.x + right.x) / 2;
            // Judged by the middle: a label from 300 to 420 has its middle at 360 and is skipped,
            // while one from 250 to 350 counts as on screen and fails below.
            if (mid < -320 || mid > 320) return;
            EXPECT_GE(left.x, -320.5f) << label->getString();
            EXPECT_LE(right.x, 320.5f) << label->getString();
        }
        for (Node* c : root->getChildren())
            expectLabelsOnScreen(c);
    }
    std::unique_ptr<Renderer> _renderer;
};

TEST_F(MenuShotsTest, MenusAndAnnouncements) {
    if (!_renderer) GTEST_SKIP() << "no software renderer";
    openStall(3000);
    // Set before the menus open: the oden menu gets a page per unlocked ingredient, so 14 gives
    // the arrow below a second page to turn to.
    record().foodCount = 14;
    gm()->SetMenu(GameMan::MENU_SIIRE);
    settle();
    tapNode(gm()->GetSiireItem(3));
    frames(1);
    EXPECT_TRUE(saveShot("siire-page1"));
    expectLabelsOnScreen(gm());
    // Dots count from 0, so this is the third page; the 60 frames give the strip a second to
    // scroll.
    tapNode(gm()->GetPageDots()[2]);
    frames(60);
    tapNode(gm()->GetSiireItem(12));
    frames(1);
    EXPECT_TRUE(saveShot("siire-page3"));
    tapNode(gm()->GetBackButton());
    frames(30);

    gm()->SetMenu(GameMan::MENU_ODEN);
    settle();
    EXPECT_TRUE(saveShot("oden-page1"));
    expectLabelsOnScreen(gm());
    tapNode(gm()->GetArrow(1));
    frames(60);
    EXPECT_TRUE(saveShot("oden-page2"));
    tapNode(gm()->GetBackButton());
    frames(30);

    struct Notice {
        const char* name;
        std::function<void()> request;
    } notices[] = {
        {"notice-new-guest", [this] { gm()->NewGuestArrival(4); }},
        {"notice-regular-up",
         [this] {
             record().guestPoints[4] = 200;
             gm()->GuestRegularUp(4);
         }},
        {"notice-new-text", [this] { gm()->NewTextArrival(5003); }},
        {"notice-new-food", [this] { gm()->NewFoodArrival(9); }},
    };
    for (const Notice& n : notices) {
        SCOPED_TRACE(n.name);
        n.request();
        frames(100);
        // An assertion, not an expectation, because the window is dereferenced below.
        ASSERT_NE(gm()->GetPropertyWindow(), nullptr);
        EXPECT_TRUE(saveShot(n.name));
        expectLabelsOnScreen(gm()->GetPropertyWindow()->GetRoot());
        closeNotice();
        frames(40);
    }
}

} // namespace
