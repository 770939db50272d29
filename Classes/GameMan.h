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

namespace engine {
class ControlButton;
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
    // The fixed order the twelve guests are listed in.
    static constexpr int GUEST_ORDER[12] = {2, 3, 4, 0, 1, 6, 7, 10, 11, 5, 8, 9};

    // ---- [SECTION] Lifecycle
    static GameMan* GetInstance();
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
    // Reseeds the random engine (tests, tools).
    void SeedRandom(uint32_t seed);
    // Instances made from now on start from this seed instead of the random device.
    static void SetFixedSeed(uint32_t seed);
    static void ClearFixedSeed();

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
    bool IsOyajiNew() const { return ownerNew; }
    int GetUIState() const { return uiState; }
    int GetFrameCount() const { return frameCount; }
    // The time the last frame step applied, after the wall-clock measurement.
    float GetLastFrameTime() const { return lastFrameTime; }
    // Times the frame step asked for the pot picture to be redrawn.
    int GetPotRedrawCount() const { return potRedrawCount; }
    // Called before each numbered step of Update (1..10); tests use it to
    // look inside a frame or to throw from within it.
    void SetStepObserver(std::function<void(int step)> observer) { stepObserver = std::move(observer); }

    // ---- [SECTION] Stall and interface half (Parts that build on the core)
    void UpdatePotSprite();
    void UpdateNewOyaji();
    FontWindow* CreateWindow(WindowRequest* request);
    bool IsEndingShown() const;
    void ButtonBackHandler();
    // The layer's touch callbacks: on the idle stall a touch or a drag collects
    // balloons (the touch is not claimed); during a checkout a touch takes the bill.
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

protected:
    GameMan();
    ~GameMan() override;

private:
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

    static GameMan* mySingleton;
    static bool hasFixedSeed;
    static uint32_t fixedSeed;

    // ---- [SECTION] Members (core)
    GameShowAdDelegate* adDelegate = nullptr;
    std::list<FontWindow*> windows;
    engine::Layer* gameLayer = nullptr;
    std::mt19937 randomEngine;
    engine::Sprite* potGauge = nullptr;
    engine::Node* moneyNode = nullptr;
    Number* moneyNumber = nullptr;
    Number* bannerMoneyNumber = nullptr;
    engine::Sprite* potSprites[8] = {};
    int bannerIndex = -1;
    engine::Sprite* banners[5] = {};
    engine::ControlButton* backButton = nullptr;
    std::list<const BalloonData*> ownerEntries;
    engine::ControlButton* arrowLeft = nullptr;
    engine::ControlButton* arrowRight = nullptr;
    engine::ControlButton* arrowUp = nullptr;
    engine::ControlButton* arrowDown = nullptr;

    // ---- [SECTION] Members (interface half)

    int uiState = UI_FREE;
    int noticeShown = 0;
    FontWindow* checkoutWindow = nullptr;
    FontWindow* billWindow = nullptr;
    FontWindow* propertyWindow = nullptr;
    int checkoutSeat = 0;
    std::list<FloatingCoin*> coins;
    std::list<WindowRequest*> windowRequests;
    bool touching = false;
    int frameCount = 0;
    bool ownerNew = false;
    PlayerRecord* record = nullptr;
    GuestMan* guestMan = nullptr;
    BalloonMan* balloonMan = nullptr;
    engine::TTFConfig commonFont;

    float lastFrameTime = 0;
    int potRedrawCount = 0;
    std::function<void(int)> stepObserver;
};

#endif
