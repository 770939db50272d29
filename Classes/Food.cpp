/*
 * Holds the ingredient tables and cuts ingredient sprites out of four shared sheets. Init loads
 * and retains the sheets, the Create methods pair a sheet with a rectangle computed from the
 * index, and Term lets the sheets go. The tables run in parallel, so one index must mean the same
 * ingredient in each of them. Pot pictures are separate files and do not depend on Init.
 */
#include "Food.h"

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

const char* const Food::FOOD_NAMES[FOOD_NUM] = {
    "白玉萝卜", "水煮蛋",     "竹轮",   "鱼肉山芋饼", "蒟蒻",     "山芋油豆腐", "油豆腐包", "蒟蒻丝", "牛筋",
    "油豆腐",   "德式香肠卷", "甜不辣", "海带卷",     "松阪牛肉", "章鱼脚",     "鸡肉丸",   "松茸",   "龙虾",
};

const int Food::FOOD_PRICE[FOOD_NUM] = {
    0, 0, 0, 500, 500, 500, 1000, 1000, 1000, 1000, 1000, 1000, 2000, 3000, 5000, 10000, 20000, 50000,
};

// From index 3 on, the charge is the price divided by 50, for example 2000 gives 40. The first
// three cost nothing and still add 10.
const int Food::FOOD_CHARGE[FOOD_NUM] = {
    10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 40, 60, 100, 200, 400, 1000,
};

// The first six have threshold 0; the rest rise with the index.
const int Food::FOOD_LEVEL_UP[FOOD_NUM] = {
    0,     0,     0,     0,      0,      0,      10000,  20000,  30000,
    40000, 50000, 60000, 100000, 150000, 200000, 300000, 400000, 500000,
};

// Adjacent literals join into two file names, so each use fills two entries. Index 3 with variant
// 1 is entry 7, "oden/od1_04_02.png".
#define FOOD_POT_PAIR(nn) "oden/od1_" nn "_01.png", "oden/od1_" nn "_02.png"
const char* const Food::FOOD_POT_IMAGES[FOOD_NUM * 2] = {
    FOOD_POT_PAIR("01"), FOOD_POT_PAIR("02"), FOOD_POT_PAIR("03"), FOOD_POT_PAIR("04"), FOOD_POT_PAIR("05"),
    FOOD_POT_PAIR("06"), FOOD_POT_PAIR("07"), FOOD_POT_PAIR("08"), FOOD_POT_PAIR("09"), FOOD_POT_PAIR("10"),
    FOOD_POT_PAIR("11"), FOOD_POT_PAIR("12"), FOOD_POT_PAIR("13"), FOOD_POT_PAIR("14"), FOOD_POT_PAIR("15"),
    FOOD_POT_PAIR("16"), FOOD_POT_PAIR("17"), FOOD_POT_PAIR("18"),
};
#undef FOOD_POT_PAIR

engine::Texture2D* Food::_odenTexture[4] = {nullptr, nullptr, nullptr, nullptr};

namespace {

// The order is fixed by the sheet numbers the sprite methods pass: 0 to 3.
const char* const SHEET_FILES[4] = {"oden/od0_01.png", "oden/od0_02.png", "oden/od2_01.png", "oden/od3.png"};

struct RectTables {
    engine::Rect siire[Food::FOOD_NUM];
    engine::Rect property[Food::FOOD_NUM];
    engine::Rect favorite[Food::FOOD_NUM];

    RectTables() {
        for (int i = 0; i < Food::FOOD_NUM; ++i) {
            // Cards lie in blocks of six, three across and two down, with the blocks side by side.
            // Index 10 is in block 1, column 1, row 1: x = 13 + 544 + 176 = 733, y = 13 + 232 =
            // 245.
            siire[i] = engine::Rect(float(13 + 544 * (i / 6) + 176 * (i % 3)),
                                    float(13 + 232 * ((i % 6) / 3)), 166, 214);
            // One grid of three columns and six rows: index 10 gives x = 208 and y = 608.
            property[i] = engine::Rect(float(8 + 200 * (i % 3)), float(8 + 200 * (i / 3)), 200, 200);
            // Blocks of six again, with smaller steps: index 10 gives x = 576 and y = 168.
            favorite[i] = engine::Rect(float(16 + 424 * (i / 6) + 136 * (i % 3)),
                                       float(16 + 152 * ((i % 6) / 3)), 120, 120);
        }
    }
};

// Built once at program start.
const RectTables RECTS;

engine::Sprite* spriteOnSheet(int sheet, const engine::Rect& rect) {
    engine::Texture2D* texture = Food::_odenTexture[sheet];
    // Before Init, after Term or when loading failed there is no sheet, and the caller gets null.
    if (!texture) {
        engine::log("Food: sheet %s not loaded", SHEET_FILES[sheet]);
        return nullptr;
    }
    return engine::Sprite::createWithTexture(texture, rect);
}

} // namespace

void Food::Init() {
    auto* cache = engine::TextureCache::getInstance();
    for (int i = 0; i < 4; ++i) {
        engine::Texture2D* t = cache->addImageUndecoded(SHEET_FILES[i]);
        // The new texture is retained before the old one is released, so a repeated Init that gets
        // the same texture back does not drop its last reference.
        if (t) t->retain();
        if (_odenTexture[i]) _odenTexture[i]->release();
        _odenTexture[i] = t;
    }
}

void Food::Term() {
    for (auto*& texture : _odenTexture) {
        if (texture) texture->release();
        // Cleared so later sprite requests see a missing sheet, and a second Term releases nothing
        // twice.
        texture = nullptr;
    }
}

engine::Rect Food::GetSiireRect(int index) {
    return RECTS.siire[index];
}

engine::Rect Food::GetPropertyRect(int index) {
    return RECTS.property[index];
}

engine::Rect Food::GetFavoriteRect(int index) {
    return RECTS.favorite[index];
}

engine::Sprite* Food::CreateSiireSprite(int index, bool selected) {
    return spriteOnSheet(selected ? 0 : 1, GetSiireRect(index));
}

void Food::SetSiireSprite(engine::Sprite* sprite, bool selected) {
    // Both card sheets are cut with the same rectangles, so swapping the texture alone changes the
    // look.
    engine::Texture2D* texture = _odenTexture[selected ? 0 : 1];
    // The sprite keeps its rectangle.
    if (sprite && texture) sprite->setTexture(texture);
}

engine::Sprite* Food::CreatePropertySprite(int index) {
    return spriteOnSheet(2, GetPropertyRect(index));
}

engine::Sprite* Food::CreateFavoriteSprite(int index) {
    return spriteOnSheet(3, GetFavoriteRect(index));
}

void Food::SetSpriteTexture(engine::Sprite* sprite, int index, int variant) {
    if (sprite) sprite->setTexture(FOOD_POT_IMAGES[index * 2 + variant]);
}
