#ifndef CONTENT_GAME_TEXTS_H
#define CONTENT_GAME_TEXTS_H

// Every text the player reads, as constant UTF-8 tables (Simplified
// Chinese, "\n" breaks a line). Nothing here is written at run time.
//
// Guests are 0..11. A guest's writing (profile and story) lives in
// content/GuestNN.cpp, one file per guest; the owner's replies in
// OwnerLines.cpp, the stall texts in StallTexts.cpp and the ingredient
// descriptions in FoodDescriptions.cpp.
//
// Story tables: STORY_TEASERS[g][i], STORY_TITLES[g][i] and STORY_TEXTS[g][i]
// belong to snippet id (g + 1) * 1000 + i. Entry 0 of every list is "" and
// STORY_LIST_LENGTHS[g] counts the entries including entry 0. The teaser is
// what the floating balloon shows, the title the keyword a collected
// snippet is listed under, the text what its window shows.

// GUEST_PROFILES[g][k]: a pointer table, indexed like a [12][4] array, with
// k one of the PROFILE_* columns below.
enum {
    PROFILE_NAME = 0,
    // age, work and situation, several lines
    PROFILE_INTRO = 1,
    // said when the guest sits down
    PROFILE_APPEAR = 2,
    // said at the checkout
    PROFILE_CHECK = 3,
    PROFILE_COLUMNS = 4
};

constexpr int GUEST_COUNT = 12;

extern const char* const* const GUEST_PROFILES[GUEST_COUNT];

extern const int STORY_LIST_LENGTHS[GUEST_COUNT];
extern const char* const* const STORY_TEASERS[GUEST_COUNT];
extern const char* const* const STORY_TITLES[GUEST_COUNT];
extern const char* const* const STORY_TEXTS[GUEST_COUNT];

// Entry 0 is ""; entry n is the reply carried by the snippet whose
// ownerLine is n.
constexpr int OWNER_LINE_COUNT = 33;
extern const char* const OWNER_LINES[OWNER_LINE_COUNT];

extern const char* const TEXT_WELCOME;
// The bill reads TEXT_BILL_HEAD, the amount in decimal, TEXT_BILL_UNIT.
extern const char* const TEXT_BILL_HEAD;
extern const char* const TEXT_BILL_UNIT;
extern const char* const TEXT_STAY_LONGER;

// Indexed like the ingredient catalogue, 0..17.
constexpr int FOOD_DESCRIPTION_COUNT = 18;
extern const char* const FOOD_DESCRIPTIONS[FOOD_DESCRIPTION_COUNT];

#endif
