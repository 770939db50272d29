#ifndef GAME_MAN_H
#define GAME_MAN_H

// The game manager: one layer over the stall that owns the save record, the
// guest and balloon managers, the random source, the money, the pot timer,
// the notice queue, the flying coins and the text windows, and advances all
// of them once a frame by the real time that has passed. Since that time is
// measured with the wall clock against the record, the first frame after a
// return applies the whole absence at once.
//
//   GameMan* gm = GameMan::GetInstance();   // autoreleased until Setup adds it
//   gm->Setup(layer, delegate);             // loads the record, builds the stall
//   gm->Update(dt);                         // every frame, from the game scene
//
// The interface half (menus, touch routing, scrolling, windows) is declared in
// the sections marked below and lives in the same source.

#include "engine/Label.h"
#include "engine/Scene.h"

#include <cstdint>
#include <functional>
#include <list>
#include <random>
#include <vector>

namespace engine {
class ControlButton;
enum class ControlEvent : unsigned;
class Event;
class Sprite;
class Texture2D;
class Touch;
} // namespace engine

class BalloonMan;
class FontWindow;
class GameShowAdDelegate;
class GuestMan;
class Number;
class PlayerRecord;
struct BalloonData;

class GameMan : public engine::Layer {
public:
    // ---- [SECTION] Shared types
    enum { UI_FREE = 0, UI_MENU = 1, UI_WINDOW = 2 };

    enum {
        WINDOW_NEW_GUEST = 0,
        WINDOW_REGULAR_UP = 1,
        WINDOW_NEW_TEXT = 2,
        WINDOW_NEW_FOOD = 3,
        WINDOW_GUEST_TEXT = 4,
        WINDOW_OYAJI_TEXT = 5,
        WINDOW_ENDING = 6,
    };

    struct WindowRequest {
        int type;
        int param;
        WindowRequest(int type_, int param_) : type(type_), param(param_) {}
    };

    struct FloatingCoin {
        engine::Sprite* node = nullptr;
        int value = 0;
    };

    static constexpr int MONEY_MAX = 999999999;
    static constexpr float POT_FULL_TIME = 10800.0f;
    static constexpr int POT_LEVELS = 16;
    // Store key of the reward's bonus passes still owed, written by Save().
    static const char* const BONUS_OWED_KEY;

    // ---- [SECTION] Lifecycle
    // Inline: asked several times on every step of an absence.
    static GameMan* GetInstance() { return mySingleton ? mySingleton : CreateInstance(); }
    static bool IsAlive();
    void Destroy();
    void Setup(engine::Layer* layer, GameShowAdDelegate* delegate);
    void Update(float dt);
    void Save();

    // ---- [SECTION] Services
    void PlaySE(const char* file);
    void PlayBGM(const char* file);
    // a..b-1; a >= b gives a.
    int Range(int a, int b);
    // [a, b)
    float Range(float a, float b);

    // ---- [SECTION] Money and ingredients
    void SetMoney(int money);
    void AddMoney(int n);
    void SubMoney(int n);
    static int GetOdenLevel(int money);
    int GetChargeUnit() const;
    // ceil(16 * potTime / 10800), 0 for an empty pot.
    static int GetPotLevel(float potTime);

    // ---- [SECTION] Notice queue
    void NewGuestArrival(int guest);
    void GuestRegularUp(int guest);
    void NewTextArrival(int textId);
    void NewFoodArrival(int food);
    void RequestEnding(int guest);
    const std::list<WindowRequest*>& GetWindowRequests() const { return windowRequests; }

    // ---- [SECTION] Guest events
    bool CanExit() const;
    bool OnBackKey();
    void StartGuestAppear(int guest, int seat);
    void StartGuestExit(int guest, int seat);

    // ---- [SECTION] Accessors
    PlayerRecord* GetPlayerRecord() const { return record; }
    GuestMan* GetGuestMan() const { return guestMan; }
    BalloonMan* GetBalloonMan() const { return balloonMan; }
    engine::Layer* GetGameLayer() const { return gameLayer; }
    const engine::TTFConfig& GetCommonFontAtlas() const { return commonFont; }
    int GetUIState() const { return uiState; }
    int GetFrameCount() const { return frameCount; }

    // ---- [SECTION] Stall (MENU_NONE)
    void UpdatePotSprite();
    // The layer's touch callbacks: on the idle stall a touch or a drag collects
    // balloons (the touch is not claimed); during a checkout a touch takes the bill;
    // in a menu or an ending the touch is claimed and scrolls or selects.
    bool OnTouchBegan(engine::Touch* touch, engine::Event* event);
    void OnTouchMoved(engine::Touch* touch, engine::Event* event);
    void OnTouchEnded(engine::Touch* touch, engine::Event* event);
    const std::list<FloatingCoin*>& GetCoins() const { return coins; }
    Number* GetMoneyNumber() const { return moneyNumber; }
    engine::Sprite* GetPotSprite(int i) const { return potSprites[i]; }
    engine::Sprite* GetPotGauge() const { return potGauge; }
    FontWindow* GetCheckoutWindow() const { return checkoutWindow; }
    FontWindow* GetBillWindow() const { return billWindow; }
    const std::list<FontWindow*>& GetWindows() const { return windows; }

    // ---- [SECTION] Menu stack, back path and windows
    enum MENU {
        MENU_NONE = 0,
        MENU_SIIRE = 1,
        MENU_ODEN = 2,
        MENU_GUEST = 3,
        MENU_GUEST_PERSONAL = 4,
        MENU_GUEST_TEXT = 5,
        MENU_OYAJI = 6,
        MENU_OYAJI_TEXT = 7,
        MENU_SETTING = 8,
        MENU_HELP = 9,
        MENU_CREDIT = 10,
        MENU_COUNT = 11,
    };
    void PushMenu(MENU m);
    void PopMenu();
    // From the stall's five menu buttons; ignored while anything is open.
    void SetMenu(MENU m);
    // The one back path: back button, window close buttons, the ending's button, the Back key.
    void ButtonBackHandler(engine::Ref* sender, engine::ControlEvent event);
    FontWindow* CreateWindow(WindowRequest* request);
    MENU GetCurrentMenu() const { return currentMenu; }
    // Menus below the current one.
    int GetMenuDepth() const { return int(menuStack.size()); }
    FontWindow* GetPropertyWindow() const { return propertyWindow; }
    int GetBannerIndex() const { return bannerIndex; }
    engine::Sprite* GetBanner(int i) const { return banners[i]; }
    engine::ControlButton* GetBackButton() const { return backButton; }

    // ---- [SECTION] Touch, scrolling and paging
    void TouchScrollLayer(engine::Touch* touch, engine::Node* content, bool horizontal);
    void AutoScrollLayer(engine::Node* content, bool horizontal);
    void AutoScrollLeft();
    void AutoScrollRight();
    void ButtonLeftHandler(engine::Ref* sender, engine::ControlEvent event);
    void ButtonRightHandler(engine::Ref* sender, engine::ControlEvent event);
    void ButtonUpHandler(engine::Ref* sender, engine::ControlEvent event);
    void ButtonDownHandler(engine::Ref* sender, engine::ControlEvent event);
    bool TouchPager(engine::Touch* touch);
    void UpdatePager(int page);
    engine::ControlButton* GetArrow(int i) const; // 0 left, 1 right, 2 up, 3 down
    // The strip or list the open menu scrolls; null when it has none.
    engine::Node* GetMenuContent() const { return menuContent; }
    engine::Node* GetMenuLayer() const { return menuLayer; }
    int GetCurrentPage() const { return currentPage; }
    int GetPageCount() const { return pageCount; }
    int GetScrollLimit() const { return scrollLimit; }
    bool IsDragging() const { return dragging; }
    bool IsPaging() const { return paging; }
    bool IsTouching() const { return touching; }
    const std::vector<engine::Sprite*>& GetPageDots() const { return pageDots; }

    // ---- [SECTION] MENU_SIIRE: stocking
    void SiireMenuInit();
    void SiireMenuTerm();
    void UpdateSiireFood();
    void ButtonSiireHandler(engine::Ref* sender, engine::ControlEvent event);
    engine::Sprite* GetSiireItem(int i) const { return siireItems[i]; }
    int GetSelectionPrice() const { return selectionPrice; }
    bool IsSelected(int i) const { return selection[i] != 0; }
    engine::ControlButton* GetBuyButton() const { return buyButton; }
    Number* GetPriceNumber() const { return priceNumber; }

    // ---- [SECTION] MENU_ODEN: ingredient catalogue
    void OdenMenuInit();
    void OdenMenuTerm();
    FontWindow* CreateOdenPropertyWindow(int food);

    // ---- [SECTION] MENU_GUEST: guest list
    void GuestMenuInit();
    void GuestMenuTerm();
    // The fixed order the twelve guests are listed in.
    static constexpr int guestOrder[12] = {2, 3, 4, 0, 1, 6, 7, 10, 11, 5, 8, 9};

    // ---- [SECTION] MENU_GUEST_PERSONAL: one guest's profile
    void GuestPersonalMenuInit(int guest);
    void GuestPersonalMenuTerm();
    void GuestPersonalSetTab(int tab);
    void TabHandler(engine::Ref* sender, engine::ControlEvent event);
    float UpdateTabDisp(engine::Node* layer, const engine::Rect& view);
    FontWindow* CreateGuestPropertyBaseWindow(int guest, int level, const char* title);
    FontWindow* CreateGuestPropertyWindow(int guest, int level);

    // ---- [SECTION] MENU_GUEST_TEXT: one story text
    void GuestTextInit(int textId);
    void GuestTextTerm();
    FontWindow* CreateTextPropertyWindow(int textId);

    // ---- [SECTION] MENU_OYAJI: owner menu
    void OyajiMenuInit();
    void OyajiMenuTerm();
    bool IsOyajiNew() const { return ownerNew; }
    void UpdateNewOyaji();

    // ---- [SECTION] MENU_OYAJI_TEXT: one owner line
    void OyajiTextInit(int textId);
    void OyajiTextTerm();

    // ---- [SECTION] MENU_SETTING: settings
    void SettingMenuInit();
    void SettingMenuTerm();
    void SettingHandler(engine::Ref* sender, engine::ControlEvent event);

    // ---- [SECTION] MENU_HELP: help pages
    void HelpInit();
    void HelpTerm();

    // ---- [SECTION] MENU_CREDIT: credits
    void CreditInit();
    void CreditTerm();

    // ---- [SECTION] Endings
    void EndingInit(int guest);
    void EndingTerm();
    void ButtonEndingHandler(engine::Ref* sender, engine::ControlEvent event);
    bool IsEndingShown() const { return endingLayer != nullptr; }
    void ExecEnding(int guest);

    // ---- [SECTION] Test seams
    // Reseeds the random engine (tests, tools).
    void SeedRandom(uint32_t seed);
    // Instances made from now on start from this seed instead of the random device.
    static void SetFixedSeed(uint32_t seed);
    static void ClearFixedSeed();
    // The time the last frame step applied, after the wall-clock measurement.
    float GetLastFrameTime() const { return lastFrameTime; }
    // Times the frame step asked for the pot picture to be redrawn.
    int GetPotRedrawCount() const { return potRedrawCount; }
    // Called before each numbered step of Update (1..10); tests use it to
    // look inside a frame or to throw from within it.
    void SetStepObserver(std::function<void(int step)> observer) { stepObserver = std::move(observer); }

protected:
    GameMan();
    ~GameMan() override;

private:
    // ---- [SECTION] Frame step (private)
    void RunFrameSteps(float dt);
    void Step(int n);
    void SetMoneyClamped(long long money);
    void AnimateBanners();
    void PuffSteam();
    void ShowNextNotice();
    void LandCoins();
    void UpdateWindows(float dt);
    void TakeCheckout();
    static void InitMoneyDigits(Number* number, engine::Texture2D* strip);

    static GameMan* CreateInstance();
    static GameMan* mySingleton;
    static bool hasFixedSeed;
    static uint32_t fixedSeed;

    // ---- [SECTION] Members (core)
    PlayerRecord* record = nullptr;
    GuestMan* guestMan = nullptr;
    BalloonMan* balloonMan = nullptr;
    engine::TTFConfig commonFont;
    GameShowAdDelegate* adDelegate = nullptr;
    engine::Layer* gameLayer = nullptr;
    std::mt19937 randomEngine;
    int frameCount = 0;
    std::list<WindowRequest*> windowRequests;
    std::list<FloatingCoin*> coins;
    std::list<FontWindow*> windows;

    // ---- [SECTION] Members (stall)
    engine::Sprite* potGauge = nullptr;
    engine::Node* moneyNode = nullptr;
    Number* moneyNumber = nullptr;
    Number* bannerMoneyNumber = nullptr;
    engine::Sprite* potSprites[8] = {};
    FontWindow* checkoutWindow = nullptr;
    FontWindow* billWindow = nullptr;
    int checkoutSeat = 0;

    // ---- [SECTION] Members (menu stack, back path and windows)
    typedef void (GameMan::*MenuOp)();
    static const MenuOp MENU_OPEN[MENU_COUNT];
    static const MenuOp MENU_CLOSE[MENU_COUNT];
    MENU currentMenu = MENU_NONE;
    std::vector<MENU> menuStack;
    int uiState = UI_FREE;
    int noticeShown = 0;
    FontWindow* propertyWindow = nullptr;
    int bannerIndex = -1;
    engine::Sprite* banners[5] = {};
    engine::ControlButton* backButton = nullptr;

    // ---- [SECTION] Members (touch, scrolling and paging)
    engine::ControlButton* arrowLeft = nullptr;
    engine::ControlButton* arrowRight = nullptr;
    engine::ControlButton* arrowUp = nullptr;
    engine::ControlButton* arrowDown = nullptr;
    bool touching = false;
    bool dragging = false;
    bool paging = false;
    bool pageFlipped = false;
    engine::Vec2 lastTouch;
    engine::Vec2 scrollVelocity;
    int pageCount = 0;
    int scrollLimit = 0;
    int currentPage = -1;
    int targetPage = 0;
    int touchedIndex = -1;
    std::vector<engine::Sprite*> pageDots;
    // The open menu's layer and the strip or list in it that scrolls.
    engine::Layer* menuLayer = nullptr;
    engine::Layer* menuContent = nullptr;

    // ---- [SECTION] Members (MENU_SIIRE)
    unsigned char selection[18] = {};
    int selectionPrice = 0;
    engine::Sprite* siireItems[18] = {};
    Number* priceNumber = nullptr;
    engine::ControlButton* buyButton = nullptr;

    // ---- [SECTION] Members (MENU_ODEN)
    std::vector<FontWindow*> odenWindows;

    // ---- [SECTION] Members (MENU_GUEST)

    // ---- [SECTION] Members (MENU_GUEST_PERSONAL)

    // ---- [SECTION] Members (MENU_GUEST_TEXT)

    // ---- [SECTION] Members (MENU_OYAJI)
    std::vector<const BalloonData*> ownerEntries;
    bool ownerNew = false;

    // ---- [SECTION] Members (MENU_OYAJI_TEXT)

    // ---- [SECTION] Members (MENU_SETTING)

    // ---- [SECTION] Members (MENU_HELP)

    // ---- [SECTION] Members (MENU_CREDIT)

    // ---- [SECTION] Members (endings)
    // Set exactly while an ending is shown; its parent is endingRoot.
    engine::Layer* endingLayer = nullptr;
    engine::Node* endingRoot = nullptr;

    // ---- [SECTION] Members (test seams)
    float lastFrameTime = 0;
    int potRedrawCount = 0;
    std::function<void(int)> stepObserver;
};

#endif
