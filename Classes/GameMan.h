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
// the sections marked below and lives in the same source, whose index lists the
// same sections in the same order (grep "[SECTION] name"). Each menu has one
// section, in the order of the MENU enumeration: its operations public, its
// members in the matching "Members (...)" section further down.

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
    static constexpr int POT_PIECES = 8;
    static constexpr int BANNER_COUNT = 5;
    // The left edge of the 640-wide design screen. Banners and the back button
    // have their anchor at the left middle, so this x puts them on the edge.
    static constexpr float SCREEN_LEFT = -320.0f;
    // Store key of the reward's bonus passes still owed, written by Save().
    static const char* const BONUS_OWED_KEY;
    // The one local notification the game schedules: the reminder of a save.
    static constexpr int REMINDER_TAG = 1;
    // Takes back a scheduled reminder (back in the game, or reminders off).
    static void CancelReminder();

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
    const std::mt19937& GetRandomEngine() const { return randomEngine; }
    // For a long run of draws made as Range makes them, inline.
    std::mt19937& GetRandomEngine() { return randomEngine; }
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
    // Ends the touch as OnTouchEnded does, selecting nothing.
    void OnTouchCancelled(engine::Touch* touch, engine::Event* event);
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
    // Z-orders of what GameMan shows, back to front.
    enum {
        Z_POT = 301, // on the game layer, one more per piece
        Z_CHECKOUT = 600,
        Z_GREETING = 700,
        Z_METER = 800,
        Z_GAUGE = 801,    // the gauge, the money counter, and the flying coins on the game layer
        Z_GAME_MAN = 900, // GameMan itself on the game layer
        Z_MENU_LAYER = 900,
        Z_NOTICE = 900,
        Z_CHROME = 1000,
        Z_PROFILE_PANEL = 1100,
        Z_TEXT_VIEW = 1101,
        Z_ARROWS = 1101,
        Z_ENDING = 1200,
    };
    void PushMenu(MENU m);
    void PopMenu();
    // From the stall's five menu buttons; ignored while anything is open.
    void SetMenu(MENU m);
    // The one back path: back button, window close buttons, the ending's button, the Back key.
    void ButtonBackHandler(engine::Ref* sender, engine::ControlEvent event);
    FontWindow* CreateWindow(WindowRequest* request);
    // The close button of a window: Back, once.
    engine::ControlButton* CreateCloseButton();
    // The button's pressed look: the whole picture as a nine-slice sprite.
    static void SetHighlightPicture(engine::ControlButton* button, const char* file);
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
    // Tags of the list, profile and row nodes.
    enum {
        TAG_EMPTY_FRAME = 0,
        TAG_GUEST_FRAME = 1,
        TAG_TAB_CONTAINER = 3,
        TAG_PROFILE_CONTENT = 4,
        TAG_TAB_ROW = 5,
        TAG_NEW_MARK = 6,
    };
    // Cell of list position i (the touch items of the list); null before the list opens.
    engine::Sprite* GetGuestCell(int i) const { return i >= 0 && i < 12 ? guestCells[i] : nullptr; }

    // ---- [SECTION] MENU_GUEST_PERSONAL: one guest's profile
    void GuestPersonalMenuInit(int guest);
    void GuestPersonalMenuTerm();
    void GuestPersonalSetTab(int tab);
    void TabHandler(engine::Ref* sender, engine::ControlEvent event);
    float UpdateTabDisp(engine::Node* layer, const engine::Rect& view);
    FontWindow* CreateGuestPropertyBaseWindow(int guest, int level, const char* title);
    FontWindow* CreateGuestPropertyWindow(int guest, int level);
    // The part of a tab layer its rows are shown in, in GameMan space.
    static const engine::Rect TAB_VIEW;
    engine::Layer* GetProfilePanel() const { return profilePanel; }
    engine::ControlButton* GetTabButton(int j) const { return j >= 0 && j < 4 ? tabButtons[j] : nullptr; }
    engine::Node* GetTabLayer(int t) const { return t >= 0 && t < 4 ? tabLayers[t] : nullptr; }
    // Rows of tab t (1..3), a null entry for each text not collected yet.
    const std::vector<engine::Sprite*>& GetTabItems(int t) const {
        return tabItems[t >= 1 && t <= 3 ? t - 1 : 0];
    }
    int GetCurrentTab() const { return currentTab; }
    int GetProfileGuest() const { return profileGuest; }
    // The record opened by a tap on row `row` of tab t: the row-th record of rank
    // t - 1 in the guest's array order; null past the end.
    static const BalloonData* GetTabRecord(int guest, int tab, int row);

    // ---- [SECTION] MENU_GUEST_TEXT: one story text
    void GuestTextInit(int textId);
    void GuestTextTerm();
    FontWindow* CreateTextPropertyWindow(int textId);

    // ---- [SECTION] MENU_OYAJI: owner menu
    void OyajiMenuInit();
    void OyajiMenuTerm();
    bool IsOyajiNew() const { return ownerNew; }
    void UpdateNewOyaji();
    const std::vector<const BalloonData*>& GetOwnerEntries() const { return ownerEntries; }
    // Parallel to the entries; null for an entry not readable yet.
    const std::vector<engine::Sprite*>& GetOwnerItems() const { return ownerItems; }

    // ---- [SECTION] MENU_OYAJI_TEXT: one owner line
    void OyajiTextInit(int textId);
    void OyajiTextTerm();

    // ---- [SECTION] MENU_SETTING: settings
    void SettingMenuInit();
    void SettingMenuTerm();
    void SettingHandler(engine::Ref* sender, engine::ControlEvent event);
    // Tags of the settings buttons: the three switches, then help and credits.
    enum { TAG_SWITCH_BGM = 9, TAG_SWITCH_SE = 10, TAG_SWITCH_PUSH = 11, TAG_HELP = 12, TAG_CREDIT = 13 };
    engine::ControlButton* GetSettingButton(int tag) const;
    engine::Sprite* GetSettingIndicator(int k) const;

    // ---- [SECTION] MENU_HELP: help pages
    void HelpInit();
    void HelpTerm();
    static constexpr int HELP_PAGES = 6;
    static constexpr int Z_HELP = 1100;
    engine::Layer* GetHelpStrip() const { return helpStrip; }

    // ---- [SECTION] MENU_CREDIT: credits
    void CreditInit();
    void CreditTerm();
    engine::Layer* GetCreditLayer() const { return creditLayer; }
    static constexpr int Z_CREDIT = 1200;

    // ---- [SECTION] Endings
    void EndingInit(int guest);
    void EndingTerm();
    void ButtonEndingHandler(engine::Ref* sender, engine::ControlEvent event);
    bool IsEndingShown() const { return endingLayer != nullptr; }
    void ExecEnding(int guest);
    // Points a second the ending rolls up.
    static constexpr float ENDING_ROLL_SPEED = 20.0f;
    static const char* const ENDING_IMAGES[24];
    static const char* const ENDING_MUSIC[12];
    engine::Layer* GetEndingLayer() const { return endingLayer; }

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
    // ---- [SECTION] Setup and frame step (private)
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
    // The local notification a save would schedule: a text and when, from now.
    struct Reminder {
        const char* text = nullptr;
        int delaySeconds = 0;
    };
    Reminder PickReminder();
    // Setup's builders, in the order it runs them.
    void BuildPot();
    void BuildGaugeAndMoney();
    void BuildBackButton(float visibleHeight);
    void BuildArrows();
    void BuildBanners();
    void BindTouches(engine::Node* target);
    void BuildOwnerEntries();

    // ---- [SECTION] Story views, settings and endings (private)
    void DropStalePropertyWindow(const char* where);
    bool OpenTextView(int type, int textId, MENU view);
    void CloseTextView();
    void EnableSettingButtons(bool enabled);
    void StartEndingRoll();
    bool IsEndingRolling() const;
    // A touch on the ending holds its roll; the release restarts it from where the drag left it.
    void PauseEndingRoll();
    void ResumeEndingRoll();
    void RemoveEnding();
    void CullOwnerRows();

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
    engine::Sprite* potSprites[POT_PIECES] = {};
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
    engine::Sprite* banners[BANNER_COUNT] = {};
    engine::ControlButton* backButton = nullptr;
    // Counts down from the moment the stall is free again (a menu, window or
    // ending closed); at zero the pictures nothing holds any more leave memory.
    float pictureCleanupIn = -1;
    int uiStateBefore = UI_FREE;
    void CleanUpPictures(float dt);

    // ---- [SECTION] Members (touch, scrolling and paging)
    // The open menu's layer (on bg/bg03_01.png, at Z_MENU_LAYER) with its strip or
    // list as menuContent at stripZ; DestroyMenuLayer removes both.
    engine::Layer* CreateMenuLayer(int stripZ);
    void DestroyMenuLayer();
    // A paged or listed menu of its own: pushed, its banner index set, its layer
    // and strip built (the strip returned); and the way back: the banner sliding
    // out, the layer gone, the menu popped, the dots dropped, the page arrows hidden.
    engine::Layer* OpenMenuLayer(MENU m, int banner, int stripZ);
    void CloseMenuLayer();
    // Item i of a paged grid: perPage items a page in rows of `columns`, the
    // first at (x0, y0), the next dx to the right and dy down; pages 640 apart.
    static engine::Vec2 GridPos(int i, int perPage, int columns, float x0, float dx, float y0, float dy);
    // `count` page dots 104 apart at height y on the menu layer; shows page 0.
    void BuildPageDots(int count, float y);
    void ClearPageDots();
    // One row of a vertical list of 82-point rows starting at `top`: the
    // placeholder picture when `text` is locked (null item), else its icon with
    // the title at (x, y - 3) and the "new" mark while unread. The row goes to
    // `list` at rowZ with the list-row tag; returns the item (null for a placeholder).
    engine::Sprite* AddListRow(engine::Node* list, std::vector<engine::Sprite*>& items, float top,
                               const char* placeholder, const BalloonData* text, bool unlocked, bool unread,
                               float x, int rowZ, int titleZ);
    static float ListRowY(float top, int row) { return top - 82.0f * float(row); }
    // "balloon/textindex0N.png" of the text's picture number.
    static engine::Sprite* CreateTextIcon(const BalloonData* text);
    // What the open menu scrolls and how (null when it scrolls nothing now).
    engine::Node* ScrollContent(bool& horizontal) const;
    // The first visible item under the touch, or -1.
    int ItemTest(engine::Touch* touch) const;
    static int HitItem(engine::Touch* touch, engine::Sprite* const* items, size_t count);
    void FlickRule();
    // The per-frame scrolling of the open menu.
    void ScrollMenu();
    void StartPageTurn(int page);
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
    void ReleaseOdenWindows();

    // ---- [SECTION] Members (MENU_GUEST)
    engine::Sprite* guestCells[12] = {};
    // Built with the list, hidden until a profile opens.
    engine::Layer* profilePanel = nullptr;
    engine::Node* profileTabs = nullptr;
    engine::Node* profileContent = nullptr;
    engine::ControlButton* tabButtons[4] = {};

    // ---- [SECTION] Members (MENU_GUEST_PERSONAL)
    engine::Node* tabLayers[4] = {};
    std::vector<engine::Sprite*> tabItems[3];
    int profileGuest = -1;
    int currentTab = 0;

    // ---- [SECTION] Members (MENU_GUEST_TEXT)

    // ---- [SECTION] Members (MENU_OYAJI)
    std::vector<const BalloonData*> ownerEntries;
    bool ownerNew = false;
    std::vector<engine::Sprite*> ownerItems;

    // ---- [SECTION] Members (MENU_OYAJI_TEXT)

    // ---- [SECTION] Members (MENU_SETTING)
    engine::ControlButton* settingButtons[5] = {};
    // Music, effects, reminders.
    std::vector<engine::Sprite*> settingIndicators;

    // ---- [SECTION] Members (MENU_HELP)
    engine::Layer* helpStrip = nullptr;

    // ---- [SECTION] Members (MENU_CREDIT)
    engine::Layer* creditLayer = nullptr;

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
