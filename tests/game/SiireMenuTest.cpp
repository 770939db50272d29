// The stocking menu through touches: selecting, the price, buying into the pot.
#include "MenuFixture.h"

#include "Food.h"
#include "Number.h"

#include "engine/ControlButton.h"
#include "engine/Sprite.h"

#include <functional>

using namespace engine;

namespace {

// The tests set the menu state directly and then work through taps on the nodes the game hands
// out. The helpers let frames run between steps, because taps and openings take effect over
// frames.
class SiireMenuTest : public MenuFixture {
protected:
    // Sounds are forgotten after the menu has settled, so timesPlayed counts from the open menu
    // on.
    void openMenu(int money) {
        openStall(money);
        gm()->SetMenu(GameMan::MENU_SIIRE);
        settle();
        forgetSounds();
    }
    // A tap flips the item, so the result depends on whether the record had it chosen before.
    void toggle(int i) {
        tapNode(gm()->GetSiireItem(i));
        frames(1);
    }
    void buy() { tapNode(gm()->GetBuyButton()); }
    // Counts the visible pot pieces. With ofFood given, which is read and not written, it returns
    // -1 at the first visible piece that wears neither of that ingredient's two pictures.
    int potShown(int* ofFood = nullptr) {
        int n = 0;
        for (int p = 0; p < 8; ++p) {
            Sprite* piece = gm()->GetPotSprite(p);
            if (!piece->isVisible()) continue;
            ++n;
            if (ofFood) {
                // The picture named here is just a start: the probe is dressed in the food's two
                // pictures in turn, and textures are compared by pointer.
                Sprite* probe = Sprite::create("oden/od1_01_01.png");
                Food::SetSpriteTexture(probe, *ofFood, 0);
                Texture2D* first = probe->getTexture();
                Food::SetSpriteTexture(probe, *ofFood, 1);
                if (piece->getTexture() != first && piece->getTexture() != probe->getTexture()) return -1;
            }
        }
        return n;
    }
};

TEST_F(SiireMenuTest, OpensWithTheRememberedSelectionAndLockedPlaceholders) {
    openMenu(0);
    const PlayerRecordData& r = record();
    ASSERT_EQ(r.foodCount, 6);
    for (int i = 0; i < 18; ++i) {
        Sprite* item = gm()->GetSiireItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isVisible(), i < 6) << i;
        // The placeholder hangs beside the item under the same parent, so exactly one of the two
        // shows.
        Node* locked = item->getParent()->getChildByTag(0);
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(locked->isVisible(), i >= 6) << i;
        EXPECT_EQ(gm()->IsSelected(i), bool(r.foodChosen[i])) << i;
    }
    EXPECT_EQ(gm()->GetSelectionPrice(), 1500);
    EXPECT_EQ(gm()->GetPriceNumber()->GetNumber(), 1500);
    EXPECT_EQ(gm()->GetBanner(0)->getPositionX(), -320.0f) << "the title banner slid in";

    // A locked ingredient cannot be tapped: its place on page 2 selects nothing.
    tapNode(gm()->GetArrow(1));
    frames(60);
    // Item 7 itself is hidden, so the tap goes to the centre of its placeholder.
    tapAt(centreOf(gm()->GetSiireItem(7)->getParent()->getChildByTag(0)));
    EXPECT_FALSE(gm()->IsSelected(7));
    EXPECT_EQ(timesPlayed("SE_Tap_Fix.ogg"), 0);

    // An abandoned selection is dropped on Back.
    tapNode(gm()->GetArrow(0));
    frames(60);
    toggle(3);
    EXPECT_FALSE(gm()->IsSelected(3));
    // Ingredient 3 costs 500: 1500 - 500 = 1000.
    EXPECT_EQ(gm()->GetSelectionPrice(), 1000);
    tapNode(gm()->GetBackButton());
    EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_EQ(ads().shows, 1);
    frames(40);
    gm()->SetMenu(GameMan::MENU_SIIRE);
    EXPECT_TRUE(gm()->IsSelected(3));
    EXPECT_EQ(gm()->GetSelectionPrice(), 1500);
}

TEST_F(SiireMenuTest, Purchases) {
    struct Case {
        const char* what;
        int money;
        std::vector<int> toggles; // items tapped before buying
        bool bought;
        int priceCharged;
    };
    // The first six cost 1500 together. Dropping 3 and 4 leaves 500, so 600 is enough, while 1499
    // is one short of the full set. The empty selection also costs 0, so its refusal cannot come
    // from lack of money: ingredient 0 alone costs 0 too and is sold.
    const Case cases[] = {
        {"the remembered six", 2000, {}, true, 1500},
        {"exactly enough money", 1500, {}, true, 1500},
        {"not enough money", 1499, {}, false, 0},
        {"a cheaper selection", 600, {3, 4}, true, 500},
        {"nothing selected costs nothing and fails", 0, {0, 1, 2, 3, 4, 5}, false, 0},
        {"a single free ingredient", 0, {1, 2, 3, 4, 5}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openStall(c.money);
        // An old pot with time left is replaced whatever it held.
        PlayerRecordData& r = record();
        // The record carries over from the case before: start from the first six.
        for (int i = 0; i < 18; ++i) {
            // Ingredient 5 alone marks the old pot, so a refused purchase can be told from one
            // that changed the contents.
            r.foodInPot[i] = i == 5;
            r.foodChosen[i] = i < 6;
        }
        r.potTime = 3000;
        gm()->UpdatePotSprite();
        gm()->SetMenu(GameMan::MENU_SIIRE);
        settle();
        for (int i : c.toggles)
            toggle(i);
        forgetSounds();
        // The count of shown ads runs on from case to case, so each case compares with its own
        // start.
        int shows = ads().shows;
        buy();
        EXPECT_EQ(timesPlayed(c.bought ? "SE_Tap_Fix.ogg" : "SE_Tap_Error.ogg"), 1);
        EXPECT_EQ(r.money, c.money - c.priceCharged);
        if (c.bought) {
            EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
            EXPECT_EQ(gm()->GetUIState(), GameMan::UI_FREE);
            EXPECT_EQ(ads().shows, shows + 1);
            // The time is set to a full pot, not added to the 3000 left.
            EXPECT_EQ(r.potTime, 10800.0f);
            EXPECT_EQ(gm()->GetMoneyNumber()->GetNumber(), r.money) << "the counter changes at once";
            for (int i = 0; i < 18; ++i) {
                // Replays the taps on the first six: {3, 4} leaves 0, 1, 2 and 5.
                bool chosen = i < 6;
                for (int t : c.toggles)
                    chosen = t == i ? !chosen : chosen;
                EXPECT_EQ(bool(r.foodInPot[i]), chosen) << i;
                EXPECT_EQ(r.foodChosen[i], r.foodInPot[i]) << i;
            }
            EXPECT_EQ(potShown(), 8);
        } else {
            EXPECT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_SIIRE);
            // The pot keeps losing time while the frames run, hence the margin.
            EXPECT_NEAR(r.potTime, 3000.0f, 2.0f);
            for (int i = 0; i < 18; ++i)
                EXPECT_EQ(bool(r.foodInPot[i]), i == 5) << i;
            EXPECT_EQ(ads().shows, shows);
        }
        stopGame();
    }
}

TEST_F(SiireMenuTest, ASingleIngredientFillsAllEightPieces) {
    // No money is needed, as the one ingredient left selected, 0, is free.
    openMenu(0);
    for (int i : {1, 2, 3, 4, 5})
        toggle(i);
    buy();
    int food = 0;
    EXPECT_EQ(potShown(&food), 8);
}

TEST_F(SiireMenuTest, ACoinInFlightLandsWithTheMoneyLeftAfterAPurchase) {
    openStall(5000);
    // A checkout pays and sends its coin; the purchase happens while it flies.
    gm()->StartGuestExit(0, 0);
    tapAt(Vec2(0, 0));
    ASSERT_EQ(gm()->GetCoins().size(), 1u);
    gm()->SetMenu(GameMan::MENU_SIIRE);
    // Two frames are few enough for the coin to be still in the air when the purchase is made.
    frames(2);
    buy();
    EXPECT_EQ(record().money, 3500);
    frames(60);
    EXPECT_TRUE(gm()->GetCoins().empty());
    // The landing must show the record's money at that moment, 5000 - 1500, and not a sum fixed
    // when the coin set off.
    EXPECT_EQ(gm()->GetMoneyNumber()->GetNumber(), 3500);
}

} // namespace
