#ifndef FOOD_H
#define FOOD_H

// The catalogue of the 18 ingredients (index 0..17): names, stocking prices,
// the charge each adds to a balloon, the money at which each unlocks, and the
// sprites that show an ingredient on the stocking cards, in the detail
// window, as a favourite and in the pot. Static only; callers pass valid
// indexes (0..17, variant 0 or 1).
//
//   Food::Init();                                   // once, before any sprite
//   auto* card = Food::CreateSiireSprite(3, true);
//   Food::SetSpriteTexture(potPiece, 3, 1);

#include "engine/Types.h"

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine

class Food {
public:
    static const int FOOD_NUM = 18;

    static const char* const FOOD_NAMES[FOOD_NUM];
    static const int FOOD_PRICE[FOOD_NUM];
    static const int FOOD_CHARGE[FOOD_NUM];
    static const int FOOD_LEVEL_UP[FOOD_NUM];
    // index * 2 + variant
    static const char* const FOOD_POT_IMAGES[FOOD_NUM * 2];

    // Sheets: 0 stocking card selected, 1 unselected, 2 detail pictures, 3 favourite icons.
    static engine::Texture2D* _odenTexture[4];

    // Holds the sheets until Term; only menus show them, so each is decoded
    // when first drawn.
    static void Init();
    static void Term();

    // Sub-rectangles of the sheets, origin top-left, pixels.
    static engine::Rect GetSiireRect(int index);
    static engine::Rect GetPropertyRect(int index);
    static engine::Rect GetFavoriteRect(int index);

    static engine::Sprite* CreateSiireSprite(int index, bool selected);
    static void SetSiireSprite(engine::Sprite* sprite, bool selected);
    static engine::Sprite* CreatePropertySprite(int index);
    static engine::Sprite* CreateFavoriteSprite(int index);
    static void SetSpriteTexture(engine::Sprite* sprite, int index, int variant);

    static int GetCharge(int index) { return FOOD_CHARGE[index]; }
    static int GetPrice(int index) { return FOOD_PRICE[index]; }
    static int GetLevelUp(int index) { return FOOD_LEVEL_UP[index]; }

    Food() = delete;
};

#endif
