// Index of this file:
//   [SECTION] Lifecycle
//   [SECTION] Services (sound, random)
//   [SECTION] Money and ingredients
//   [SECTION] Notice queue
//   [SECTION] Guest events
//   [SECTION] Frame step
//   [SECTION] Frame step: banners, steam, notices, coins, windows
//   [SECTION] Stall and interface half
//
// Steps that drive classes still to come are marked [HOOK] in the order the
// frame runs them; whoever adds the class wires its call there.

#include "GameMan.h"

#include "Food.h"
#include "KivroCore.h"
#include "PlayerRecord.h"

#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/ControlButton.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <cmath>
#include <exception>

GameMan* GameMan::mySingleton = nullptr;
bool GameMan::hasFixedSeed = false;
uint32_t GameMan::fixedSeed = 0;

//-----------------------------------------------------------------------------
// [SECTION] Lifecycle
//-----------------------------------------------------------------------------

GameMan* GameMan::GetInstance() {
    if (!mySingleton) {
        mySingleton = new GameMan();
        mySingleton->init();
        mySingleton->autorelease();
    }
    return mySingleton;
}

bool GameMan::IsAlive() {
    return mySingleton != nullptr;
}

void GameMan::Destroy() {
    if (mySingleton == this) mySingleton = nullptr;
}

GameMan::GameMan() : commonFont("NotoSansCJKsc-Medium.otf", 30) {
    engine::log("new GameMan");
    if (hasFixedSeed) {
        randomEngine.seed(fixedSeed);
    } else {
        std::random_device device;
        randomEngine.seed(device());
    }
    // [HOOK] guestMan = new GuestMan(); balloonMan = new BalloonMan();
}

GameMan::~GameMan() {
    engine::log("delete GameMan");
    if (record) {
        Save();
        delete record;
        record = nullptr;
    }
    // [HOOK] delete balloonMan; delete guestMan; delete each of windows.
    for (FloatingCoin* coin : coins) delete coin;
    coins.clear();
    for (WindowRequest* request : windowRequests) delete request;
    windowRequests.clear();
    // A scene released without Destroy() must not leave a dangling singleton.
    if (mySingleton == this) mySingleton = nullptr;
}

void GameMan::Setup(engine::Layer* layer, GameShowAdDelegate* delegate) {
    adDelegate = delegate;
    // [HOOK] visible size; preload "SE_Talk.ogg", "SE_Register.ogg", "SE_Tap_Error.ogg", "SE_Tap_FeedPage.ogg"
    engine::FontAtlasCache::getFontAtlasTTF(commonFont)->setLineHeight(38);
    if (!record) record = PlayerRecord::create();
    gameLayer = layer;
    // [HOOK] the pot sprites, UpdatePotSprite()
    if (layer && !getParent()) layer->addChild(this, 900);
    // [HOOK] meter, gauge, money counter, back button, arrows, banners,
    //        BalloonMan::Init(), GuestMan::Init(), PlayBGM("BGM_Game.ogg"),
    //        touch listener, help on first play, owner entries, UpdateNewOyaji()
}

void GameMan::Save() {
    if (!record) return;
    // [HOOK] when KivroCore::isPush(): one of the six reminder texts by Range(0, 6), delay = whole seconds of potTime
    record->Save();
}

//-----------------------------------------------------------------------------
// [SECTION] Services (sound, random)
//-----------------------------------------------------------------------------

void GameMan::PlaySE(const char* file) {
    kivro::KivroCore::getInstance()->PlaySE(file);
}

void GameMan::PlayBGM(const char* file) {
    kivro::KivroCore::getInstance()->PlayBGM(file, true);
}

int GameMan::Range(int a, int b) {
    if (a >= b) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(randomEngine);
}

float GameMan::Range(float a, float b) {
    if (!(a < b)) return a;
    float r = std::uniform_real_distribution<float>(a, b)(randomEngine);
    // The float distribution can round up onto b itself.
    return r < b ? r : a;
}

void GameMan::SeedRandom(uint32_t seed) {
    randomEngine.seed(seed);
}

void GameMan::SetFixedSeed(uint32_t seed) {
    hasFixedSeed = true;
    fixedSeed = seed;
}

void GameMan::ClearFixedSeed() {
    hasFixedSeed = false;
}

//-----------------------------------------------------------------------------
// [SECTION] Money and ingredients
//-----------------------------------------------------------------------------

void GameMan::SetMoney(int money) {
    SetMoneyClamped(money);
}

// Sums are formed wide so that a large payment cannot overflow before the clamp.
void GameMan::AddMoney(int n) {
    SetMoneyClamped(record ? (long long)record->data.money + n : n);
}

void GameMan::SubMoney(int n) {
    SetMoneyClamped(record ? (long long)record->data.money - n : -(long long)n);
}

void GameMan::SetMoneyClamped(long long money) {
    if (!record) return;
    if (money < 0) money = 0;
    if (money > MONEY_MAX) money = MONEY_MAX;
    PlayerRecordData& d = record->data;
    d.money = int(money);
    int level = GetOdenLevel(d.money);
    while (d.foodCount < level) {
        d.foodChosen[d.foodCount] = 1;
        NewFoodArrival(d.foodCount);
        d.foodCount += 1;
    }
}

int GameMan::GetOdenLevel(int money) {
    int count = 0;
    while (count < Food::FOOD_NUM && Food::GetLevelUp(count) <= money) ++count;
    return count;
}

int GameMan::GetChargeUnit() const {
    if (!record) return 0;
    const PlayerRecordData& d = record->data;
    int unit = 0;
    for (int i = 0; i < d.foodCount && i < Food::FOOD_NUM; ++i)
        if (d.foodInPot[i]) unit += Food::GetCharge(i);
    return unit;
}

int GameMan::GetPotLevel(float potTime) {
    if (!(potTime > 0)) return 0;
    return int(std::ceil(POT_LEVELS * potTime / POT_FULL_TIME));
}

//-----------------------------------------------------------------------------
// [SECTION] Notice queue
//-----------------------------------------------------------------------------

void GameMan::NewGuestArrival(int guest) {
    if (record && guest >= 0 && guest < 12) record->data.guestPoints[guest] = 0;
    windowRequests.push_back(new WindowRequest(WINDOW_NEW_GUEST, guest));
}

void GameMan::GuestRegularUp(int guest) {
    windowRequests.push_back(new WindowRequest(WINDOW_REGULAR_UP, guest));
}

void GameMan::NewTextArrival(int textId) {
    windowRequests.push_back(new WindowRequest(WINDOW_NEW_TEXT, textId));
    UpdateNewOyaji();
}

void GameMan::NewFoodArrival(int food) {
    windowRequests.push_back(new WindowRequest(WINDOW_NEW_FOOD, food));
}

void GameMan::RequestEnding(int guest) {
    windowRequests.push_back(new WindowRequest(WINDOW_ENDING, guest));
}

//-----------------------------------------------------------------------------
// [SECTION] Guest events
//-----------------------------------------------------------------------------

bool GameMan::CanExit() const {
    return !IsEndingShown() && uiState == UI_FREE && windowRequests.empty();
}

bool GameMan::OnBackKey() {
    if (!IsEndingShown() && uiState == UI_FREE) return false;
    ButtonBackHandler();
    return true;
}

void GameMan::StartGuestAppear(int guest, int seat) {
    (void)guest;
    (void)seat;
    // [HOOK] the owner's "欢迎光临" window at (160, -240) and the guest's arrival
    //        line with a tail over the seat, both at z 700, ending after 2.0 s.
}

void GameMan::StartGuestExit(int guest, int seat) {
    (void)guest;
    uiState = UI_WINDOW;
    noticeShown = 0;
    checkoutSeat = seat;
    // [HOOK] checkoutWindow (the leaving line, z 600) and billWindow
    //        ("谢谢惠顾一共是\n" + bill + "元" with "chara/ch3_00.png", z 600).
}

//-----------------------------------------------------------------------------
// [SECTION] Frame step
//-----------------------------------------------------------------------------

void GameMan::Step(int n) {
    if (stepObserver) stepObserver(n);
}

void GameMan::Update(float dt) {
    try {
        RunFrameSteps(dt);
    } catch (const std::exception& e) {
        // The rest of this frame is dropped; lastRealTime has moved on already.
        engine::log("a standard exception was caught, with message '%s'", e.what());
        return;
    }
    if (record && record->data.potTime < 0) record->data.potTime = 0;
}

void GameMan::RunFrameSteps(float dt) {
    Step(1);
    frameCount += 1;

    Step(2);
    double now = engine::Clock::now().toSeconds();
    if (record) {
        // The very first frame of a new record has nothing to measure against.
        if (record->data.lastRealTime != 0.0) dt = float(now - record->data.lastRealTime);
        record->data.lastRealTime = now;
    }
    if (dt < 0) dt = 0;
    lastFrameTime = dt;

    Step(3);
    if (potGauge && record && potGauge->getTexture()) {
        engine::Texture2D* gauge = potGauge->getTexture();
        float w = float(gauge->getPixelsWide()) * record->data.potTime / POT_FULL_TIME;
        potGauge->setTextureRect(engine::Rect(0, 0, w, float(gauge->getPixelsHigh())));
    }

    Step(4);
    AnimateBanners();

    Step(5);
    if (frameCount % 180 == 0) PuffSteam();

    Step(6);
    if (IsEndingShown()) {
        // [HOOK] AutoScrollLayer(ending layer, vertical) when it runs no action or touching
    } else if (uiState == UI_FREE) {
        ShowNextNotice();
    } else if (uiState == UI_MENU) {
        // [HOOK] per-frame scrolling of currentMenu
    }

    Step(7);
    LandCoins();

    Step(8);
    // [HOOK] if (guestMan) guestMan->Update(dt); if (balloonMan) balloonMan->Update(dt);

    Step(9);
    UpdateWindows(dt);

    Step(10);
    if (record) {
        float& potTime = record->data.potTime;
        int before = GetPotLevel(potTime);
        potTime -= dt;
        bool justEmptied = potTime < 0 && potTime > -dt;
        if (GetPotLevel(potTime) != before || justEmptied) {
            potRedrawCount += 1;
            UpdatePotSprite();
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Frame step: banners, steam, notices, coins, windows
//-----------------------------------------------------------------------------

namespace {

// Banners and the back button have their anchor at the left middle, so x = -320
// puts their left edge on the screen's.
const float SCREEN_LEFT = -320.0f;

void slideOut(engine::Node* node) {
    if (!node || !node->isVisible()) return;
    float width = node->getContentSize().width;
    if (node->getPositionX() > SCREEN_LEFT - width) node->setPositionX(node->getPositionX() - width / 15);
    if (node->getPositionX() <= SCREEN_LEFT - width) node->setVisible(false);
}

void slideIn(engine::Node* node) {
    if (!node) return;
    if (!node->isVisible()) node->setVisible(true);
    if (node->getPositionX() < SCREEN_LEFT) {
        float x = node->getPositionX() + node->getContentSize().width / 15;
        node->setPositionX(x < SCREEN_LEFT ? x : SCREEN_LEFT);
    }
}

} // namespace

void GameMan::AnimateBanners() {
    if (bannerIndex == -1) {
        for (engine::Sprite* banner : banners) slideOut(banner);
        slideOut(backButton);
    } else if (bannerIndex >= 0 && bannerIndex < 5) {
        slideIn(banners[bannerIndex]);
        slideIn(backButton);
    }
}

void GameMan::PuffSteam() {
    int puffs = Range(2, 5);
    for (int i = 0; i < puffs; ++i) {
        engine::Sprite* piece = potSprites[Range(0, 8)];
        if (!piece) continue;
        engine::Sprite* steam = engine::Sprite::create("oden/steam.png");
        if (!steam) continue;
        float x = Range(0.0f, 100.0f);
        float y = Range(16.0f, 32.0f);
        steam->setPosition(x, y);
        steam->setOpacity(0);
        piece->addChild(steam, 1);
        steam->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveBy::create(15.0f, engine::Vec2(0, 160)),
                                  engine::ScaleTo::create(15.0f, 2.0f),
                                  engine::Sequence::create(engine::FadeTo::create(3.75f, 50),
                                                           engine::FadeOut::create(11.25f))),
            engine::RemoveSelf::create()));
    }
}

void GameMan::ShowNextNotice() {
    // [HOOK] || balloonMan->IsBusy()
    if (touching || windowRequests.empty()) return;
    WindowRequest* request = windowRequests.front();
    windowRequests.pop_front();
    FontWindow* window = CreateWindow(request);
    delete request;
    if (!window) return;
    propertyWindow = window;
    // [HOOK] attach the window to this layer at z 900
    windows.push_back(window);
    uiState = UI_WINDOW;
    noticeShown = 1;
}

void GameMan::LandCoins() {
    for (auto it = coins.begin(); it != coins.end();) {
        FloatingCoin* coin = *it;
        if (coin->node && coin->node->getNumberOfRunningActions() > 0) {
            ++it;
            continue;
        }
        PlaySE("SE_CoinCount.ogg");
        // [HOOK] moneyNumber shows coin->value
        if (coin->node) coin->node->removeFromParent();
        delete coin;
        it = coins.erase(it);
    }
}

void GameMan::UpdateWindows(float dt) {
    (void)dt;
    // [HOOK] FontWindow::Update(dt) on each; delete and drop those that report IsTerm()
}

//-----------------------------------------------------------------------------
// [SECTION] Stall and interface half
//-----------------------------------------------------------------------------

void GameMan::UpdatePotSprite() {
    // [HOOK] redraw the pot from foodInPot and the level; hide all when empty
}

void GameMan::UpdateNewOyaji() {
    // [HOOK] ownerNew from ownerEntries and the record
}

FontWindow* GameMan::CreateWindow(WindowRequest* request) {
    (void)request;
    // [HOOK] the window of each request type
    return nullptr;
}

bool GameMan::IsEndingShown() const {
    // [HOOK] true while the ending layer is set
    return false;
}

void GameMan::ButtonBackHandler() {
    // [HOOK] the back path of the menus and windows
}
