/*
 * Checks the food catalogue and the pictures cut from its sheets. The catalogue, file name and
 * rectangle tests read static tables and functions without loading a texture, while the overlap
 * and sprite tests call Food::Init first because they need the sheets in Food::_odenTexture. That
 * array is static and so shared between tests, which is why the fixture empties it through
 * Food::Term after each one.
 */
#include "GameFixture.h"

#include "Food.h"
#include "GameTexts.h"

#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cstdio>
#include <string>

using namespace engine;

class FoodTest : public GameFixture {
protected:
    // Term also runs after tests that never called Init, and a second time after
    // TermForgetsTheSheets, so it has to cope with sheets that are already gone.
    void TearDown() override {
        Food::Term();
        GameFixture::TearDown();
    }
};

// The whole catalogue, as the game sells it.
TEST_F(FoodTest, CatalogueOfEighteenIngredients) {
    // The array is sized by FOOD_NUM, so a surplus row does not compile, and a missing one is
    // filled with a null name that fails the string comparison. A levelUp of 0 marks the first
    // six, which need no money to unlock.
    struct Row {
        const char* name;
        int price, charge, levelUp;
    } const catalogue[Food::FOOD_NUM] = {
        {"白玉萝卜", 0, 10, 0},
        {"水煮蛋", 0, 10, 0},
        {"竹轮", 0, 10, 0},
        {"鱼肉山芋饼", 500, 10, 0},
        {"蒟蒻", 500, 10, 0},
        {"山芋油豆腐", 500, 10, 0},
        {"油豆腐包", 1000, 20, 10000},
        {"蒟蒻丝", 1000, 20, 20000},
        {"牛筋", 1000, 20, 30000},
        {"油豆腐", 1000, 20, 40000},
        {"德式香肠卷", 1000, 20, 50000},
        {"甜不辣", 1000, 20, 60000},
        {"海带卷", 2000, 40, 100000},
        {"松阪牛肉", 3000, 60, 150000},
        {"章鱼脚", 5000, 100, 200000},
        {"鸡肉丸", 10000, 200, 300000},
        {"松茸", 20000, 400, 400000},
        {"龙虾", 50000, 1000, 500000},
    };
    for (int i = 0; i < Food::FOOD_NUM; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(Food::FOOD_NAMES[i], catalogue[i].name);
        EXPECT_EQ(Food::GetPrice(i), catalogue[i].price);
        EXPECT_EQ(Food::GetCharge(i), catalogue[i].charge);
        EXPECT_EQ(Food::GetLevelUp(i), catalogue[i].levelUp);
        EXPECT_NE(std::string(FOOD_DESCRIPTIONS[i]), "");
    }
}

TEST_F(FoodTest, PotPicturesFollowTheNamingRule) {
    for (int i = 0; i < Food::FOOD_NUM; ++i)
        for (int v = 0; v < 2; ++v) {
            char want[32];
            // Both numbers in the file name count from 1 while the table counts from 0: ingredient
            // 4, variant 0 sits at index 8 and must read oden/od1_05_01.png.
            std::snprintf(want, sizeof want, "oden/od1_%02d_%02d.png", i + 1, v + 1);
            EXPECT_STREQ(Food::FOOD_POT_IMAGES[i * 2 + v], want);
        }
    // Index 35 is 17 * 2 + 1, the last entry, spelled out here so that the rule is not tested only
    // against its own formula.
    EXPECT_STREQ(Food::FOOD_POT_IMAGES[35], "oden/od1_18_02.png");
}

TEST_F(FoodTest, SheetRectangles) {
    EXPECT_EQ(Food::GetSiireRect(0), Rect(13, 13, 166, 214));
    EXPECT_EQ(Food::GetSiireRect(4), Rect(189, 245, 166, 214));
    EXPECT_EQ(Food::GetSiireRect(17), Rect(1453, 245, 166, 214));
    EXPECT_EQ(Food::GetPropertyRect(0), Rect(8, 8, 200, 200));
    // Fits three columns at a pitch of 200: 17 is row 5, column 2, so x = 8 + 2 * 200 = 408 and y
    // = 8 + 5 * 200 = 1008.
    EXPECT_EQ(Food::GetPropertyRect(17), Rect(408, 1008, 200, 200));
    EXPECT_EQ(Food::GetFavoriteRect(0), Rect(16, 16, 120, 120));
    EXPECT_EQ(Food::GetFavoriteRect(17), Rect(1136, 168, 120, 120));
}

TEST_F(FoodTest, EveryCellLiesOnItsSheetAndNoneOverlap) {
    Food::Init();
    struct Sheet {
        int slot;
        Rect (*rect)(int);
    };
    // Slots 0 and 1 share one layout, so SetSiireSprite can swap the sheet under a sprite and keep
    // its rectangle.
    const Sheet sheets[] = {{0, Food::GetSiireRect},
                            {1, Food::GetSiireRect},
                            {2, Food::GetPropertyRect},
                            {3, Food::GetFavoriteRect}};
    for (const Sheet& s : sheets) {
        Texture2D* t = Food::_odenTexture[s.slot];
        ASSERT_NE(t, nullptr) << s.slot;
        for (int i = 0; i < Food::FOOD_NUM; ++i) {
            Rect r = s.rect(i);
            EXPECT_GE(r.getMinX(), 0);
            EXPECT_GE(r.getMinY(), 0);
            EXPECT_LE(r.getMaxX(), t->getPixelsWide()) << "sheet " << s.slot << " cell " << i;
            EXPECT_LE(r.getMaxY(), t->getPixelsHigh()) << "sheet " << s.slot << " cell " << i;
            for (int j = 0; j < i; ++j) {
                Rect o = s.rect(j);
                // Edges may touch, hence <= and not <: detail cells 200 wide at a pitch of 200
                // have no gap between them. With j < i each pair is compared once.
                bool apart = r.getMaxX() <= o.getMinX() || o.getMaxX() <= r.getMinX() ||
                             r.getMaxY() <= o.getMinY() || o.getMaxY() <= r.getMinY();
                EXPECT_TRUE(apart) << "cells " << i << " and " << j;
            }
        }
    }
}

TEST_F(FoodTest, SpritesShowTheirCellOnTheRightSheet) {
    Food::Init();
    Sprite* card = Food::CreateSiireSprite(7, true);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getTexture(), Food::_odenTexture[0]);
    EXPECT_EQ(card->getTextureRect(), Food::GetSiireRect(7));
    EXPECT_EQ(card->getContentSize(), Size(166, 214));

    // The call gets no ingredient index, so the sprite has to keep the cell it already shows.
    Food::SetSiireSprite(card, false);
    EXPECT_EQ(card->getTexture(), Food::_odenTexture[1]);
    EXPECT_EQ(card->getTextureRect(), Food::GetSiireRect(7));
    EXPECT_EQ(Food::CreateSiireSprite(7, false)->getTexture(), Food::_odenTexture[1]);

    Sprite* detail = Food::CreatePropertySprite(12);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getTexture(), Food::_odenTexture[2]);
    EXPECT_EQ(detail->getTextureRect(), Food::GetPropertyRect(12));

    Sprite* icon = Food::CreateFavoriteSprite(17);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTexture(), Food::_odenTexture[3]);
    EXPECT_EQ(icon->getTextureRect(), Rect(1136, 168, 120, 120));

    Sprite* piece = Sprite::create(Food::FOOD_POT_IMAGES[0]);
    ASSERT_NE(piece, nullptr);
    // Ingredient 17, variant 1 is table entry 35. The sprite was made from another picture, so its
    // rectangle must be reset to the full size of the new one as well.
    Food::SetSpriteTexture(piece, 17, 1);
    Texture2D* pot = TextureCache::getInstance()->addImage("oden/od1_18_02.png");
    ASSERT_NE(pot, nullptr);
    EXPECT_EQ(piece->getTexture(), pot);
    EXPECT_EQ(piece->getTextureRect(), Rect(0, 0, float(pot->getPixelsWide()), float(pot->getPixelsHigh())));
}

TEST_F(FoodTest, TermForgetsTheSheets) {
    Food::Init();
    Food::Term();
    for (auto* t : Food::_odenTexture)
        EXPECT_EQ(t, nullptr);
    EXPECT_EQ(Food::CreateFavoriteSprite(0), nullptr);
    EXPECT_TRUE(logged("Food: sheet oden/od3.png not loaded"));
}
