// Index of this file (grep "[SECTION] name"):
//   [SECTION] Lifecycle
//   [SECTION] Services (sound, random)
//   [SECTION] Money and ingredients
//   [SECTION] Notice queue
//   [SECTION] Guest events
//   [SECTION] Frame step
//   [SECTION] Frame step: banners, steam, notices, coins, windows
//   [SECTION] Stall (MENU_NONE)
//   [SECTION] Menu stack, back path and windows
//   [SECTION] Touch, scrolling and paging
//   [SECTION] MENU_SIIRE: stocking
//   [SECTION] MENU_ODEN: ingredient catalogue
//   [SECTION] MENU_GUEST: guest list
//   [SECTION] MENU_GUEST_PERSONAL: one guest's profile
//   [SECTION] MENU_GUEST_TEXT: one story text
//   [SECTION] MENU_OYAJI: owner menu
//   [SECTION] MENU_OYAJI_TEXT: one owner line
//   [SECTION] MENU_SETTING: settings
//   [SECTION] MENU_HELP: help pages
//   [SECTION] MENU_CREDIT: credits
//   [SECTION] Endings
//
// The header declares the same sections in the same order.

#include "GameMan.h"

#include "Balloon.h"
#include "BalloonData.h"
#include "BalloonMan.h"
#include "Food.h"
#include "FontWindow.h"
#include "GameShowAdDelegate.h"
#include "Guest.h"
#include "GuestMan.h"
#include "Kexmanager.h"
#include "KivroCore.h"
#include "Number.h"
#include "PlayerRecord.h"
#include "Util.h"
#include "content/GameTexts.h"

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cmath>
#include <exception>
#include <string>

GameMan* GameMan::mySingleton = nullptr;
const char* const GameMan::BONUS_OWED_KEY = "BonusPassesOwed";
bool GameMan::hasFixedSeed = false;
uint32_t GameMan::fixedSeed = 0;

//-----------------------------------------------------------------------------
// [SECTION] Lifecycle
//-----------------------------------------------------------------------------

GameMan* GameMan::CreateInstance() {
    mySingleton = new GameMan();
    mySingleton->init();
    mySingleton->autorelease();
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
    guestMan = new GuestMan();
    balloonMan = new BalloonMan();
}

GameMan::~GameMan() {
    engine::log("delete GameMan");
    if (record) {
        Save();
        delete record;
        record = nullptr;
    }
    delete balloonMan;
    balloonMan = nullptr;
    delete guestMan;
    guestMan = nullptr;
    for (FontWindow* window : windows) delete window;
    windows.clear();
    for (FloatingCoin* coin : coins) delete coin;
    coins.clear();
    for (WindowRequest* request : windowRequests) delete request;
    windowRequests.clear();
    // A scene released without Destroy() must not leave a dangling singleton.
    if (mySingleton == this) mySingleton = nullptr;
}

void GameMan::Setup(engine::Layer* layer, GameShowAdDelegate* delegate) {
    using namespace engine;
    adDelegate = delegate;
    Size visible = Director::getInstance()->getVisibleSize();
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    for (const char* se : {"SE_Talk.ogg", "SE_Register.ogg", "SE_Tap_Error.ogg", "SE_Tap_FeedPage.ogg"})
        audio->preloadEffect(se);
    FontAtlasCache::getFontAtlasTTF(commonFont)->setLineHeight(38);
    if (!record) record = PlayerRecord::create();
    // Bonus passes owed from a reward the last run could not finish paying.
    Kexmanager* kex = Kexmanager::getInstance();
    int owed = KeyValueStore::getInstance()->getIntegerForKey(BONUS_OWED_KEY, 0);
    if (owed > kex->GetBonusOwed()) kex->SetBonusOwed(owed);
    gameLayer = layer;

    // The pot: back row first, the outer two of each row mirrored.
    static const float POT_X[8] = {-96, -12, 66, 150, -122, -22, 73, 173};
    for (int i = 0; i < 8; ++i) {
        Sprite* piece = Sprite::create("oden/od1_01_01.png");
        potSprites[i] = piece;
        if (!piece) continue;
        piece->setFlippedX(i % 4 <= 1);
        piece->setScale(i < 4 ? 0.84f : 1.0f);
        piece->setPosition(POT_X[i], i < 4 ? -187.0f : -224.0f);
        if (layer) layer->addChild(piece, 301 + i);
    }
    UpdatePotSprite();
    if (layer && !getParent()) layer->addChild(this, 900);

    if (Sprite* meter = Sprite::create("system/meter.png")) {
        meter->setPosition(-160, 368);
        addChild(meter, 800);
    }
    potGauge = Sprite::create("system/gauge.png");
    if (potGauge) {
        potGauge->setAnchorPoint(Vec2(0, 0.5f));
        potGauge->setPosition(-252, 350);
        addChild(potGauge, 801);
    }
    moneyNode = Node::create();
    moneyNode->setPosition(-28, 390);
    addChild(moneyNode, 801);
    moneyNumber = Number::create();
    InitMoneyDigits(moneyNumber, nullptr);
    moneyNumber->SetNumber(record->data.money);
    moneyNode->addChild(moneyNumber, 0);

    backButton = kivro::Util::createButton("system/btn00_01.png");
    if (backButton) {
        backButton->setAnchorPoint(Vec2(0, 0.5f));
        float scaleY = Director::getInstance()->getOpenGLView() ? Director::getInstance()->getOpenGLView()->getScaleY() : 1;
        float banner = kivro::KivroCore::getInstance()->getAdBannerHeight();
        backButton->setPosition(-320 - backButton->getContentSize().width,
                                -visible.height / 2 + banner / scaleY + 60);
        backButton->setZoomOnTouchDown(false);
        if (Texture2D* t = TextureCache::getInstance()->addImage("system/btn00_02.png")) {
            Rect whole(Vec2::ZERO, t->getContentSize());
            backButton->setBackgroundSpriteForState(Scale9Sprite::create("system/btn00_02.png", whole, whole),
                                                    ControlButton::State::HIGH_LIGHTED);
        }
        backButton->addTouchUpInside([this](Ref* sender, ControlEvent event) { ButtonBackHandler(sender, event); });
        backButton->setVisible(false);
        addChild(backButton, 1000);
    }

    // The menus' arrows; their handlers come with the menus.
    struct Arrow {
        ControlButton** member;
        float rotation;
        Vec2 pos;
    } arrows[4] = {{&arrowLeft, 180, Vec2(-288, 0)},
                   {&arrowRight, 0, Vec2(288, 0)},
                   {&arrowUp, -90, Vec2(288, 320)},
                   {&arrowDown, 90, Vec2(288, -320)}};
    for (Arrow& a : arrows) {
        ControlButton* b = kivro::Util::createButton("system/arrow01.png");
        *a.member = b;
        if (!b) continue;
        b->setRotation(a.rotation);
        b->setPosition(a.pos);
        b->setVisible(false);
        addChild(b, 1101);
    }

    for (int k = 0; k < 5; ++k) {
        std::string file = "window/index0" + std::to_string(k + 1) + ".png";
        Sprite* banner = Sprite::create(file);
        banners[k] = banner;
        if (!banner) continue;
        banner->setAnchorPoint(Vec2(0, 0.5f));
        banner->setPosition(-320 - banner->getContentSize().width, 336);
        banner->setVisible(false);
        addChild(banner, 1000);
    }
    bannerMoneyNumber = Number::create();
    InitMoneyDigits(bannerMoneyNumber, moneyNumber->GetTexture(0));
    bannerMoneyNumber->setPosition(512, 32);
    if (banners[0]) banners[0]->addChild(bannerMoneyNumber, 1);

    balloonMan->Init();
    guestMan->Init();
    PlayBGM("BGM_Game.ogg");

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return OnTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { OnTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { OnTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    // [HOOK] if (record->data.firstPlay) HelpInit();

    ownerEntries.clear();
    for (int g : guestOrder) {
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id != 0; ++d)
            if (d->ownerLine > 0) ownerEntries.push_back(d);
    }
    UpdateNewOyaji();
}

void GameMan::InitMoneyDigits(Number* number, engine::Texture2D* strip) {
    // "system/number01.png": 1..9 then 0, each 21 x 32.
    for (int d = 0; d < 10; ++d) {
        engine::Rect rect(d == 0 ? 189.0f : 21.0f * float(d - 1), 0, 21, 32);
        if (strip)
            number->Init(d, strip, rect);
        else
            number->Init(d, "system/number01.png", rect);
    }
}

namespace {

const char* const REMINDER_TEXTS[6] = {
    "有许多客人已经等很久了喔。看一下店面的状况吧！",
    "好像增加了新的食材了喔？　回去店面看看情况吧！",
    "关东煮放太久要冷掉了！　赶紧去店面听听客人们的抱怨与心声吧！",
    "已经累积了客人们大量的抱怨了！　不知道有没有新的抱怨呢？　来去看看吧！",
    "差不多该去店面看看情况了吧？　也许有新的客人来光临也不一定喔？",
    "在关东煮店被道出的故事、让我们继续看下去！",
};

} // namespace

void GameMan::Save() {
    if (!record) return;
    if (kivro::KivroCore::getInstance()->isPush()) {
        // A reminder is picked (the draw keeps the random sequence as the game
        // has it) but nothing schedules it yet.
        const char* text = REMINDER_TEXTS[Range(0, 6)];
        int delay = int(record->data.potTime);
        (void)text;
        (void)delay;
    }
    // Beside the record, not in it: its layout is fixed. The record's flush commits both.
    engine::KeyValueStore::getInstance()->setIntegerForKey(BONUS_OWED_KEY, Kexmanager::getInstance()->GetBonusOwed());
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
    ButtonBackHandler(nullptr, engine::ControlEvent::TOUCH_UP_INSIDE);
    return true;
}

void GameMan::StartGuestAppear(int guest, int seat) {
    const engine::Vec2* pos = Guest::GetPos(seat);
    FontWindow* welcome = FontWindow::create("window/win01.png", TEXT_WELCOME, 160, -240, 0, 0, 1);
    welcome->Attach(this, 700);
    welcome->SetTerm(2.0f);
    windows.push_back(welcome);
    const char* line = Guest::GetAppear(guest);
    FontWindow* greeting =
        FontWindow::createWithTail("window/win01.png", line, pos ? int(pos->x) : 0, 144, 0, 0, 1);
    greeting->Attach(this, 700);
    greeting->SetTerm(2.0f);
    windows.push_back(greeting);
}

void GameMan::StartGuestExit(int guest, int seat) {
    uiState = UI_WINDOW;
    noticeShown = 0;
    checkoutSeat = seat;
    const engine::Vec2* pos = Guest::GetPos(seat);
    checkoutWindow =
        FontWindow::createWithTail("window/win02.png", Guest::GetCheck(guest), pos ? int(pos->x) : 0, 256, 0, 0, 1);
    checkoutWindow->Attach(this, 600);
    windows.push_back(checkoutWindow);
    Guest* g = guestMan ? guestMan->GetGuest(seat) : nullptr;
    std::string bill = std::string(TEXT_BILL_HEAD) + std::to_string(g ? g->GetCharge() : 0) + TEXT_BILL_UNIT;
    billWindow = FontWindow::create("window/win04.png", bill.c_str(), 0, -336, 0, 0, 1);
    if (engine::Sprite* owner = engine::Sprite::create("chara/ch3_00.png")) {
        owner->setAnchorPoint(engine::Vec2(1, 0.5f));
        owner->setPosition(320, 0);
        billWindow->AddChild(owner, 1);
    }
    billWindow->Attach(this, 600);
    windows.push_back(billWindow);
}

void GameMan::TakeCheckout() {
    PlaySE("SE_Register.ogg");
    if (checkoutWindow) checkoutWindow->FadeOut();
    if (billWindow) billWindow->FadeOut();
    checkoutWindow = nullptr;
    billWindow = nullptr;
    Guest* guest = guestMan ? guestMan->GetGuest(checkoutSeat) : nullptr;
    int charge = guest ? guest->GetCharge() : 0;
    AddMoney(charge);
    auto* flying = new FloatingCoin;
    flying->value = record ? record->data.money : 0;
    // Without its picture the coin lands at once, so the counter still catches up.
    engine::Sprite* coin = gameLayer ? engine::Sprite::create("system/coin01.png") : nullptr;
    if (coin) {
        const engine::Vec2* pos = Guest::GetPos(checkoutSeat);
        coin->setPosition(pos ? *pos : engine::Vec2::ZERO);
        coin->runAction(engine::EaseOut::create(engine::MoveTo::create(0.5f, engine::Vec2(-300, 400)), 2));
        gameLayer->addChild(coin, 801);
        flying->node = coin;
    }
    coins.push_back(flying);
    if (guestMan) guestMan->Exit(checkoutSeat);
    uiState = UI_FREE;
}

bool GameMan::OnTouchBegan(engine::Touch* touch, engine::Event*) {
    engine::Vec2 p = convertToNodeSpace(touch->getLocation());
    if (uiState == UI_WINDOW) {
        if (noticeShown == 0) TakeCheckout();
        return true;
    }
    if (uiState == UI_MENU) {
        // [HOOK] menu touches: paging, item test
        touching = true;
        return true;
    }
    if (balloonMan) balloonMan->Touched(p);
    return false;
}

void GameMan::OnTouchMoved(engine::Touch* touch, engine::Event*) {
    if (uiState == UI_FREE && balloonMan) balloonMan->Touched(convertToNodeSpace(touch->getLocation()));
    // [HOOK] menu scrolling
}

void GameMan::OnTouchEnded(engine::Touch*, engine::Event*) {
    // [HOOK] menu taps and flicks
    touching = false;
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
    // Guests and balloons live in the record; before Setup there is none.
    if (record) {
        if (guestMan) guestMan->Update(dt);
        if (balloonMan) balloonMan->Update(dt);
    }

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
        // All three draws happen whatever pictures exist, so the random sequence does not
        // depend on the resources.
        engine::Sprite* piece = potSprites[Range(0, 8)];
        float x = Range(0.0f, 100.0f);
        float y = Range(16.0f, 32.0f);
        engine::Sprite* steam = piece ? engine::Sprite::create("oden/steam.png") : nullptr;
        if (!steam) continue;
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
    if (touching || (balloonMan && balloonMan->IsBusy()) || windowRequests.empty()) return;
    WindowRequest* request = windowRequests.front();
    windowRequests.pop_front();
    FontWindow* window = CreateWindow(request);
    delete request;
    if (!window) return;
    propertyWindow = window;
    window->Attach(this, 900);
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
        if (moneyNumber) moneyNumber->SetNumber(coin->value);
        if (coin->node) coin->node->removeFromParent();
        delete coin;
        it = coins.erase(it);
    }
}

void GameMan::UpdateWindows(float dt) {
    for (auto it = windows.begin(); it != windows.end();) {
        FontWindow* window = *it;
        window->Update(dt);
        if (window->IsTerm()) {
            if (window == propertyWindow) propertyWindow = nullptr;
            if (window == checkoutWindow) checkoutWindow = nullptr;
            if (window == billWindow) billWindow = nullptr;
            delete window;
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Stall (MENU_NONE)
//-----------------------------------------------------------------------------

void GameMan::UpdatePotSprite() {
    if (!record) return;
    const PlayerRecordData& r = record->data;
    int contents[18];
    int count = 0;
    for (int i = 17; i >= 0; --i)
        if (r.foodInPot[i]) contents[count++] = i;
    // A pot with time but nothing in it can only come from a damaged save.
    if (r.potTime <= 0 || count == 0) {
        for (engine::Sprite* piece : potSprites)
            if (piece) piece->setVisible(false);
        return;
    }
    int n = GetPotLevel(r.potTime);
    int k = 0;
    for (int p = 0; p < 8; ++p) {
        engine::Sprite* piece = potSprites[p];
        if (!piece) continue;
        if (p > n) {
            piece->setVisible(false);
            continue;
        }
        piece->setVisible(true);
        Food::SetSpriteTexture(piece, contents[k], p + 8 >= n ? 1 : 0);
        k = (k + 1) % count;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Menu stack, back path and windows
//-----------------------------------------------------------------------------

const GameMan::MenuOp GameMan::MENU_OPEN[MENU_COUNT] = {
    nullptr,                  // MENU_NONE
    &GameMan::SiireMenuInit,  // MENU_SIIRE
    &GameMan::OdenMenuInit,   // MENU_ODEN
    &GameMan::GuestMenuInit,  // MENU_GUEST
    nullptr,                  // MENU_GUEST_PERSONAL: from the guest list
    nullptr,                  // MENU_GUEST_TEXT: from a profile
    &GameMan::OyajiMenuInit,  // MENU_OYAJI
    nullptr,                  // MENU_OYAJI_TEXT: from the owner menu
    &GameMan::SettingMenuInit, // MENU_SETTING
    nullptr,                  // MENU_HELP: from the settings or the first start
    nullptr,                  // MENU_CREDIT: from the settings or the last ending
};

const GameMan::MenuOp GameMan::MENU_CLOSE[MENU_COUNT] = {
    nullptr,
    &GameMan::SiireMenuTerm,
    &GameMan::OdenMenuTerm,
    &GameMan::GuestMenuTerm,
    &GameMan::GuestPersonalMenuTerm,
    &GameMan::GuestTextTerm,
    &GameMan::OyajiMenuTerm,
    &GameMan::OyajiTextTerm,
    &GameMan::SettingMenuTerm,
    &GameMan::HelpTerm,
    &GameMan::CreditTerm,
};

void GameMan::PushMenu(MENU m) {
    menuStack.push_back(currentMenu);
    currentMenu = m;
    uiState = m != MENU_NONE ? UI_MENU : UI_FREE;
}

void GameMan::PopMenu() {
    if (menuStack.empty()) {
        engine::log("PopMenu on an empty menu stack");
        currentMenu = MENU_NONE;
    } else {
        currentMenu = menuStack.back();
        menuStack.pop_back();
    }
    uiState = currentMenu != MENU_NONE ? UI_MENU : UI_FREE;
}

void GameMan::SetMenu(MENU m) {
    if (uiState != UI_FREE) return;
    if (m < 0 || m >= MENU_COUNT || !MENU_OPEN[m]) return;
    (this->*MENU_OPEN[m])();
    // A menu that did not open leaves the stall as it was: no sound, ads kept.
    if (uiState != UI_MENU) return;
    if (adDelegate) adDelegate->HideAd();
    PlaySE("SE_Tap_Fix.ogg");
}

void GameMan::ButtonBackHandler(engine::Ref*, engine::ControlEvent) {
    if (IsEndingShown()) {
        EndingTerm();
        return;
    }
    if (uiState == UI_MENU) {
        if (currentMenu > MENU_NONE && currentMenu < MENU_COUNT && MENU_CLOSE[currentMenu]) {
            PlaySE("SE_Tap_Return.ogg");
            (this->*MENU_CLOSE[currentMenu])();
        }
        if (uiState == UI_FREE && adDelegate) adDelegate->ShowAd();
        paging = false;
        return;
    }
    if (uiState != UI_WINDOW) return;
    if (noticeShown) {
        PlaySE("SE_Tap_Return.ogg");
        if (propertyWindow) {
            propertyWindow->FadeOut();
            propertyWindow = nullptr;
            uiState = UI_FREE;
        }
    } else {
        // Back on a checkout takes the bill, as a touch would.
        TakeCheckout();
    }
}

FontWindow* GameMan::CreateWindow(WindowRequest* request) {
    (void)request;
    return nullptr;
}

//-----------------------------------------------------------------------------
// [SECTION] Touch, scrolling and paging
//-----------------------------------------------------------------------------

engine::ControlButton* GameMan::GetArrow(int i) const {
    engine::ControlButton* const arrows[4] = {arrowLeft, arrowRight, arrowUp, arrowDown};
    return i >= 0 && i < 4 ? arrows[i] : nullptr;
}

void GameMan::TouchScrollLayer(engine::Touch*, engine::Node*, bool) {}

void GameMan::AutoScrollLayer(engine::Node*, bool) {}

void GameMan::AutoScrollLeft() {}

void GameMan::AutoScrollRight() {}

void GameMan::ButtonLeftHandler(engine::Ref*, engine::ControlEvent) {}

void GameMan::ButtonRightHandler(engine::Ref*, engine::ControlEvent) {}

void GameMan::ButtonUpHandler(engine::Ref*, engine::ControlEvent) {}

void GameMan::ButtonDownHandler(engine::Ref*, engine::ControlEvent) {}

bool GameMan::TouchPager(engine::Touch*) {
    return false;
}

void GameMan::UpdatePager(int page) {
    currentPage = page;
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_SIIRE: stocking
//-----------------------------------------------------------------------------

void GameMan::SiireMenuInit() {}

void GameMan::SiireMenuTerm() {}

void GameMan::UpdateSiireFood() {}

void GameMan::ButtonSiireHandler(engine::Ref*, engine::ControlEvent) {}

//-----------------------------------------------------------------------------
// [SECTION] MENU_ODEN: ingredient catalogue
//-----------------------------------------------------------------------------

void GameMan::OdenMenuInit() {}

void GameMan::OdenMenuTerm() {}

FontWindow* GameMan::CreateOdenPropertyWindow(int) {
    return nullptr;
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_GUEST: guest list
//-----------------------------------------------------------------------------

void GameMan::GuestMenuInit() {}

void GameMan::GuestMenuTerm() {}

//-----------------------------------------------------------------------------
// [SECTION] MENU_GUEST_PERSONAL: one guest's profile
//-----------------------------------------------------------------------------

FontWindow* GameMan::CreateGuestPropertyBaseWindow(int, int, const char*) {
    return nullptr;
}

FontWindow* GameMan::CreateGuestPropertyWindow(int, int) {
    return nullptr;
}

void GameMan::GuestPersonalMenuInit(int) {}

void GameMan::GuestPersonalMenuTerm() {}

void GameMan::GuestPersonalSetTab(int) {}

void GameMan::TabHandler(engine::Ref*, engine::ControlEvent) {}

float GameMan::UpdateTabDisp(engine::Node*, const engine::Rect&) {
    return 0;
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_GUEST_TEXT: one story text
//-----------------------------------------------------------------------------

FontWindow* GameMan::CreateTextPropertyWindow(int) {
    return nullptr;
}

void GameMan::GuestTextInit(int) {}

void GameMan::GuestTextTerm() {}

//-----------------------------------------------------------------------------
// [SECTION] MENU_OYAJI: owner menu
//-----------------------------------------------------------------------------

void GameMan::OyajiMenuInit() {}

void GameMan::OyajiMenuTerm() {}

void GameMan::UpdateNewOyaji() {}

//-----------------------------------------------------------------------------
// [SECTION] MENU_OYAJI_TEXT: one owner line
//-----------------------------------------------------------------------------

void GameMan::OyajiTextInit(int) {}

void GameMan::OyajiTextTerm() {}

//-----------------------------------------------------------------------------
// [SECTION] MENU_SETTING: settings
//-----------------------------------------------------------------------------

void GameMan::SettingMenuInit() {}

void GameMan::SettingMenuTerm() {}

void GameMan::SettingHandler(engine::Ref*, engine::ControlEvent) {}

//-----------------------------------------------------------------------------
// [SECTION] MENU_HELP: help pages
//-----------------------------------------------------------------------------

void GameMan::HelpInit() {}

void GameMan::HelpTerm() {}

//-----------------------------------------------------------------------------
// [SECTION] MENU_CREDIT: credits
//-----------------------------------------------------------------------------

void GameMan::CreditInit() {}

void GameMan::CreditTerm() {}

//-----------------------------------------------------------------------------
// [SECTION] Endings
//-----------------------------------------------------------------------------

void GameMan::ExecEnding(int guest) {
    engine::log("ending of guest %d requested", guest);
}

void GameMan::EndingInit(int) {}

void GameMan::EndingTerm() {}

void GameMan::ButtonEndingHandler(engine::Ref*, engine::ControlEvent) {}
