// Opening menus from the stall, the back path, the chrome that slides with them,
// and the ingredient catalogue.
#include "MenuFixture.h"

#include "FontWindow.h"

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

using MenuStackTest = MenuFixture;

// Both rounds run on the same stall without a restart, so each must leave it fully closed for the
// next: menu, banner, back button and arrows.
TEST_F(MenuStackTest, StallButtonsOpenAndBackReturnsToTheStall) {
    struct Case {
        GameMan::MENU menu;
        int banner;
    } cases[] = {{GameMan::MENU_SIIRE, 0}, {GameMan::MENU_ODEN, 1}};
    openStall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        forgetSounds();
        // The ad counters run on through the rounds, so only their change is compared; the sounds
        // were just cleared and can be compared with fixed counts.
        int hides = ads().hides, shows = ads().shows;
        gm()->SetMenu(c.menu);
        EXPECT_EQ(gm()->GetCurrentMenu(), c.menu);
        EXPECT_EQ(gm()->GetUIState(), GameMan::UI_MENU);
        EXPECT_EQ(gm()->GetMenuDepth(), 1);
        EXPECT_EQ(ads().hides, hides + 1);
        EXPECT_EQ(timesPlayed("SE_Tap_Fix.ogg"), 1);
        EXPECT_EQ(gm()->GetBannerIndex(), c.banner);

        // Ignored while a menu is up: no sound, no second level.
        gm()->SetMenu(GameMan::MENU_SIIRE);
        EXPECT_EQ(gm()->GetCurrentMenu(), c.menu);
        EXPECT_EQ(timesPlayed("SE_Tap_Fix.ogg"), 1);
        EXPECT_FALSE(gm()->CanExit());

        // The banner and the back button slide in by a fifteenth of their width a frame.
        Sprite* banner = gm()->GetBanner(c.banner);
        ControlButton* back = gm()->GetBackButton();
        float width = banner->getContentSize().width;
        // Read before any frame runs, as the slide is measured from here.
        float start = banner->getPositionX();
        frames(1);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_TRUE(back->isVisible());
        // The step is clamped at the resting place: with a width of 300 and a start at -620, the
        // first frame gives -600, and a step past -320 stops there.
        EXPECT_FLOAT_EQ(banner->getPositionX(), std::min(-320.0f, start + width / 15));
        frames(15);
        // Sixteen frames have run, one more than a full width needs at a fifteenth each; the clamp
        // makes an exact comparison possible.
        EXPECT_EQ(banner->getPositionX(), -320.0f);
        EXPECT_EQ(back->getPositionX(), -320.0f);

        // The tap lands on the button's present position, so it comes after the slide in.
        tapNode(back);
        EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
        EXPECT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
        EXPECT_EQ(gm()->GetMenuDepth(), 0);
        EXPECT_EQ(gm()->GetMenuLayer(), nullptr);
        EXPECT_EQ(ads().shows, shows + 1);
        EXPECT_EQ(timesPlayed("SE_Tap_Return.ogg"), 1);
        EXPECT_EQ(gm()->GetBannerIndex(), -1);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(gm()->GetArrow(i)->isVisible()) << i;
        // The menu state is gone at once, but the banner and button stay until they have slid out,
        // a full width in fifteen steps.
        frames(16);
        EXPECT_FALSE(banner->isVisible());
        EXPECT_FALSE(back->isVisible());
        EXPECT_LE(banner->getPositionX(), -320.0f - width);
        EXPECT_TRUE(gm()->CanExit());
    }
    // The Back key on the bare stall is the scene's.
    EXPECT_FALSE(gm()->OnBackKey());
    gm()->SetMenu(GameMan::MENU_ODEN);
    // No frame has run since the menu opened: the Back key works before the slide in is over.
    EXPECT_TRUE(gm()->OnBackKey());
    EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
}

TEST_F(MenuStackTest, PushAndPopNest) {
    openStall();
    gm()->PushMenu(GameMan::MENU_GUEST);
    // A push nests over an open menu, where SetMenu would be ignored.
    gm()->PushMenu(GameMan::MENU_GUEST_PERSONAL);
    EXPECT_EQ(gm()->GetMenuDepth(), 2);
    gm()->PopMenu();
    EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_GUEST);
    // Still in the menu state, since one level remains; only the last pop frees the stall.
    EXPECT_EQ(gm()->GetUIState(), GameMan::UI_MENU);
    gm()->PopMenu();
    EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
    // Never below the stall.
    gm()->PopMenu();
    EXPECT_EQ(gm()->GetMenuDepth(), 0);
    EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
}

TEST_F(MenuStackTest, TheOdenMenuHasAPagePerUnlockedIngredient) {
    for (int count : {6, 9}) {
        SCOPED_TRACE(count);
        openStall();
        record().foodCount = count;
        gm()->SetMenu(GameMan::MENU_ODEN);
        settle();
        Node* strip = gm()->GetMenuContent();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(gm()->GetPageCount(), count);
        EXPECT_EQ(strip->getChildrenCount(), size_t(count));
        for (Node* page : strip->getChildren()) {
            // The page's index comes from its place, not from its order among the children. A page
            // at 1280 gives 2; one at 1300 also gives 2, and the next line fails it because 2 *
            // 640 is 1280.
            int i = int(page->getPositionX() / 640);
            EXPECT_EQ(page->getPositionX(), 640.0f * float(i));
            bool named = false;
            for (Node* c : page->getChildren())
                if (auto* l = dynamic_cast<Label*>(c)) named = named || l->getString() == Food::FOOD_NAMES[i];
            EXPECT_TRUE(named) << i;
        }
        EXPECT_FALSE(gm()->GetArrow(0)->isVisible());
        EXPECT_TRUE(gm()->GetArrow(1)->isVisible());
        // The first page is 0, so 6 ingredients take five taps and end on page 5, each turn given
        // 40 frames to come to rest.
        for (int p = 1; p < count; ++p) {
            tapNode(gm()->GetArrow(1));
            frames(40);
            EXPECT_EQ(gm()->GetCurrentPage(), p);
        }
        EXPECT_FALSE(gm()->GetArrow(1)->isVisible()) << "hidden on the last page";
        EXPECT_TRUE(gm()->GetArrow(0)->isVisible());
        // Oden pages have no items: a tap is nothing, a flick turns back.
        forgetSounds();
        tapAt(Vec2(0, 0));
        EXPECT_EQ(timesPlayed("SE_Tap_Fix.ogg"), 0);
        tapNode(gm()->GetBackButton());
        EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
        // Checked with no frame in between: the arrows go at once, unlike the banner and the back
        // button.
        EXPECT_FALSE(gm()->GetArrow(0)->isVisible());
        // The next count needs a stall opened afresh, so this game ends first.
        stopGame();
    }
}

} // namespace
