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
#include "FontWindow.h"
#include "Food.h"
#include "GameShowAdDelegate.h"
#include "Guest.h"
#include "GuestMan.h"
#include "Kexmanager.h"
#include "KivroCore.h"
#include "LocalNotification.h"
#include "Number.h"
#include "PlayerRecord.h"
#include "Util.h"
#include "content/GameTexts.h"

#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string>

// Runs the game screen: it builds the scene, advances the game once a frame, and routes touches
// and the back key. Setup creates the record and the pictures; Update then drives the numbered
// frame steps. uiState decides who gets input: the free stall, a menu or a window. Menus nest
// through PushMenu and PopMenu, notices wait in windowRequests until the stall is free, and an
// ending overrides both while it is up. Money, pot and guest progress are kept in the record,
// which must exist before a menu is opened.
GameMan* GameMan::mySingleton = nullptr;
// Setup reads this key back and Save writes it, so a changed string would lose the passes still
// owed from an earlier run.
const char* const GameMan::BONUS_OWED_KEY = "BonusPassesOwed";
// Consulted in the constructor, so the seed has to be fixed before CreateInstance. A manager that
// already exists is reseeded with SeedRandom instead.
bool GameMan::hasFixedSeed = false;
uint32_t GameMan::fixedSeed = 0;

//-----------------------------------------------------------------------------
// [SECTION] Lifecycle
//-----------------------------------------------------------------------------

GameMan* GameMan::CreateInstance() {
    // The pointer is replaced without deleting what it pointed to; the mySingleton == this tests
    // in Destroy and the destructor keep a late end of the old manager from clearing the new one.
    // Because of autorelease, a parent or a retain must take the manager before the pool drains.
    // Setup does that by adding it to the layer.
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
    // With a fixed seed the results of Range repeat from run to run, as long as the calls come in
    // the same order. Otherwise the seed comes from the platform's random device.
    if (hasFixedSeed) {
        randomEngine.seed(fixedSeed);
    } else {
        std::random_device device;
        randomEngine.seed(device());
    }
    // Both managers exist from here on but are initialised in Setup, once there is a record,
    // because guests and balloons live in it.
    guestMan = new GuestMan();
    balloonMan = new BalloonMan();
}

GameMan::~GameMan() {
    engine::log("delete GameMan");
    // Saving comes first, while the record still exists. A manager that was not set up has no
    // record and writes nothing.
    if (record) {
        Save();
        delete record;
        record = nullptr;
    }
    delete balloonMan;
    balloonMan = nullptr;
    delete guestMan;
    guestMan = nullptr;
    // propertyWindow, checkoutWindow and billWindow are aliases of entries in this list, so they
    // are not deleted separately. The catalogue's windows have a list of their own, which
    // ReleaseOdenWindows frees.
    for (FontWindow* window : windows)
        delete window;
    windows.clear();
    ReleaseOdenWindows();
    for (FloatingCoin* coin : coins)
        delete coin;
    coins.clear();
    for (WindowRequest* request : windowRequests)
        delete request;
    windowRequests.clear();
    // A scene released without Destroy() must not leave a dangling singleton.
    if (mySingleton == this) mySingleton = nullptr;
}

// The order matters. gameLayer is set before BuildPot, which adds the pieces to it; the record
// exists before the pot and the money counter read it; the counter comes before BuildBanners,
// which borrows its digit texture. The owner entries come before UpdateNewOyaji, which walks them.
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
    // The stored number is taken over only when it is larger, so a higher count that Kexmanager
    // already holds is kept: stored 2 against a current 3 leaves 3.
    if (owed > kex->GetBonusOwed()) kex->SetBonusOwed(owed);
    gameLayer = layer;
    BuildPot();
    UpdatePotSprite();
    // A manager that already has a parent stays where it is, and without a layer it is not
    // attached to anything here.
    if (layer && !getParent()) layer->addChild(this, Z_GAME_MAN);
    BuildGaugeAndMoney();
    BuildBackButton(visible.height);
    BuildArrows();
    BuildBanners();
    balloonMan->Init();
    guestMan->Init();
    PlayBGM("BGM_Game.ogg");
    BindTouches(this);
    // On a first start the help opens over the stall. The free first pot is not filled here but in
    // HelpTerm, when the help closes. HelpInit reads no owner entries, so it may run before they
    // are built.
    if (record->data.firstPlay) HelpInit();
    BuildOwnerEntries();
    UpdateNewOyaji();
}

void GameMan::BuildPot() {
    // Back row first, the outer two of each row mirrored.
    static const float POT_X[POT_PIECES] = {-96, -12, 66, 150, -122, -22, 73, 173};
    for (int i = 0; i < POT_PIECES; ++i) {
        engine::Sprite* piece = engine::Sprite::create("oden/od1_01_01.png");
        // A picture that fails to load leaves a null in its slot instead of moving the others up,
        // so a piece's number stays tied to its position. UpdatePotSprite and PuffSteam test for
        // the null.
        potSprites[i] = piece;
        if (!piece) continue;
        // The first half of the pieces is the back row: smaller, higher on the screen and lower in
        // z, so that the front row overlaps it. The test i % 4 <= 1 mirrors the first two pieces
        // of a row; with eight pieces these are 0, 1, 4 and 5.
        bool backRow = i < POT_PIECES / 2;
        piece->setFlippedX(i % 4 <= 1);
        piece->setScale(backRow ? 0.84f : 1.0f);
        piece->setPosition(POT_X[i], backRow ? -187.0f : -224.0f);
        if (gameLayer) gameLayer->addChild(piece, Z_POT + i);
    }
}

void GameMan::BuildGaugeAndMoney() {
    using namespace engine;
    if (Sprite* meter = Sprite::create("system/meter.png")) {
        meter->setPosition(-160, 368);
        addChild(meter, Z_METER);
    }
    potGauge = Sprite::create("system/gauge.png");
    if (potGauge) {
        // The anchor on the left edge keeps that edge in place while RunFrameSteps narrows the
        // texture rectangle. A centred anchor would make the gauge shrink from both sides.
        potGauge->setAnchorPoint(Vec2(0, 0.5f));
        potGauge->setPosition(-252, 350);
        addChild(potGauge, Z_GAUGE);
    }
    moneyNode = Node::create();
    moneyNode->setPosition(-28, 390);
    addChild(moneyNode, Z_GAUGE);
    moneyNumber = Number::create();
    // Without a strip the digits are loaded from the picture file. This counter then supplies the
    // texture for the banner's counter and for the price in the stocking menu.
    InitMoneyDigits(moneyNumber, nullptr);
    moneyNumber->SetNumber(record->data.money);
    moneyNode->addChild(moneyNumber, 0);
}

void GameMan::BuildBackButton(float visibleHeight) {
    using namespace engine;
    backButton = kivro::Util::createButton("system/btn00_01.png");
    if (!backButton) return;
    backButton->setAnchorPoint(Vec2(0, 0.5f));
    GLView* view = Director::getInstance()->getOpenGLView();
    float scaleY = view ? view->getScaleY() : 1;
    // The ad's height is divided by the view's vertical scale to bring it to the units of the
    // layout. For a visible height of 960, an ad of 100 and a scale of 2, y becomes -480 + 50 + 60
    // = -370.
    float banner = kivro::KivroCore::getInstance()->getAdBannerHeight();
    // Just off the left edge, just above the ad banner.
    backButton->setPosition(SCREEN_LEFT - backButton->getContentSize().width,
                            -visibleHeight / 2 + banner / scaleY + 60);
    backButton->setZoomOnTouchDown(false);
    SetHighlightPicture(backButton, "system/btn00_02.png");
    backButton->addTouchUpInside(
        [this](Ref* sender, ControlEvent event) { ButtonBackHandler(sender, event); });
    backButton->setVisible(false);
    addChild(backButton, Z_CHROME);
}

void GameMan::BuildArrows() {
    using namespace engine;
    struct Arrow {
        ControlButton** member;
        float rotation;
        Vec2 pos;
        void (GameMan::*handler)(Ref*, ControlEvent);
    } arrows[4] = {{&arrowLeft, 180, Vec2(-288, 0), &GameMan::ButtonLeftHandler},
                   {&arrowRight, 0, Vec2(288, 0), &GameMan::ButtonRightHandler},
                   {&arrowUp, -90, Vec2(288, 320), &GameMan::ButtonUpHandler},
                   {&arrowDown, 90, Vec2(288, -320), &GameMan::ButtonDownHandler}};
    for (Arrow& a : arrows) {
        ControlButton* b = kivro::Util::createButton("system/arrow01.png");
        *a.member = b;
        if (!b) continue;
        b->setRotation(a.rotation);
        b->setPosition(a.pos);
        // Copied so that the lambda can capture it by value: the table and the reference into it
        // are gone by the time a button is tapped.
        auto handler = a.handler;
        b->addTouchUpInside(
            [this, handler](Ref* sender, ControlEvent event) { (this->*handler)(sender, event); });
        b->setVisible(false);
        addChild(b, Z_ARROWS);
    }
}

void GameMan::BuildBanners() {
    using namespace engine;
    for (int k = 0; k < BANNER_COUNT; ++k) {
        std::string file = "window/index0" + std::to_string(k + 1) + ".png";
        Sprite* banner = Sprite::create(file);
        banners[k] = banner;
        if (!banner) continue;
        banner->setAnchorPoint(Vec2(0, 0.5f));
        // Parked one full width left of the screen's edge, which is where slideOut stops and hides
        // a banner. The first slideIn therefore covers the same way as later ones.
        banner->setPosition(SCREEN_LEFT - banner->getContentSize().width, 336);
        banner->setVisible(false);
        addChild(banner, Z_CHROME);
    }
    // The stocking menu's banner shows the money too.
    bannerMoneyNumber = Number::create();
    // Needs moneyNumber, so BuildGaugeAndMoney must have run. The amount is filled in when the
    // stocking menu opens.
    InitMoneyDigits(bannerMoneyNumber, moneyNumber->GetTexture(0));
    bannerMoneyNumber->setPosition(512, 32);
    if (banners[0]) banners[0]->addChild(bannerMoneyNumber, 1);
}

// The game manager's own listener, and the ending's while one is shown: both
// hand every touch to the same three callbacks.
void GameMan::BindTouches(engine::Node* target) {
    using namespace engine;
    auto* listener = EventListenerTouchOneByOne::create();
    // Swallowing keeps a touch that OnTouchBegan claims from also reaching listeners below this
    // one.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return OnTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { OnTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { OnTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { OnTouchCancelled(t, e); };
    // This priority follows the drawing order and the life of the node. The ending's root lies
    // above the manager, so its listener is asked first, and the listener goes away when the root
    // is removed.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, target);
}

// Flattens the texts of the guests into one list, in guestOrder and then in table order; an id of
// 0 ends a guest's table. Texts without an owner line are left out. The position in this list is
// also the row number in the owner menu: OyajiMenuInit builds its rows from it and OnTouchEnded
// looks the tapped row up in it.
void GameMan::BuildOwnerEntries() {
    ownerEntries.clear();
    for (int g : guestOrder) {
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id != 0; ++d)
            if (d->ownerLine > 0) ownerEntries.push_back(d);
    }
}

// Zero stands last on the strip, so it starts at x 189, which is 21 * 9, while digit 5 starts at
// 21 * 4 = 84. Given a strip, the digits share that texture instead of naming the file.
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

const int REMINDER_COUNT = 6;
const char* const REMINDER_TEXTS[REMINDER_COUNT] = {
    "有许多客人已经等很久了喔。看一下店面的状况吧！",
    "好像增加了新的食材了喔？　回去店面看看情况吧！",
    "关东煮放太久要冷掉了！　赶紧去店面听听客人们的抱怨与心声吧！",
    "已经累积了客人们大量的抱怨了！　不知道有没有新的抱怨呢？　来去看看吧！",
    "差不多该去店面看看情况了吧？　也许有新的客人来光临也不一定喔？",
    "在关东煮店被道出的故事、让我们继续看下去！",
};

} // namespace

// The delay is the time left in the pot, cut to whole seconds, so the reminder comes due about
// when the pot runs empty. Without a record it is 0.
GameMan::Reminder GameMan::PickReminder() {
    // Drawn at every save with notifications on, so the random sequence does not
    // depend on whether anything schedules the reminder.
    Reminder reminder;
    reminder.text = REMINDER_TEXTS[Range(0, REMINDER_COUNT)];
    reminder.delaySeconds = record ? int(record->data.potTime) : 0;
    return reminder;
}

// Uses the tag under which Save requests the reminder, so it is that one which is withdrawn.
void GameMan::CancelReminder() {
    LocalNotification::cancel(REMINDER_TAG);
}

// Does nothing before Setup has made a record. With notifications on, a save requests the reminder
// again under the same tag, with the delay that fits the pot time of this moment, and uses up one
// random draw.
void GameMan::Save() {
    if (!record) return;
    if (kivro::KivroCore::getInstance()->isPush()) {
        Reminder reminder = PickReminder();
        LocalNotification::show(reminder.text, reminder.delaySeconds, REMINDER_TAG);
    }
    // Beside the record, not in it: its layout is fixed. The record's flush commits both.
    engine::KeyValueStore::getInstance()->setIntegerForKey(BONUS_OWED_KEY,
                                                           Kexmanager::getInstance()->GetBonusOwed());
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

// The upper bound is left out: Range(2, 5) gives 2, 3 or 4, and Range(0, n) is an index into n
// items. An empty or reversed range returns a without a draw, so the random sequence does not move
// on.
int GameMan::Range(int a, int b) {
    if (a >= b) return a;
    return engine::uniformInt(randomEngine, a, b - 1);
}

float GameMan::Range(float a, float b) {
    // Written as a negated comparison so that a NaN bound also ends here and returns a.
    if (!(a < b)) return a;
    float r = engine::uniformFloat(randomEngine, a, b);
    // The draw can round up onto b itself.
    return r < b ? r : a;
}

void GameMan::SeedRandom(uint32_t seed) {
    randomEngine.seed(seed);
}

// Has no effect on a manager that already exists; the constructor picks the seed up.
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

// Keeps the money between 0 and MONEY_MAX, then unlocks ingredients up to the level the new amount
// reaches. A jump over several thresholds unlocks them one by one, with a notice for each: at a
// foodCount of 4 and a level of 6, ingredients 4 and 5 arrive. foodCount is not lowered here, so
// money that goes down again locks nothing.
void GameMan::SetMoneyClamped(long long money) {
    if (!record) return;
    if (money < 0) money = 0;
    if (money > MONEY_MAX) money = MONEY_MAX;
    PlayerRecordData& d = record->data;
    d.money = int(money);
    int level = GetOdenLevel(d.money);
    while (d.foodCount < level) {
        // A new ingredient counts as chosen from the start, so it is already ticked when
        // SiireMenuInit copies foodChosen into the selection. foodCount is still the index of the
        // new ingredient here and is raised afterwards.
        d.foodChosen[d.foodCount] = 1;
        NewFoodArrival(d.foodCount);
        d.foodCount += 1;
    }
}

// Counts up from ingredient 0 and stops at the first threshold above the money, so it relies on
// thresholds that do not fall with the index. With thresholds of 0, 100 and 300, an amount of 250
// gives 2.
int GameMan::GetOdenLevel(int money) {
    int count = 0;
    while (count < Food::FOOD_NUM && Food::GetLevelUp(count) <= money)
        ++count;
    return count;
}

// Adds up the charges of the unlocked ingredients that are in the pot now. What is merely ticked
// for the next purchase does not count.
int GameMan::GetChargeUnit() const {
    if (!record) return 0;
    const PlayerRecordData& d = record->data;
    int unit = 0;
    for (int i = 0; i < d.foodCount && i < Food::FOOD_NUM; ++i)
        if (d.foodInPot[i]) unit += Food::GetCharge(i);
    return unit;
}

// Rounds up, so a pot with a little time left is still at level 1 and level 0 means empty. If
// there were 16 levels, a half-full pot would be at 8 and would stay there until its time had
// fallen to 7/16 of full. The negated test also sends a NaN to 0.
int GameMan::GetPotLevel(float potTime) {
    if (!(potTime > 0)) return 0;
    return int(std::ceil(POT_LEVELS * potTime / POT_FULL_TIME));
}

//-----------------------------------------------------------------------------
// [SECTION] Notice queue
//-----------------------------------------------------------------------------

void GameMan::NewGuestArrival(int guest) {
    // Zero points make the guest a known one, since GuestMenuInit treats a negative number as not
    // met yet. The record changes at once, while the window waits for its turn in the queue.
    if (record && guest >= 0 && guest < Guest::GUEST_COUNT) record->data.guestPoints[guest] = 0;
    windowRequests.push_back(new WindowRequest(WINDOW_NEW_GUEST, guest));
}

void GameMan::GuestRegularUp(int guest) {
    windowRequests.push_back(new WindowRequest(WINDOW_REGULAR_UP, guest));
}

void GameMan::NewTextArrival(int textId) {
    windowRequests.push_back(new WindowRequest(WINDOW_NEW_TEXT, textId));
    // The owner's flag is refreshed right away; it does not wait until the notice has been shown.
    UpdateNewOyaji();
}

void GameMan::NewFoodArrival(int food) {
    windowRequests.push_back(new WindowRequest(WINDOW_NEW_FOOD, food));
}

void GameMan::RequestEnding(int guest) {
    // An ending takes its place in the same queue, so notices queued before it are shown first.
    // CreateWindow then starts the ending instead of building a window.
    windowRequests.push_back(new WindowRequest(WINDOW_ENDING, guest));
}

//-----------------------------------------------------------------------------
// [SECTION] Guest events
//-----------------------------------------------------------------------------

bool GameMan::CanExit() const {
    // Waiting requests count as well: they are held in this object and not in the record, so
    // leaving now would lose them.
    return !IsEndingShown() && uiState == UI_FREE && windowRequests.empty();
}

bool GameMan::OnBackKey() {
    // False tells the caller that nothing was open and that the key is the caller's to handle. In
    // other cases the key does what the back button does; the null sender is fine because
    // ButtonBackHandler does not use it.
    if (!IsEndingShown() && uiState == UI_FREE) return false;
    ButtonBackHandler(nullptr, engine::ControlEvent::TOUCH_UP_INSIDE);
    return true;
}

// Shows two windows that leave uiState alone, so the stall stays usable while they are up. Nothing
// but the windows list refers to them: with a term of 2 they run out on their own, and
// UpdateWindows deletes them. Without a position for the seat the greeting goes to x 0.
void GameMan::StartGuestAppear(int guest, int seat) {
    const engine::Vec2* pos = Guest::GetPos(seat);
    FontWindow* welcome = FontWindow::create("window/win01.png", TEXT_WELCOME, 160, -240, 0, 0, 1);
    welcome->Attach(this, Z_GREETING);
    welcome->SetTerm(2.0f);
    windows.push_back(welcome);
    const char* line = Guest::GetAppear(guest);
    FontWindow* greeting =
        FontWindow::createWithTail("window/win01.png", line, pos ? int(pos->x) : 0, 144, 0, 0, 1);
    greeting->Attach(this, Z_GREETING);
    greeting->SetTerm(2.0f);
    windows.push_back(greeting);
}

void GameMan::StartGuestExit(int guest, int seat) {
    uiState = UI_WINDOW;
    // Zero is what tells a checkout from a queued notice. OnTouchBegan and ButtonBackHandler read
    // it to decide that a touch or the back key takes the bill.
    noticeShown = 0;
    checkoutSeat = seat;
    const engine::Vec2* pos = Guest::GetPos(seat);
    int guestX = pos ? int(pos->x) : 0;
    checkoutWindow =
        FontWindow::createWithTail("window/win02.png", Guest::GetCheck(guest), guestX, 256, 0, 0, 1);
    // An outer seat would push the body past the screen's edge: the body and its
    // text move in, the tail stays on the guest.
    if (engine::Sprite* body = checkoutWindow->GetBackground()) {
        float half = body->getContentSize().width / 2;
        float centre = float(guestX) + body->getPositionX();
        float edge = FontWindow::VISIBLE_HALF_WIDTH;
        // The distance that brings an overhanging side back to the edge. For a centre at 250, a
        // half width of 150 and an edge at 320, the right side lies at 400 and dx is -80. A body
        // that fits gives 0.
        float dx = centre + half > edge    ? edge - (centre + half)
                   : centre - half < -edge ? -edge - (centre - half)
                                           : 0;
        if (dx != 0) {
            checkoutWindow->setPosition(engine::Vec2(float(guestX) + dx, 256));
            // Moving the window took its children along. Those that are neither the body nor a
            // label, which leaves the tail, are moved back by the same dx, so the tail still
            // points at the guest.
            for (engine::Node* c : checkoutWindow->GetRoot()->getChildren())
                if (c != body && !dynamic_cast<engine::Label*>(c)) c->setPositionX(c->getPositionX() - dx);
        }
    }
    checkoutWindow->Attach(this, Z_CHECKOUT);
    windows.push_back(checkoutWindow);
    Guest* g = guestMan ? guestMan->GetGuest(seat) : nullptr;
    // The same GetCharge that TakeCheckout pays out later. A seat without a guest gives a bill of
    // 0.
    std::string bill = std::string(TEXT_BILL_HEAD) + std::to_string(g ? g->GetCharge() : 0) + TEXT_BILL_UNIT;
    billWindow = FontWindow::create("window/win04.png", bill.c_str(), 0, -336, 0, 0, 1);
    if (engine::Sprite* owner = engine::Sprite::create("chara/ch3_00.png")) {
        owner->setAnchorPoint(engine::Vec2(1, 0.5f));
        owner->setPosition(320, 0);
        billWindow->AddChild(owner, 1);
    }
    billWindow->Attach(this, Z_CHECKOUT);
    windows.push_back(billWindow);
}

void GameMan::TakeCheckout() {
    PlaySE("SE_Register.ogg");
    if (checkoutWindow) checkoutWindow->FadeOut();
    if (billWindow) billWindow->FadeOut();
    // The windows themselves live on in the list while they fade, until UpdateWindows deletes
    // them. Dropping the pointers here means that nothing can fade them a second time.
    checkoutWindow = nullptr;
    billWindow = nullptr;
    Guest* guest = guestMan ? guestMan->GetGuest(checkoutSeat) : nullptr;
    // Read before Exit is called for the seat below, while the guest to be charged is still
    // sitting there.
    int charge = guest ? guest->GetCharge() : 0;
    AddMoney(charge);
    auto* flying = new FloatingCoin;
    // The record already has the money; the coin only delays the display. It carries the new total
    // and not the amount paid: with 300 in the record and a bill of 50 it holds 350, which
    // LandCoins later puts on the counter.
    flying->value = record ? record->data.money : 0;
    // Without its picture the coin lands at once, so the counter still catches up.
    engine::Sprite* coin = gameLayer ? engine::Sprite::create("system/coin01.png") : nullptr;
    if (coin) {
        const engine::Vec2* pos = Guest::GetPos(checkoutSeat);
        coin->setPosition(pos ? *pos : engine::Vec2::ZERO);
        coin->runAction(engine::EaseOut::create(engine::MoveTo::create(0.5f, engine::Vec2(-300, 400)), 2));
        gameLayer->addChild(coin, Z_GAUGE);
        flying->node = coin;
    }
    coins.push_back(flying);
    if (guestMan) guestMan->Exit(checkoutSeat);
    uiState = UI_FREE;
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
    // Done after the frame steps because step 10 has to see the time drop below zero to notice
    // that the pot has just run out. The clamp lets the next frame start from exactly 0.
    if (record && record->data.potTime < 0) record->data.potTime = 0;
    CleanUpPictures(dt);
}

// A second after the stall is free again, so the layers that slide out are gone.
const float PICTURE_CLEANUP_DELAY = 1.0f;

// Counts down after the return to the free stall and then drops unused textures once. The change
// is found by comparing with the state of the previous frame. If a menu or window opens during the
// countdown, the count stands still, and the next return starts it afresh. Below zero means that
// no cleanup is pending.
void GameMan::CleanUpPictures(float dt) {
    if (uiState == UI_FREE && uiStateBefore != UI_FREE) pictureCleanupIn = PICTURE_CLEANUP_DELAY;
    uiStateBefore = uiState;
    if (pictureCleanupIn < 0 || uiState != UI_FREE || IsEndingShown()) return;
    pictureCleanupIn -= dt;
    if (pictureCleanupIn < 0) engine::TextureCache::getInstance()->removeUnusedTextures();
}

void GameMan::RunFrameSteps(float dt) {
    // An observer, if one is set, is told the number of the step that is about to run.
    Step(1);
    frameCount += 1;

    Step(2);
    double now = engine::Clock::now().toSeconds();
    // Elapsed time comes from the clock; the caller's dt is used only when there is no earlier
    // stamp. The stamp belongs to the record, so with a stored record the first frame also covers
    // the time since the game last ran, and pot, guests and balloons must cope with a dt of hours.
    if (record) {
        // The very first frame of a new record has nothing to measure against.
        if (record->data.lastRealTime != 0.0) dt = float(now - record->data.lastRealTime);
        record->data.lastRealTime = now;
    }
    // A clock that was set back gives a negative difference. The frame then counts as no time, and
    // as the stamp has been renewed already, the next frame measures normally.
    if (dt < 0) dt = 0;
    lastFrameTime = dt;

    Step(3);
    if (potGauge && record && potGauge->getTexture()) {
        engine::Texture2D* gauge = potGauge->getTexture();
        // The visible part is proportional to the time left: a picture 200 pixels wide shows 50 of
        // them with a quarter of the time to go. The pot time is lowered in step 10, so the gauge
        // shows the value of the frame before.
        float w = float(gauge->getPixelsWide()) * record->data.potTime / POT_FULL_TIME;
        potGauge->setTextureRect(engine::Rect(0, 0, w, float(gauge->getPixelsHigh())));
    }

    Step(4);
    AnimateBanners();

    Step(5);
    if (frameCount % 180 == 0) PuffSteam();

    Step(6);
    // One branch at most runs, so neither notices nor menus move while an ending is up. As long as
    // the roll action moves the layer, AutoScrollLayer must stay away, because both would set the
    // position. During a touch it is called but returns before moving anything.
    if (IsEndingShown()) {
        if (touching || endingLayer->getNumberOfRunningActions() == 0) AutoScrollLayer(endingLayer, false);
    } else if (uiState == UI_FREE) {
        ShowNextNotice();
    } else if (uiState == UI_MENU) {
        ScrollMenu();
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
        // The pot is redrawn when its level changes or when it has just run out, not on each
        // frame. With 0.01 left and a dt of 0.016 the time becomes -0.006, which lies between -dt
        // and 0. One frame later it goes from 0 to exactly -dt, which no longer counts, so an
        // empty pot is left alone.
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

// Moves a node left by a fifteenth of its width per call and hides it once it is fully past the
// edge. Being hidden also marks it as finished, so later calls return at once.
void slideOut(engine::Node* node) {
    if (!node || !node->isVisible()) return;
    float width = node->getContentSize().width;
    if (node->getPositionX() > GameMan::SCREEN_LEFT - width)
        node->setPositionX(node->getPositionX() - width / 15);
    if (node->getPositionX() <= GameMan::SCREEN_LEFT - width) node->setVisible(false);
}

// The counterpart of slideOut. It starts from wherever the node is, so one that is still sliding
// out turns round in place, and the last step is cut short to land exactly on SCREEN_LEFT.
void slideIn(engine::Node* node) {
    if (!node) return;
    if (!node->isVisible()) node->setVisible(true);
    if (node->getPositionX() < GameMan::SCREEN_LEFT) {
        float x = node->getPositionX() + node->getContentSize().width / 15;
        node->setPositionX(x < GameMan::SCREEN_LEFT ? x : GameMan::SCREEN_LEFT);
    }
}

} // namespace

// Menus merely set bannerIndex; the movement happens here over the following frames. -1 sends out
// the banners and the back button, and 0 to 4 bring in one banner together with the button.
void GameMan::AnimateBanners() {
    if (bannerIndex == -1) {
        for (engine::Sprite* banner : banners)
            slideOut(banner);
        slideOut(backButton);
    } else if (bannerIndex >= 0 && bannerIndex < 5) {
        slideIn(banners[bannerIndex]);
        slideIn(backButton);
    }
}

void GameMan::PuffSteam() {
    // Two to four puffs, as Range leaves out its upper bound.
    int puffs = Range(2, 5);
    for (int i = 0; i < puffs; ++i) {
        // All three draws happen whatever pictures exist, so the random sequence does not
        // depend on the resources.
        engine::Sprite* piece = potSprites[Range(0, POT_PIECES)];
        float x = Range(0.0f, 100.0f);
        float y = Range(16.0f, 32.0f);
        engine::Sprite* steam = piece ? engine::Sprite::create("oden/steam.png") : nullptr;
        if (!steam) continue;
        steam->setPosition(x, y);
        steam->setOpacity(0);
        // As a child of the piece the puff follows its place and scale, and it disappears with the
        // piece when UpdatePotSprite hides it.
        piece->addChild(steam, 1);
        // Fading in and out takes 3.75 + 11.25 = 15 seconds, just as long as the rise and the
        // growth, so the puff is invisible by the time RemoveSelf takes it away.
        steam->runAction(engine::Sequence::create(
            engine::Spawn::create(
                engine::MoveBy::create(15.0f, engine::Vec2(0, 160)), engine::ScaleTo::create(15.0f, 2.0f),
                engine::Sequence::create(engine::FadeTo::create(3.75f, 50), engine::FadeOut::create(11.25f))),
            engine::RemoveSelf::create()));
    }
}

void GameMan::ShowNextNotice() {
    // A notice must not appear under a finger or while the balloons are busy. The request stays in
    // the queue and is looked at again on the next frame.
    if (touching || (balloonMan && balloonMan->IsBusy()) || windowRequests.empty()) return;
    WindowRequest* request = windowRequests.front();
    windowRequests.pop_front();
    FontWindow* window = CreateWindow(request);
    delete request;
    // Null is normal for an ending, which has put up its own scene by now, and also comes back for
    // a request that cannot be shown. uiState is left alone, so the next request gets its turn on
    // a later frame.
    if (!window) return;
    propertyWindow = window;
    window->Attach(this, Z_NOTICE);
    windows.push_back(window);
    uiState = UI_WINDOW;
    noticeShown = 1;
}

void GameMan::LandCoins() {
    for (auto it = coins.begin(); it != coins.end();) {
        FloatingCoin* coin = *it;
        // A coin lands when its flight is over, or at once if it has no picture. The counter is
        // set to the coin's total and nothing is added up, so the last coin to land leaves its own
        // total on display.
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
            // A window can end on its own as well as through a handler, so the aliases are cleared
            // before the delete. Otherwise the back key could fade out a window that is already
            // gone.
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
    int contents[Food::FOOD_NUM];
    int count = 0;
    // Collects the ingredients from the highest index down, and the pieces below take them in
    // turn. With ingredients 2 and 5 in the pot the list is 5, 2 and the pieces show 5, 2, 5, 2
    // and so on.
    for (int i = Food::FOOD_NUM - 1; i >= 0; --i)
        if (r.foodInPot[i]) contents[count++] = i;
    // A pot with time but nothing in it can only come from a damaged save.
    if (r.potTime <= 0 || count == 0) {
        for (engine::Sprite* piece : potSprites)
            if (piece) piece->setVisible(false);
        return;
    }
    // The level first changes pictures and then hides pieces. With eight pieces, level 12 gives
    // the second picture to pieces 4 to 7, because 4 + 8 >= 12. At level 8 they all have it, and
    // at level 3 pieces 4 to 7 are hidden.
    int n = GetPotLevel(r.potTime);
    int k = 0;
    for (int p = 0; p < POT_PIECES; ++p) {
        engine::Sprite* piece = potSprites[p];
        if (!piece) continue;
        if (p > n) {
            piece->setVisible(false);
            continue;
        }
        piece->setVisible(true);
        // Pieces switch to the second picture one per level below full, the last piece first.
        Food::SetSpriteTexture(piece, contents[k], p + POT_PIECES >= n ? 1 : 0);
        k = (k + 1) % count;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Menu stack, back path and windows
//-----------------------------------------------------------------------------

const GameMan::MenuOp GameMan::MENU_OPEN[MENU_COUNT] = {
    nullptr,                   // MENU_NONE
    &GameMan::SiireMenuInit,   // MENU_SIIRE
    &GameMan::OdenMenuInit,    // MENU_ODEN
    &GameMan::GuestMenuInit,   // MENU_GUEST
    nullptr,                   // MENU_GUEST_PERSONAL: from the guest list
    nullptr,                   // MENU_GUEST_TEXT: from a profile
    &GameMan::OyajiMenuInit,   // MENU_OYAJI
    nullptr,                   // MENU_OYAJI_TEXT: from the owner menu
    &GameMan::SettingMenuInit, // MENU_SETTING
    nullptr,                   // MENU_HELP: from the settings or the first start
    nullptr,                   // MENU_CREDIT: from the settings or the last ending
};

// Indexed by MENU like MENU_OPEN, so an entry has to keep the position of its menu. The stall has
// nothing to close. ButtonBackHandler calls through this table, and a closing method is expected
// to call PopMenu itself.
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

// Keeps the menu to return to before switching. Going from the stall to the guest list and on to a
// profile leaves MENU_NONE and MENU_GUEST on the stack, so two PopMenu calls lead back to the free
// stall.
void GameMan::PushMenu(MENU m) {
    menuStack.push_back(currentMenu);
    currentMenu = m;
    uiState = m != MENU_NONE ? UI_MENU : UI_FREE;
}

// Derives uiState from the menu it returns to, so callers can test uiState afterwards to learn
// whether they are back at the stall. An empty stack is logged and treated as a return to the
// stall.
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
    int index = int(m);
    // A null entry marks a menu that is reached from somewhere else, so a request to open it from
    // the stall is ignored.
    if (index <= MENU_NONE || index >= MENU_COUNT || !MENU_OPEN[index]) return;
    // Through a local: GCC's bounds sanitizer misreads a member-pointer call
    // made straight from an array element of a class with a vtable.
    MenuOp open = MENU_OPEN[index];
    (this->*open)();
    // A menu that did not open leaves the stall as it was: no sound, ads kept.
    if (uiState != UI_MENU) return;
    if (adDelegate) adDelegate->HideAd();
    PlaySE("SE_Tap_Fix.ogg");
}

// Goes back by one level and takes the topmost thing first: an ending before the menu beneath it,
// then a menu, then a window. On the free stall it does nothing.
void GameMan::ButtonBackHandler(engine::Ref*, engine::ControlEvent) {
    if (IsEndingShown()) {
        EndingTerm();
        // The ending's listener held any touch in progress; its end will not come.
        touching = false;
        dragging = false;
        return;
    }
    if (uiState == UI_MENU) {
        int index = int(currentMenu);
        if (index > MENU_NONE && index < MENU_COUNT && MENU_CLOSE[index]) {
            PlaySE("SE_Tap_Return.ogg");
            MenuOp close = MENU_CLOSE[index];
            (this->*close)();
        }
        // Closing an inner menu leaves uiState at UI_MENU, so the ads come back only when the
        // stall is reached. SetMenu had hidden them.
        if (uiState == UI_FREE && adDelegate) adDelegate->ShowAd();
        paging = false;
        return;
    }
    if (uiState != UI_WINDOW) return;
    // A notice is released by fading it and freeing uiState, which lets ShowNextNotice bring up
    // the next one. If no window is held any more, the state is not touched.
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

namespace {

// Windows' close buttons sit at this y.
const float CLOSE_BUTTON_Y = -380;
// The owner reply panel's frame, inside its picture's edge.
const float REPLY_PANEL_BORDER = 10;

// Lets CreateWindow work out where the top of the close button will be before that button has been
// made. A picture that cannot be loaded counts as having no height.
float closeButtonHalfHeight() {
    engine::Texture2D* t = engine::TextureCache::getInstance()->addImage("system/btn07_01.png");
    return t ? float(t->getPixelsHigh()) / 2 : 0;
}

// What each request type yields, indexed by its type.
enum RequestBody {
    BODY_NEW_GUEST,
    BODY_REGULAR_GUEST,
    BODY_TEXT,
    BODY_ODEN,
    BODY_GUEST_TEXT,
    BODY_OWNER_TEXT,
    BODY_ENDING
};

struct RequestKind {
    RequestBody body;
    const char* sound;
    const char* banner;
    // The label under the body; the guest's introduction when introText is set.
    const char* text;
    bool introText;
};

// The request type is the index into this table, so the rows have to stay in the order of the
// WINDOW_ types. CreateWindow takes its upper limit from the table's size.
const RequestKind REQUEST_KINDS[7] = {
    {BODY_NEW_GUEST, "Vo_Welcom1.ogg", "system/eff01_01.png", nullptr, true},
    {BODY_REGULAR_GUEST, "SE_TrainHorn.ogg", "system/eff01_04.png", TEXT_STAY_LONGER, false},
    {BODY_TEXT, "SE_RailCrossing.ogg", "system/eff01_02.png", nullptr, false},
    {BODY_ODEN, "SE_TrainHorn.ogg", "system/eff01_03.png", nullptr, false},
    {BODY_GUEST_TEXT, nullptr, nullptr, nullptr, false},
    {BODY_OWNER_TEXT, nullptr, nullptr, nullptr, false},
    {BODY_ENDING, nullptr, nullptr, nullptr, false},
};

void alignLeft(engine::Label* label) {
    if (label) label->setAlignment(engine::TextHAlignment::LEFT);
}

} // namespace

// Builds the window for a request but neither attaches it nor puts it into the windows list; both
// are up to the caller, who also keeps ownership of the request. Null comes back for an ending, an
// unknown type, a guest or ingredient out of range, and a text that has no entry.
FontWindow* GameMan::CreateWindow(WindowRequest* request) {
    using namespace engine;
    if (!request || request->type < 0 ||
        request->type >= int(sizeof REQUEST_KINDS / sizeof REQUEST_KINDS[0])) {
        engine::log("window request of unknown type %d", request ? request->type : -1);
        return nullptr;
    }
    const RequestKind& kind = REQUEST_KINDS[request->type];
    int param = request->param;
    bool guestParam = kind.body == BODY_NEW_GUEST || kind.body == BODY_REGULAR_GUEST;
    if (guestParam && (param < 0 || param >= Guest::GUEST_COUNT)) {
        engine::log("window request for unknown guest %d", param);
        return nullptr;
    }
    if (kind.body == BODY_ODEN && (param < 0 || param >= Food::FOOD_NUM)) {
        engine::log("window request for unknown ingredient %d", param);
        return nullptr;
    }
    // Placed after the checks, so a request with a bad type, guest or ingredient is dropped
    // without a sound.
    if (kind.sound) PlaySE(kind.sound);

    FontWindow* window = nullptr;
    switch (kind.body) {
    case BODY_NEW_GUEST:
        window = CreateGuestPropertyWindow(param, 0);
        break;
    case BODY_REGULAR_GUEST:
        // The request carries just the guest. The level is worked out from the points at the
        // moment the window is built, which may be higher than when the notice was queued.
        window = CreateGuestPropertyWindow(
            param, Guest::GetRegularLevel(record ? record->data.guestPoints[param] : 0));
        break;
    case BODY_TEXT:
    case BODY_OWNER_TEXT:
        window = CreateTextPropertyWindow(param);
        break;
    case BODY_GUEST_TEXT:
        window = CreateTextPropertyWindow(param);
        if (window) window->OffsetChildren(0, -16);
        break;
    case BODY_ODEN:
        window = CreateOdenPropertyWindow(param);
        break;
    case BODY_ENDING:
        // The ending puts its own nodes on the screen, so there is no window to hand back.
        // Returning null keeps ShowNextNotice from switching to UI_WINDOW.
        ExecEnding(param);
        return nullptr;
    }
    // A text id without a record has no body; nothing below has anything to add to.
    if (!window) {
        engine::log("window request %d: nothing to show for %d", request->type, param);
        return nullptr;
    }

    if (kind.body == BODY_OWNER_TEXT) {
        const BalloonData* text = BalloonMan::GetBalloonData(param);
        Sprite* panel = Sprite::create("window/win04.png");
        if (panel) {
            panel->setAnchorPoint(Vec2(0.5f, 0));
            panel->setPosition(0, -384);
            window->AddChild(panel, 1);
        }
        int line = text ? text->ownerLine : 0;
        // A line number outside the table falls back to entry 0, so OWNER_LINES is not read past
        // its end.
        if (line < 0 || line >= OWNER_LINE_COUNT) line = 0;
        Label* reply = window->AddLabel(OWNER_LINES[line], -56, -256, 2);
        alignLeft(reply);
        // A four-line reply would touch the panel's top border: it moves down,
        // but not onto the close button below it.
        if (panel && reply) {
            const float margin = 2;
            float roomTop = panel->getBoundingBox().getMaxY() - REPLY_PANEL_BORDER - margin;
            float roomBottom = CLOSE_BUTTON_Y + closeButtonHalfHeight() + margin;
            engine::Rect box = reply->getBoundingBox();
            // Takes the smaller of two distances: how far the text stands above its allowed top,
            // and how much room it has left below. At 8 too high with 5 free it moves by 5, and
            // with nothing free it stays where it is.
            float down = std::min(box.getMaxY() - roomTop, box.getMinY() - roomBottom);
            if (box.getMaxY() > roomTop && down > 0) reply->setPositionY(reply->getPositionY() - down);
        }
        if (Sprite* owner = Sprite::create("chara/ch3_00.png")) {
            owner->setAnchorPoint(Vec2(1, 0));
            owner->setPosition(320, -384);
            owner->setScale(0.85f);
            window->AddChild(owner, 2);
            // A long reply moves left, clear of the owner, as far as the panel's inner edge.
            float over = reply->getBoundingBox().getMaxX() - (owner->getBoundingBox().getMinX() - 4);
            // -300 stands for the panel's inner left edge. If the text ends at x 250 and the owner
            // begins at 240, over is 250 - 236 = 14, and the text moves left by 14 or by whatever
            // smaller room is left.
            float room = reply->getBoundingBox().getMinX() - (-300);
            if (over > 0) reply->setPositionX(reply->getPositionX() - std::min(over, std::max(0.0f, room)));
        }
    }

    const char* text = kind.introText ? Guest::GetIntro(param) : kind.text;
    if (text) alignLeft(window->AddLabel(text, 0, -96, 1));

    if (kind.banner) {
        // Both branches shift the body down by 80, so the layout is the same whether or not the
        // banner's picture loads. The banner opens from zero width, waits a moment and then rises
        // to y 368.
        if (Sprite* banner = Sprite::create(kind.banner)) {
            banner->setScaleX(0);
            banner->setPosition(0, 240);
            window->AddChild(banner, 3);
            window->OffsetChildren(0, -80);
            banner->runAction(Sequence::create(
                DelayTime::create(0.25f), EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)),
                DelayTime::create(0.5f), EaseOut::create(MoveTo::create(0.25f, Vec2(0, 368)), 2)));
        } else {
            window->OffsetChildren(0, -80);
        }
    }

    // Added after the OffsetChildren calls above, so the button stays at CLOSE_BUTTON_Y for all
    // kinds of window. The owner's reply was fitted against that fixed place.
    if (ControlButton* close = CreateCloseButton()) {
        close->setPosition(0, CLOSE_BUTTON_Y);
        window->AddChild(close, 1);
    }
    return window;
}

void GameMan::SetHighlightPicture(engine::ControlButton* button, const char* file) {
    engine::Texture2D* t = engine::TextureCache::getInstance()->addImage(file);
    if (!button || !t) return;
    // The same rectangle serves as the picture's area and as its stretchable centre, so no border
    // of its own is kept apart.
    engine::Rect whole(engine::Vec2::ZERO, t->getContentSize());
    button->setBackgroundSpriteForState(engine::Scale9Sprite::create(file, whole, whole),
                                        engine::ControlButton::State::HIGH_LIGHTED);
}

engine::ControlButton* GameMan::CreateCloseButton() {
    engine::ControlButton* close = kivro::Util::createButton("system/btn07_01.png");
    if (!close) return nullptr;
    // A window fading out keeps its button on screen: a second tap must not close
    // the next window or pop a second menu level.
    close->addTouchUpInside([this](engine::Ref* sender, engine::ControlEvent event) {
        auto* button = static_cast<engine::ControlButton*>(sender);
        if (!button->isEnabled()) return;
        button->setEnabled(false);
        ButtonBackHandler(sender, event);
    });
    return close;
}

//-----------------------------------------------------------------------------
// [SECTION] Touch, scrolling and paging
//-----------------------------------------------------------------------------

namespace {

const float PAGE_WIDTH = 640.0f;
const float HALF_PAGE = 320.0f;
// A touch that moves farther than 12 points is a drag, not a tap.
const float DRAG_THRESHOLD_SQ = 144.0f;
// While a finger drags, scrollVelocity is the step of the last move event; when coasting, the same
// number is added once a frame. This limit is compared with the last step before the finger was
// lifted.
const float FLICK_STEP = 10.0f;
const float SCROLL_DECAY = 0.95f;
// A squared speed, so coasting stops below about 1.58 points a frame, and a strip then begins to
// snap to a page.
const float SCROLL_STOP_SQ = 2.5f;
// 640 / 30: a page turn or a snap crosses a page in half a second.
const float PAGE_SPEED = 21.333334f;
const float ARROW_IMPULSE = 10.1f;

// Turns a strip's x, which runs from 0 down to negative values, into a page number that changes
// halfway between pages. x = -319 is still page 0; x = -320 gives -640 / 640 = -1 and so page 1,
// which lasts until x reaches -960.
int pageOf(float x) {
    return -int((x - HALF_PAGE) / PAGE_WIDTH);
}

void show(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

bool visible(const engine::Node* node) {
    return node && node->isVisible();
}

// Scrolling of each menu, indexed by MENU.
enum ScrollKind { SCROLL_NONE, SCROLL_STRIP, SCROLL_LIST };
// Rows have to follow the order of MENU. A strip moves sideways by pages, a list moves up and down
// within scrollLimit, and a menu without scrolling gets no content from ScrollContent.
const ScrollKind MENU_SCROLL[GameMan::MENU_COUNT] = {
    SCROLL_NONE,  // MENU_NONE
    SCROLL_STRIP, // MENU_SIIRE
    SCROLL_STRIP, // MENU_ODEN
    SCROLL_STRIP, // MENU_GUEST
    SCROLL_LIST,  // MENU_GUEST_PERSONAL: the current tab, tabs 1..3
    SCROLL_NONE,  // MENU_GUEST_TEXT
    SCROLL_LIST,  // MENU_OYAJI
    SCROLL_NONE,  // MENU_OYAJI_TEXT
    SCROLL_NONE,  // MENU_SETTING
    SCROLL_STRIP, // MENU_HELP
    SCROLL_NONE,  // MENU_CREDIT
};

} // namespace

engine::ControlButton* GameMan::GetArrow(int i) const {
    engine::ControlButton* const arrows[4] = {arrowLeft, arrowRight, arrowUp, arrowDown};
    return i >= 0 && i < 4 ? arrows[i] : nullptr;
}

// Names the node that dragging and coasting should move in the current menu, and tells the
// direction through horizontal. Null means that nothing scrolls, as on the profile's first tab.
// The outer check returns before horizontal is set, so callers give it a value first.
engine::Node* GameMan::ScrollContent(bool& horizontal) const {
    if (currentMenu <= MENU_NONE || currentMenu >= MENU_COUNT) return nullptr;
    horizontal = MENU_SCROLL[currentMenu] == SCROLL_STRIP;
    switch (currentMenu) {
    case MENU_GUEST_PERSONAL:
        return currentTab > 0 && currentTab < 4 ? tabLayers[currentTab] : nullptr;
    case MENU_HELP:
        return helpStrip ? helpStrip : menuContent;
    default:
        return MENU_SCROLL[currentMenu] != SCROLL_NONE ? menuContent : nullptr;
    }
}

// Returns the index of the first visible item under the touch, or -1. Bounding boxes are given in
// the parent's space, so the point is converted for the parent of each item. Hidden items are
// passed over, which is why locked ingredients and unknown guests cannot be tapped.
int GameMan::HitItem(engine::Touch* touch, engine::Sprite* const* items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        engine::Sprite* item = items[i];
        if (!item || !item->isVisible() || !item->getParent()) continue;
        engine::Vec2 p = item->getParent()->convertToNodeSpace(touch->getLocation());
        if (item->getBoundingBox().containsPoint(p)) return int(i);
    }
    return -1;
}

int GameMan::ItemTest(engine::Touch* touch) const {
    switch (currentMenu) {
    case MENU_SIIRE:
        return HitItem(touch, siireItems, Food::FOOD_NUM);
    case MENU_GUEST:
        return HitItem(touch, guestCells, Guest::GUEST_COUNT);
    case MENU_GUEST_PERSONAL:
        // The first tab holds the introduction and has no rows; tabs 1 to 3 use tabItems 0 to 2.
        if (currentTab < 1 || currentTab > 3) return -1;
        return HitItem(touch, tabItems[currentTab - 1].data(), tabItems[currentTab - 1].size());
    case MENU_OYAJI:
        return HitItem(touch, ownerItems.data(), ownerItems.size());
    default:
        return -1;
    }
}

// Returning true claims the touch, so its moves and its end are delivered here as well. After
// false no end follows, so touching must not be set on those paths. That is the case for a tap on
// a page dot and for a touch on the free stall.
bool GameMan::OnTouchBegan(engine::Touch* touch, engine::Event*) {
    engine::Vec2 p = convertToNodeSpace(touch->getLocation());
    if (IsEndingShown()) {
        dragging = false;
        paging = false;
        lastTouch = p;
        touching = true;
        pageFlipped = false;
        scrollVelocity = engine::Vec2::ZERO;
        // A finger on the ending holds the roll still and can drag the layer; OnTouchEnded lets
        // the roll go on from where the layer is by then.
        PauseEndingRoll();
        return true;
    }
    if (uiState == UI_WINDOW) {
        // A queued window only swallows the touch: its own button closes it.
        if (noticeShown == 0) TakeCheckout();
        return true;
    }
    if (uiState == UI_MENU) {
        touchedIndex = -1;
        lastTouch = p;
        if (paging) {
            // A touch during a page turn grabs the strip.
            dragging = true;
            paging = false;
        } else {
            // A tap on a dot starts the page turn by itself and is not claimed. If touching were
            // set, AutoScrollLayer would wait for the finger before moving the strip.
            if ((currentMenu == MENU_SIIRE || currentMenu == MENU_GUEST) && TouchPager(touch)) return false;
            touchedIndex = ItemTest(touch);
        }
        touching = true;
        pageFlipped = false;
        scrollVelocity = engine::Vec2::ZERO;
        return true;
    }
    // On the free stall the position goes straight to the balloons.
    if (balloonMan) balloonMan->Touched(p);
    return false;
}

void GameMan::OnTouchMoved(engine::Touch* touch, engine::Event*) {
    if (IsEndingShown()) {
        TouchScrollLayer(touch, endingLayer, false);
        return;
    }
    if (uiState == UI_MENU) {
        bool horizontal = false;
        if (engine::Node* content = ScrollContent(horizontal)) TouchScrollLayer(touch, content, horizontal);
        return;
    }
    // A touch that begins on the free stall is not claimed and sends no moves. This line serves a
    // touch claimed earlier whose menu or window has gone since, for instance the tap that took a
    // bill and then slides over balloons.
    if (uiState == UI_FREE && balloonMan) balloonMan->Touched(convertToNodeSpace(touch->getLocation()));
}

void GameMan::OnTouchEnded(engine::Touch*, engine::Event*) {
    if (IsEndingShown()) {
        ResumeEndingRoll();
        touching = false;
        return;
    }
    if (uiState == UI_MENU) {
        // A tap is a touch that began on an item and did not turn into a drag. The end position
        // does not matter, as a finger that stays within the threshold is taken to be still on the
        // item.
        bool tap = touching && !dragging && touchedIndex != -1;
        int index = touchedIndex;
        touchedIndex = -1;
        switch (currentMenu) {
        case MENU_SIIRE:
            if (tap && index < Food::FOOD_NUM) {
                // The tap only changes the working selection. foodChosen and foodInPot in the
                // record follow when the purchase goes through, so leaving the menu drops the
                // change.
                selection[index] = selection[index] ? 0 : 1;
                Food::SetSiireSprite(siireItems[index], selection[index] != 0);
                PlaySE("SE_Tap_Fix.ogg");
                UpdateSiireFood();
            } else {
                FlickRule();
            }
            break;
        case MENU_GUEST:
            if (tap && index < Guest::GUEST_COUNT) {
                if (guestCells[index]) guestCells[index]->removeChildByTag(TAG_NEW_MARK);
                PlaySE("SE_Tap_Fix.ogg");
                touching = false;
                // The index is the cell's place in the list; guestOrder turns it into the guest
                // number that the record and the profile use.
                GuestPersonalMenuInit(guestOrder[index]);
            } else {
                FlickRule();
            }
            break;
        case MENU_ODEN:
        case MENU_HELP:
            FlickRule();
            break;
        case MENU_GUEST_PERSONAL:
            if (tap && currentTab >= 1 && currentTab <= 3 &&
                size_t(index) < tabItems[currentTab - 1].size()) {
                if (engine::Sprite* item = tabItems[currentTab - 1][size_t(index)])
                    item->removeChildByTag(TAG_NEW_MARK);
                // A placeholder has no item sprite and cannot be hit, so the row found here
                // belongs to a collected text. GetTabRecord counts rows the same way as the
                // profile does when it builds them.
                if (const BalloonData* text = GetTabRecord(profileGuest, currentTab, index)) {
                    PlaySE("SE_Tap_Fix.ogg");
                    touching = false;
                    GuestTextInit(text->id);
                }
            }
            break;
        case MENU_OYAJI:
            if (tap && size_t(index) < ownerItems.size() && size_t(index) < ownerEntries.size()) {
                if (ownerItems[size_t(index)]) ownerItems[size_t(index)]->removeChildByTag(TAG_NEW_MARK);
                PlaySE("SE_Tap_Fix.ogg");
                touching = false;
                OyajiTextInit(ownerEntries[size_t(index)]->id);
            }
            break;
        case MENU_CREDIT:
            // Lifting the finger anywhere on the credits closes them, whether it was a tap or a
            // drag.
            touching = false;
            CreditTerm();
            break;
        default:
            break;
        }
    }
    touching = false;
}

void GameMan::OnTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // A cancelled touch ends like any other, but selects nothing.
    touchedIndex = -1;
    OnTouchEnded(touch, event);
}

void GameMan::FlickRule() {
    if (!touching || !dragging) return;
    // The stored step would carry the strip beyond the page the finger has just reached. With a
    // speed of zero AutoScrollLayer begins to snap on its next call. Without a crossing, a fast
    // flick turns one page, and a slow drag coasts and then snaps.
    if (pageFlipped) {
        // The drag crossed a boundary already: snap to the nearest page.
        scrollVelocity.x = 0;
    } else if (scrollVelocity.x > FLICK_STEP) {
        AutoScrollLeft();
    } else if (scrollVelocity.x < -FLICK_STEP) {
        AutoScrollRight();
    }
}

// The frame's scrolling for the open menu. The rows of a profile tab are shown or hidden for the
// present position first, then the content coasts, snaps or turns its page.
void GameMan::ScrollMenu() {
    if (currentMenu == MENU_GUEST_PERSONAL && tabLayers[currentTab])
        UpdateTabDisp(tabLayers[currentTab], TAB_VIEW);
    bool horizontal = false;
    if (engine::Node* content = ScrollContent(horizontal)) AutoScrollLayer(content, horizontal);
    // The help closes itself on reaching its last, empty page.
    if (currentMenu == MENU_HELP && currentPage + 1 == pageCount) HelpTerm();
}

// Moves content along with the finger. Positions are taken in the manager's space, like the
// lastTouch stored by OnTouchBegan, and not in that of the moving content, which would shift under
// the finger.
void GameMan::TouchScrollLayer(engine::Touch* touch, engine::Node* content, bool horizontal) {
    if (!touching || !content) return;
    engine::Vec2 p = convertToNodeSpace(touch->getLocation());
    engine::Vec2 pos = content->getPosition();
    // The threshold is tested on the finger's travel; only the step applied to the
    // content loses its part toward the outside at the ends.
    engine::Vec2 travel = p - lastTouch;
    engine::Vec2 d = travel;
    if (!dragging) {
        // A travel of 8 by 8 points gives 128 and is still a tap, while 9 by 9 gives 162 and
        // starts a drag. This event only sets the flag; the content moves from the next one on, so
        // it does not jump by the threshold.
        if (travel.x * travel.x + travel.y * travel.y > DRAG_THRESHOLD_SQ) dragging = true;
    } else if (horizontal) {
        // The strip's position on its last page: with three pages it is -1280. Dragging stops
        // there and at 0.
        float lowest = float(1 - pageCount) * PAGE_WIDTH;
        if ((pos.x >= 0 && d.x > 0) || (pos.x <= lowest && d.x < 0)) d.x = 0;
        int oldPage = pageOf(pos.x);
        // Keeps the step after it was cut at the ends, so pulling against an end does not build up
        // a speed that FlickRule would take for a flick.
        scrollVelocity = engine::Vec2(d.x, 0);
        pos.x = std::min(0.0f, std::max(lowest, pos.x + d.x));
        content->setPosition(pos);
        int newPage = pageOf(pos.x);
        // Remembered until the finger is lifted: a drag that has crossed a page boundary must not
        // turn another page on release.
        if (newPage != oldPage) {
            PlaySE("SE_Tap_FeedPage.ogg");
            UpdatePager(newPage);
            pageFlipped = true;
        }
    } else {
        float limit = float(scrollLimit);
        if ((pos.y <= 0 && d.y < 0) || (pos.y >= limit && d.y > 0)) d.y = 0;
        scrollVelocity = engine::Vec2(0, d.y);
        pos.y = std::min(limit, std::max(0.0f, pos.y + d.y));
        content->setPosition(pos);
    }
    // Until the drag starts, lastTouch stays at the first point, so slow small moves still add up
    // to the threshold. From then on it follows the finger and the steps are differences between
    // events.
    if (dragging) lastTouch = p;
}

// Runs once a frame on the scrolling content. It updates the arrows, then does one of three
// things: carries on a page turn, snaps a slow strip to the nearest page, or coasts. dragging
// stays set after the finger is lifted and is what keeps coasting and snapping alive; once both
// flags are clear the content rests.
void GameMan::AutoScrollLayer(engine::Node* content, bool horizontal) {
    if (!content) return;
    engine::Vec2 pos = content->getPosition();
    float lowest = float(1 - pageCount) * PAGE_WIDTH;
    float limit = float(scrollLimit);
    if (horizontal) {
        currentPage = pageOf(pos.x);
        // An arrow shows only when there is a page on its side, judged from more than half a page
        // away. AutoScrollLeft and AutoScrollRight test the arrow's visibility, so this also keeps
        // targetPage within the strip.
        show(arrowLeft, pos.x < -HALF_PAGE);
        show(arrowRight, pos.x > lowest + HALF_PAGE);
        show(arrowUp, false);
        show(arrowDown, false);
    } else if (!IsEndingShown()) {
        currentPage = 0;
        show(arrowLeft, false);
        show(arrowRight, false);
        show(arrowUp, pos.y > 0);
        show(arrowDown, pos.y < limit);
    }
    // The arrows above are brought up to date even under a finger, but the position is then left
    // to TouchScrollLayer.
    if (touching || (!paging && !dragging)) return;

    // Snaps and page turns act on this copy; the stored velocity keeps decaying.
    engine::Vec2 v = scrollVelocity;
    if (paging) {
        if (horizontal) {
            // Page 1 lies at x -640. From 0 the strip moves by 21.33 a frame until the product
            // below is no longer positive, which means that this step would reach or pass the
            // target. The step is then cut to the remaining distance, so the strip stops exactly
            // on the page.
            float target = -PAGE_WIDTH * float(targetPage);
            if (pos.x > target) v.x = -PAGE_SPEED;
            if (pos.x < target) v.x = PAGE_SPEED;
            // Arrived, or the step would pass the target. (On the target already
            // counts as arrived, so a turn never waits for a step that cannot come.)
            if ((pos.x - target) * (pos.x + v.x - target) <= 0) {
                paging = false;
                dragging = false;
                v.x = target - pos.x;
            }
        } else {
            paging = false;
            dragging = false;
        }
    } else if (v.x * v.x + v.y * v.y < SCROLL_STOP_SQ) {
        v = engine::Vec2::ZERO;
        if (horizontal) {
            // c is the offset within a page, brought above -640. At x -900 it is -260, which is
            // less than half a page, so the strip goes right to -640. At x -1000 it is -360 and
            // the strip goes left to -1280. This agrees with the page that pageOf gives.
            float c = pos.x;
            while (c <= -PAGE_WIDTH)
                c += PAGE_WIDTH;
            if (c < -HALF_PAGE) {
                v.x = -PAGE_SPEED;
                if (c + v.x < -PAGE_WIDTH) {
                    v.x = -PAGE_WIDTH - c;
                    dragging = false;
                }
            } else if (c < 0) {
                v.x = PAGE_SPEED;
                if (c + v.x > 0) {
                    v.x = -c;
                    dragging = false;
                }
            } else {
                dragging = false;
            }
        } else {
            paging = false;
            dragging = false;
        }
    }

    if (horizontal) {
        if ((pos.x >= 0 && v.x > 0) || (pos.x <= lowest && v.x < 0)) v.x = 0;
        pos.x += v.x;
        // Reaching either end finishes everything at once: the position is set to the end, the
        // speed is dropped and both flags are cleared, so nothing pushes against the end on later
        // frames.
        if (pos.x >= 0) {
            pos.x = 0;
            scrollVelocity.x = 0;
            dragging = false;
            paging = false;
        }
        if (pos.x <= lowest) {
            pos.x = lowest;
            scrollVelocity.x = 0;
            dragging = false;
            paging = false;
        }
        UpdatePager(pageOf(pos.x));
    } else {
        if ((pos.y <= 0 && v.y < 0) || (pos.y >= limit && v.y > 0)) v.y = 0;
        pos.y += v.y;
        if (pos.y <= 0) {
            pos.y = 0;
            scrollVelocity.y = 0;
            dragging = false;
            paging = false;
        }
        if (pos.y >= limit) {
            pos.y = limit;
            scrollVelocity.y = 0;
            dragging = false;
            paging = false;
        }
    }
    content->setPosition(pos);
    // Takes 5 percent off the speed each time the content is moved, so coasting slows down until
    // it falls below SCROLL_STOP_SQ.
    scrollVelocity = scrollVelocity * SCROLL_DECAY;
}

// Sets the goal and leaves the movement to AutoScrollLayer. The speed is cleared so that nothing
// is left to coast with when a touch interrupts the turn.
void GameMan::StartPageTurn(int page) {
    PlaySE("SE_Tap_FeedPage.ogg");
    paging = true;
    targetPage = page;
    scrollVelocity = engine::Vec2::ZERO;
}

void GameMan::AutoScrollLeft() {
    // A hidden arrow means that there is no page on this side, so a flick at the first page is
    // ignored and targetPage cannot become negative.
    if (!visible(arrowLeft)) return;
    StartPageTurn(currentPage - 1);
}

void GameMan::AutoScrollRight() {
    if (!visible(arrowRight)) return;
    StartPageTurn(currentPage + 1);
}

void GameMan::ButtonLeftHandler(engine::Ref*, engine::ControlEvent) {
    AutoScrollLeft();
}

void GameMan::ButtonRightHandler(engine::Ref*, engine::ControlEvent) {
    AutoScrollRight();
}

void GameMan::ButtonUpHandler(engine::Ref*, engine::ControlEvent) {
    PlaySE("SE_Tap_Fix.ogg");
    // Setting dragging makes AutoScrollLayer coast as if a finger had just let go. Starting at
    // 10.1 and losing 5 percent a frame, the list moves by about 172 points, or less at an end. A
    // second tap sets the speed anew and does not add to it.
    dragging = true;
    scrollVelocity.y = -ARROW_IMPULSE;
}

void GameMan::ButtonDownHandler(engine::Ref*, engine::ControlEvent) {
    PlaySE("SE_Tap_Fix.ogg");
    dragging = true;
    scrollVelocity.y = ARROW_IMPULSE;
}

// Starts a turn to the page whose dot was touched, whatever the distance. The dot of the current
// page is skipped, so a touch there is handled like one anywhere else on the menu.
bool GameMan::TouchPager(engine::Touch* touch) {
    for (size_t i = 0; i < pageDots.size(); ++i) {
        engine::Sprite* dot = pageDots[i];
        if (int(i) == currentPage || !visible(dot) || !dot->getParent()) continue;
        engine::Vec2 p = dot->getParent()->convertToNodeSpace(touch->getLocation());
        if (!dot->getBoundingBox().containsPoint(p)) continue;
        StartPageTurn(int(i));
        return true;
    }
    return false;
}

// Changes just the two dots that differ, the old page's and the new one's, so it costs little when
// called on each frame of a scroll. currentPage must still hold the old page when it is called.
void GameMan::UpdatePager(int page) {
    for (size_t i = 0; i < pageDots.size(); ++i) {
        bool isNew = int(i) == page, isOld = int(i) == currentPage;
        if (isNew == isOld || !pageDots[i]) continue;
        pageDots[i]->setTexture(isNew ? "system/page01_02.png" : "system/page01_01.png");
    }
    currentPage = page;
}

// Builds the full-screen layer with its background and, inside it, the content layer that scrolls.
// Things that must stay put, such as panels and page dots, are added to menuLayer instead of the
// layer returned. A menu layer still standing is removed first.
engine::Layer* GameMan::CreateMenuLayer(int stripZ) {
    DestroyMenuLayer();
    menuLayer = engine::Layer::create();
    if (engine::Sprite* bg = engine::Sprite::create("bg/bg03_01.png")) menuLayer->addChild(bg, 0);
    addChild(menuLayer, Z_MENU_LAYER);
    menuContent = engine::Layer::create();
    menuLayer->addChild(menuContent, stripZ);
    return menuContent;
}

// The usual opening of a menu with a strip. A drag left over from before is dropped, as it would
// start the new strip moving.
engine::Layer* GameMan::OpenMenuLayer(MENU m, int banner, int stripZ) {
    dragging = false;
    PushMenu(m);
    bannerIndex = banner;
    return CreateMenuLayer(stripZ);
}

// Undoes OpenMenuLayer for the strip menus. The arrows are hidden here because AutoScrollLayer is
// no longer called once the menu is closed and would leave them showing.
void GameMan::CloseMenuLayer() {
    dragging = false;
    bannerIndex = -1;
    DestroyMenuLayer();
    PopMenu();
    ClearPageDots();
    show(arrowLeft, false);
    show(arrowRight, false);
}

// The layers belong to the scene graph, so taking them out is enough to release them. Both
// pointers are cleared because ScrollContent and CullOwnerRows use menuContent as a sign that
// there is something to move.
void GameMan::DestroyMenuLayer() {
    if (menuLayer) {
        menuLayer->removeAllChildren();
        menuLayer->removeFromParent();
    }
    menuLayer = nullptr;
    menuContent = nullptr;
}

// Places item i on a strip of pages, filled row by row. With six to a page and three columns, item
// 10 is number 4 on page 1, so it sits in column 1 of row 1. For the stocking menu this gives x =
// 640 - 176 + 176 = 640 and y = 160 - 232 = -72.
engine::Vec2 GameMan::GridPos(int i, int perPage, int columns, float x0, float dx, float y0, float dy) {
    int page = i / perPage, k = i % perPage;
    return engine::Vec2(PAGE_WIDTH * float(page) + x0 + dx * float(k % columns),
                        y0 - dy * float(k / columns));
}

// Also sets pageCount, which limits how far the strip can scroll. The dots are centred on x 0:
// three of them stand at -104, 0 and 104. currentPage is set to -1 first, since UpdatePager would
// otherwise take page 0 for unchanged and leave its dot unlit.
void GameMan::BuildPageDots(int count, float y) {
    pageCount = count;
    ClearPageDots();
    currentPage = -1;
    for (int l = 0; l < count; ++l) {
        engine::Sprite* dot = engine::Sprite::create("system/page01_01.png");
        pageDots.push_back(dot);
        if (!dot) continue;
        dot->setPosition(104.0f * float(l) - 52.0f * float(count - 1), y);
        if (menuLayer) menuLayer->addChild(dot, 1);
    }
    UpdatePager(0);
}

// Forgets the pointers only. The sprites are children of menuLayer and go with it, so the list
// must be cleared whenever that layer is destroyed.
void GameMan::ClearPageDots() {
    pageDots.clear();
}

// A text that is missing or has an image number outside 0 to 6 gets picture 0.
engine::Sprite* GameMan::CreateTextIcon(const BalloonData* text) {
    int image = text && text->image >= 0 && text->image <= 6 ? text->image : 0;
    return engine::Sprite::create("balloon/textindex0" + std::to_string(image) + ".png");
}

// Adds one row to a list and returns its item, or null for a placeholder. The row number is the
// present size of items, so rows must be added from top to bottom. Row, title and placeholder
// carry TAG_TAB_ROW, which is how UpdateTabDisp and CullOwnerRows find what to hide.
engine::Sprite* GameMan::AddListRow(engine::Node* list, std::vector<engine::Sprite*>& items, float top,
                                    const char* placeholder, const BalloonData* text, bool unlocked,
                                    bool unread, float x, int rowZ, int titleZ) {
    float y = ListRowY(top, int(items.size()));
    engine::Sprite* row = nullptr;
    engine::Sprite* item = nullptr;
    if (!unlocked || !text) {
        row = engine::Sprite::create(placeholder);
        if (row) row->setPosition(0, y);
    } else {
        row = item = CreateTextIcon(text);
        if (row) row->setPosition(x, y);
        engine::Label* title = engine::Label::createWithTTF(commonFont, Balloon::GetTitle(text->id),
                                                            engine::TextHAlignment::LEFT);
        title->setTextColor(engine::Color4B(0, 0, 0, 255));
        title->setPosition(x, y - 3);
        title->setTag(TAG_TAB_ROW);
        list->addChild(title, titleZ);
        if (unread && item) {
            if (engine::Sprite* mark = engine::Sprite::create("system/new.png")) {
                mark->setPosition(0, item->getContentSize().height / 2);
                mark->setTag(TAG_NEW_MARK);
                item->addChild(mark, 1);
            }
        }
    }
    // A null is stored for a placeholder too. That keeps the index in items equal to the row on
    // screen, which callers use to find the row's y and OnTouchEnded uses to find the text.
    items.push_back(item);
    if (row) {
        row->setTag(TAG_TAB_ROW);
        list->addChild(row, rowZ);
    }
    return item;
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_SIIRE: stocking
//-----------------------------------------------------------------------------

namespace {

// The placeholder of a locked ingredient, beside the item in its holder.
const int TAG_LOCKED = 0;

} // namespace

// Builds item and placeholder for every ingredient and shows one of the two, depending on whether
// it is unlocked. The ticks start from foodChosen, so the last purchase is offered again.
// UpdateSiireFood runs after priceNumber has been made, so the price matches the ticks from the
// start.
void GameMan::SiireMenuInit() {
    using namespace engine;
    Layer* strip = OpenMenuLayer(MENU_SIIRE, 0, 0);
    const PlayerRecordData& r = record->data;
    for (int i = 0; i < Food::FOOD_NUM; ++i) {
        // Six a page: three columns, two rows.
        Node* holder = Node::create();
        holder->setPosition(GridPos(i, 6, 3, -176, 176, 160, 232));
        strip->addChild(holder);
        Sprite* item = Food::CreateSiireSprite(i, true);
        siireItems[i] = item;
        if (item) holder->addChild(item);
        Sprite* locked = Sprite::create("oden/od0_00.png");
        if (locked) {
            locked->setTag(TAG_LOCKED);
            holder->addChild(locked, 0);
        }
        selection[i] = r.foodChosen[i] ? 1 : 0;
        bool unlocked = i < r.foodCount;
        if (item) item->setVisible(unlocked);
        if (locked) locked->setVisible(!unlocked);
        if (item) Food::SetSiireSprite(item, selection[i] != 0);
    }
    Sprite* panel = Sprite::create("window/siire01.png");
    if (panel) {
        panel->setPosition(16, -256);
        menuLayer->addChild(panel, 1);
    }
    priceNumber = Number::create();
    InitMoneyDigits(priceNumber, moneyNumber ? moneyNumber->GetTexture(0) : nullptr);
    priceNumber->setPosition(512, 32);
    if (panel) panel->addChild(priceNumber, 1);
    buyButton = kivro::Util::createButton("system/btn06_01.png");
    if (buyButton) {
        buyButton->setPosition(16, -336);
        buyButton->setZoomOnTouchDown(false);
        SetHighlightPicture(buyButton, "system/btn06_02.png");
        buyButton->addTouchUpInside(
            [this](Ref* sender, ControlEvent event) { ButtonSiireHandler(sender, event); });
        menuLayer->addChild(buyButton, 1);
    }
    UpdateSiireFood();
    // Three pages of six hold 18 ingredients. With more of them this number would have to grow, as
    // the strip does not scroll past the last page counted here.
    BuildPageDots(3, -200);
    if (bannerMoneyNumber) bannerMoneyNumber->SetNumber(r.money);
}

// The sprites belonged to the layer that has just been removed, so the pointers to them are
// cleared. UpdateSiireFood and ItemTest accept null here.
void GameMan::SiireMenuTerm() {
    CloseMenuLayer();
    for (engine::Sprite*& item : siireItems)
        item = nullptr;
    priceNumber = nullptr;
    buyButton = nullptr;
}

// Adds the price up afresh from the ticks, so it cannot drift after many taps. ButtonSiireHandler
// charges the sum stored here, which means this has to run after any change to the selection.
void GameMan::UpdateSiireFood() {
    selectionPrice = 0;
    for (int i = 0; i < Food::FOOD_NUM; ++i)
        if (selection[i]) selectionPrice += Food::GetPrice(i);
    if (priceNumber) priceNumber->SetNumber(selectionPrice);
}

void GameMan::ButtonSiireHandler(engine::Ref*, engine::ControlEvent) {
    if (uiState != UI_MENU || currentMenu != MENU_SIIRE || !record) return;
    PlayerRecordData& r = record->data;
    // An amount exactly equal to the price is enough. Both refusals, too little money and nothing
    // unlocked ticked, leave the record and the menu as they were.
    if (r.money < selectionPrice) {
        PlaySE("SE_Tap_Error.ogg");
        return;
    }
    bool any = false;
    for (int i = 0; i < r.foodCount && i < Food::FOOD_NUM; ++i)
        any = any || selection[i];
    if (!any) {
        PlaySE("SE_Tap_Error.ogg");
        return;
    }
    PlaySE("SE_Tap_Fix.ogg");
    // Straight into the record: spending never unlocks anything.
    r.money -= selectionPrice;
    if (moneyNumber) moneyNumber->SetNumber(r.money);
    // A coin still in flight carries the total from before the purchase.
    for (FloatingCoin* coin : coins)
        coin->value = std::max(0, coin->value - selectionPrice);
    // The pot takes over the selection completely: what was in it before and is not ticked now is
    // gone, and the time starts again from full whatever was left. foodChosen keeps the same ticks
    // for the next visit.
    for (int i = 0; i < Food::FOOD_NUM; ++i) {
        r.foodInPot[i] = selection[i];
        r.foodChosen[i] = r.foodInPot[i];
    }
    r.potTime = POT_FULL_TIME;
    // The purchase closes the menu without going through ButtonBackHandler, so the ads and the
    // paging flag are taken care of here. selectionPrice has been used by now, and the pot is
    // redrawn from the new record.
    SiireMenuTerm();
    UpdatePotSprite();
    if (adDelegate) adDelegate->ShowAd();
    paging = false;
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_ODEN: ingredient catalogue
//-----------------------------------------------------------------------------

void GameMan::OdenMenuInit() {
    engine::Layer* strip = OpenMenuLayer(MENU_ODEN, 1, 1);
    // One page for each unlocked ingredient, but at least one, so that the strip's lower limit
    // does not become positive. This menu has no page dots and sets pageCount itself.
    pageCount = std::max(1, std::min(int(record->data.foodCount), int(Food::FOOD_NUM)));
    ReleaseOdenWindows();
    for (int i = 0; i < pageCount; ++i) {
        FontWindow* window = CreateOdenPropertyWindow(i);
        if (!window) continue;
        // Shown as built: these belong to the menu, not to the fading windows.
        window->setPosition(engine::Vec2(PAGE_WIDTH * float(i), 0));
        window->Attach(strip, 0);
        odenWindows.push_back(window);
    }
    currentPage = 0;
}

void GameMan::OdenMenuTerm() {
    CloseMenuLayer();
    ReleaseOdenWindows();
}

// These windows are not in the windows list, so nothing else deletes them. The menu calls this on
// closing and again before building, and the destructor calls it in case the menu is still open.
void GameMan::ReleaseOdenWindows() {
    for (FontWindow* window : odenWindows)
        delete window;
    odenWindows.clear();
}

// Used for both a page of the catalogue and the notice of a new ingredient. The caller owns the
// window. An ingredient without a description gets a window without that label.
FontWindow* GameMan::CreateOdenPropertyWindow(int food) {
    if (food < 0 || food >= Food::FOOD_NUM) return nullptr;
    FontWindow* window = FontWindow::create("window/win06.png", Food::FOOD_NAMES[food], 0, 0, 0, 32, 1);
    if (engine::Sprite* bg = engine::Sprite::create("window/odenbg.png")) {
        bg->setPosition(0, 240);
        window->AddChild(bg, 1);
    }
    if (engine::Sprite* picture = Food::CreatePropertySprite(food)) {
        picture->setPosition(0, 240);
        window->AddChild(picture, 2);
    }
    if (food < FOOD_DESCRIPTION_COUNT) alignLeft(window->AddLabel(FOOD_DESCRIPTIONS[food], 0, -112, 1));
    return window;
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_GUEST: guest list
//-----------------------------------------------------------------------------

namespace {

const char* const TAB_NORMAL[4] = {"system/btn09_01.png", "system/btn09_02.png", "system/btn09_03.png",
                                   "system/btn09_04.png"};
const char* const TAB_SELECTED[4] = {"system/btn08_01.png", "system/btn08_02.png", "system/btn08_03.png",
                                     "system/btn08_04.png"};
// y of a tab's first row.
const float TAB_TOP = 32;

// A nine-slice of the whole picture, its centre the whole picture too.
engine::Scale9Sprite* wholeNineSlice(const char* file) {
    engine::Texture2D* t = engine::TextureCache::getInstance()->addImage(file);
    if (!t) return nullptr;
    engine::Rect whole(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh()));
    return engine::Scale9Sprite::create(file, whole, whole);
}

// A button's normal look replaced by `file`, drawn at the size the old one had.
void setNormalBackground(engine::ControlButton* button, const char* file) {
    using namespace engine;
    if (!button) return;
    Scale9Sprite* look = wholeNineSlice(file);
    if (!look) return;
    // The size is copied before the new look replaces the old one; afterwards the button would no
    // longer have the old look to measure.
    if (Scale9Sprite* old = button->getBackgroundSpriteForState(ControlButton::State::NORMAL))
        look->setPreferredSize(old->getContentSize());
    button->setBackgroundSpriteForState(look, ControlButton::State::NORMAL);
}

} // namespace

// Builds the cells and also the profile panel, which stays hidden until a guest is tapped and is
// filled anew for each profile. The panel is attached to the manager and not to the menu layer, so
// GuestMenuTerm has to remove it separately.
void GameMan::GuestMenuInit() {
    using namespace engine;
    dragging = false;
    PushMenu(MENU_GUEST);
    bannerIndex = 2;
    Layer* strip = CreateMenuLayer(1);
    const PlayerRecordData& r = record->data;
    for (int i = 0; i < Guest::GUEST_COUNT; ++i) {
        int g = guestOrder[i];
        // Negative points mark a guest who has not come yet. The cell is then hidden behind an
        // empty frame, and as HitItem ignores hidden sprites, its profile cannot be opened.
        bool known = r.guestPoints[g] >= 0;
        int level = Guest::GetRegularLevel(known ? r.guestPoints[g] : 0);
        Sprite* cell = Guest::CreateIndexSprite(g, level);
        guestCells[i] = cell;
        // Four a page, two by two.
        Node* holder = Node::create();
        holder->setPosition(GridPos(i, 4, 2, -132, 264, 128, 288));
        strip->addChild(holder, 1);
        Sprite* frame = Sprite::create("window/guestfrm01.png");
        Sprite* empty = Sprite::create("window/guestfrm00.png");
        if (frame) holder->addChild(frame, 0, TAG_GUEST_FRAME);
        if (cell) {
            cell->setPositionY(22);
            holder->addChild(cell, 1);
        }
        if (empty) holder->addChild(empty, 0, TAG_EMPTY_FRAME);
        if (frame) frame->setVisible(known);
        if (empty) empty->setVisible(!known);
        if (!cell) continue;
        cell->setVisible(known);
        if (!known) continue;
        Size size = cell->getContentSize();
        if (!r.profileSeen[g]) {
            if (Sprite* mark = Sprite::create("system/new.png")) {
                mark->setPosition(0, size.height);
                cell->addChild(mark, 1, TAG_NEW_MARK);
            }
        }
        if (r.endingOpen[g]) {
            if (Sprite* mark = Sprite::create("system/complete.png")) {
                mark->setPosition(size.width / 2, size.height);
                cell->addChild(mark, 1);
            }
        }
        // The picture holds one band per regular level.
        if (Texture2D* t = TextureCache::getInstance()->addImage("system/level.png")) {
            float w = float(t->getPixelsWide()), h = float(t->getPixelsHigh());
            // The picture is cut into four equal bands from the top. For a height of 160 and level
            // 2 the band starts at 80 and is 40 high.
            if (Sprite* band = Sprite::createWithTexture(t, Rect(0, h * float(level) / 4, w, h / 4))) {
                band->setPositionY(-108);
                holder->addChild(band, 2);
            }
        }
    }

    profilePanel = Layer::create();
    if (Sprite* back = Sprite::create("window/win07_01.png")) profilePanel->addChild(back, 0);
    profileTabs = Layer::create();
    profilePanel->addChild(profileTabs, 1, TAG_TAB_CONTAINER);
    if (Sprite* front = Sprite::create("window/win07_02.png")) profilePanel->addChild(front, 2);
    profileContent = Node::create();
    profilePanel->addChild(profileContent, 3, TAG_PROFILE_CONTENT);
    // The panel is shown again for every profile, so its button must not switch itself off.
    if (ControlButton* close = kivro::Util::createButton("system/btn07_01.png")) {
        close->setPosition(0, -380);
        close->addTouchUpInside(
            [this](Ref* sender, ControlEvent event) { ButtonBackHandler(sender, event); });
        profilePanel->addChild(close, 3);
    }
    profilePanel->setVisible(false);
    addChild(profilePanel, Z_PROFILE_PANEL);
    currentTab = 0;
    for (int j = 0; j < 4; ++j) {
        ControlButton* tab = kivro::Util::createButton(TAB_NORMAL[j]);
        tabButtons[j] = tab;
        if (!tab) continue;
        tab->setPosition(144.0f * float(j) - 216, 112);
        tab->setZoomOnTouchDown(false);
        if (Scale9Sprite* pressed = wholeNineSlice(TAB_SELECTED[j]))
            tab->setBackgroundSpriteForState(pressed, ControlButton::State::HIGH_LIGHTED);
        tab->addTouchUpInside([this](Ref* sender, ControlEvent event) { TabHandler(sender, event); });
        profilePanel->addChild(tab, 3);
    }

    // Three pages of four cells cover 12 guests; the number has to fit the grid used for the
    // holders above.
    BuildPageDots(3, -352);
}

// The tabs, rows and cells belonged to the layer or the panel, so all pointers to them are cleared
// after the removal. tabItems is emptied too, since ItemTest would otherwise test sprites that no
// longer exist.
void GameMan::GuestMenuTerm() {
    bannerIndex = -1;
    DestroyMenuLayer();
    PopMenu();
    ClearPageDots();
    if (arrowLeft) arrowLeft->setVisible(false);
    if (arrowRight) arrowRight->setVisible(false);
    if (profilePanel) profilePanel->removeFromParent();
    profilePanel = nullptr;
    profileTabs = nullptr;
    profileContent = nullptr;
    for (auto& tab : tabButtons)
        tab = nullptr;
    for (auto& layer : tabLayers)
        layer = nullptr;
    for (auto& cell : guestCells)
        cell = nullptr;
    for (auto& items : tabItems)
        items.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_GUEST_PERSONAL: one guest's profile
//-----------------------------------------------------------------------------

FontWindow* GameMan::CreateGuestPropertyBaseWindow(int guest, int level, const char* title) {
    // The common part of guest and text windows: frame, background and the guest's picture for the
    // given level. The title may be null, as text windows add a title of their own.
    FontWindow* window = FontWindow::create("window/win06.png", title, 0, 0, 0, 32, 1);
    if (engine::Sprite* bg = engine::Sprite::create("window/guestbg.png")) {
        bg->setPosition(0, 240);
        window->AddChild(bg, 1);
    }
    if (engine::Sprite* picture = Guest::CreateMainSprite(guest, level)) {
        picture->setPosition(0, 78);
        window->AddChild(picture, 2);
    }
    return window;
}

FontWindow* GameMan::CreateGuestPropertyWindow(int guest, int level) {
    return CreateGuestPropertyBaseWindow(guest, level, Guest::GetName(guest));
}

void GameMan::GuestPersonalMenuInit(int guest) {
    using namespace engine;
    // The panel is made by GuestMenuInit, so a profile can be opened only while the guest list
    // exists beneath it. A wrong guest leaves the list as it is.
    if (guest < 0 || guest >= Guest::GUEST_COUNT || !profilePanel || !record) return;
    PlayerRecordData& r = record->data;
    dragging = false;
    profileGuest = guest;
    PushMenu(MENU_GUEST_PERSONAL);
    profilePanel->setVisible(true);
    if (arrowLeft) arrowLeft->setVisible(false);
    if (arrowRight) arrowRight->setVisible(false);
    // Marked as seen as soon as the profile opens, so the new mark does not return when the list
    // is built again. On the cell already standing, OnTouchEnded removes it.
    r.profileSeen[guest] = 1;

    int level = Guest::GetRegularLevel(r.guestPoints[guest] > 0 ? r.guestPoints[guest] : 0);
    if (Sprite* picture = Guest::CreateProfileSprite(guest, level)) {
        picture->setPosition(-144, 272);
        profileContent->addChild(picture);
    }
    Label* name = Label::createWithTTF(commonFont, Guest::GetName(guest), TextHAlignment::CENTER);
    name->setTextColor(Color4B(0, 0, 0, 255));
    name->setPosition(144, 352);
    profileContent->addChild(name);
    if (const int* favorite = GuestMan::GetFavoriteFood(guest)) {
        // The two favourites have fixed places, so an entry out of range leaves a gap and does not
        // move the other one.
        const float x[2] = {76, 204};
        for (int k = 0; k < 2; ++k) {
            if (favorite[k] < 0 || favorite[k] >= Food::FOOD_NUM) continue;
            if (Sprite* food = Food::CreateFavoriteSprite(favorite[k])) {
                food->setPosition(x[k], 220);
                profileContent->addChild(food);
            }
        }
    }

    for (auto& layer : tabLayers) {
        layer = Node::create();
        profileTabs->addChild(layer);
    }
    Label* intro = Label::createWithTTF(commonFont, Guest::GetIntro(guest), TextHAlignment::LEFT);
    intro->setTextColor(Color4B(0, 0, 0, 255));
    intro->setPosition(0, -96);
    tabLayers[0]->addChild(intro);
    if (r.endingOpen[guest]) {
        if (ControlButton* replay = kivro::Util::createButton("system/btn13.png")) {
            replay->setPosition(172, -264);
            replay->addTouchUpInside(
                [this](Ref* sender, ControlEvent event) { ButtonEndingHandler(sender, event); });
            tabLayers[0]->addChild(replay);
        }
    }

    // Rows by rank; a text not collected yet keeps its place with a placeholder.
    for (auto& items : tabItems)
        items.clear();
    // Ranks 0 to 2 go to tabs 1 to 3, because tab 0 holds the introduction. Rows follow the order
    // of the guest's table, placeholders included, and GetTabRecord repeats the same count to turn
    // a row back into its text. A change to the order here has to be made there as well.
    for (const BalloonData* d = BalloonMan::GetBalloonDataArray(guest); d && d->id != 0; ++d) {
        if (d->rank < 0 || d->rank > 2) continue;
        int t = d->rank + 1, i = d->GetIndex();
        std::vector<Sprite*>& items = tabItems[t - 1];
        bool collected = r.textCount[guest][i] >= 1;
        AddListRow(tabLayers[t], items, TAB_TOP, "system/nulltext01.png", d, collected, !r.textRead[guest][i],
                   -60, 0, 1);
        if (!collected) continue;
        // AddListRow has stored the row already, so its index is the size minus one. The counter
        // stands beside the row and carries the same tag, so that it is hidden together with it.
        float y = ListRowY(TAB_TOP, int(items.size()) - 1);
        if (Sprite* count = Sprite::create("system/count.png")) {
            count->setPosition(188, y);
            tabLayers[t]->addChild(count, 0, TAG_TAB_ROW);
        }
        Number* number = Number::create();
        for (int digit = 0; digit < 10; ++digit)
            number->Init(digit, "system/number02.png", Rect(16.0f * float(digit), 0, 16, 28));
        number->SetNumber(r.textCount[guest][i]);
        number->setPosition(200, y);
        tabLayers[t]->addChild(number, 1, TAG_TAB_ROW);
    }

    // The up arrow is shared by the profile and the owner menu, so each of them puts it in place
    // on opening. Here it has to sit below the top of the tab area.
    if (arrowUp) arrowUp->setPosition(288, 64);
    GuestPersonalSetTab(0);
}

// Empties the panel but leaves it standing for the next profile. The children go first, then the
// pointers to them. The coasting speed is dropped so that it does not pass to the guest list's
// strip.
void GameMan::GuestPersonalMenuTerm() {
    PopMenu();
    if (profilePanel) profilePanel->setVisible(false);
    if (profileTabs) profileTabs->removeAllChildren();
    if (profileContent) profileContent->removeAllChildren();
    for (auto& layer : tabLayers)
        layer = nullptr;
    for (auto& items : tabItems)
        items.clear();
    profileGuest = -1;
    scrollVelocity = engine::Vec2::ZERO;
    if (arrowUp) arrowUp->setVisible(false);
    if (arrowDown) arrowDown->setVisible(false);
    if (backButton) backButton->setVisible(true);
}

const engine::Rect GameMan::TAB_VIEW(-320, -340, 640, 432);

// Finds the text shown in a given row of a tab by counting the guest's texts of that rank. If the
// ranks in a table run 0, 1, 0, then row 1 of tab 1 is the third entry. Null means that the tab
// has no such row.
const BalloonData* GameMan::GetTabRecord(int guest, int tab, int row) {
    if (row < 0) return nullptr;
    int seen = 0;
    for (const BalloonData* d = BalloonMan::GetBalloonDataArray(guest); d && d->id != 0; ++d) {
        if (d->rank + 1 != tab) continue;
        if (seen == row) return d;
        ++seen;
    }
    return nullptr;
}

void GameMan::GuestPersonalSetTab(int tab) {
    if (tab < 0 || tab > 3) return;
    // The old tab's button gets its normal look back before currentTab changes. Choosing the tab
    // that is already open therefore ends with the selected look, and its list returns to the top.
    setNormalBackground(tabButtons[currentTab], TAB_NORMAL[currentTab]);
    currentTab = tab;
    setNormalBackground(tabButtons[tab], TAB_SELECTED[tab]);
    for (int t = 0; t < 4; ++t)
        if (tabLayers[t]) tabLayers[t]->setVisible(t == tab);
    // Nothing a long tab left behind carries over: its arrows, its coasting.
    if (arrowUp) arrowUp->setVisible(false);
    if (arrowDown) arrowDown->setVisible(false);
    scrollVelocity = engine::Vec2::ZERO;
    dragging = false;
    paging = false;
    scrollLimit = 0;
    engine::Node* layer = tabLayers[tab];
    if (!layer) return;
    layer->setPosition(0, 0);
    // The layer is put back to y 0 first, because the value returned depends on its position. A
    // negative result means that the rows fit without scrolling, and the limit becomes 0.
    float limit = UpdateTabDisp(layer, TAB_VIEW);
    scrollLimit = limit > 0 ? int(limit) : 0;
}

void GameMan::TabHandler(engine::Ref* sender, engine::ControlEvent) {
    // The tab buttons stay live under an open story window; only the profile switches tabs.
    if (currentMenu != MENU_GUEST_PERSONAL) return;
    for (int j = 0; j < 4; ++j) {
        if (sender && sender == tabButtons[j]) {
            PlaySE("SE_Tap_Fix.ogg");
            GuestPersonalSetTab(j);
            return;
        }
    }
}

// Shows just the rows that touch the view and returns how far the lowest one reaches below it. The
// view is moved into the layer's own space, so rows and view can be compared directly. With the
// layer at y 0, a view that ends at -340 and a lowest row that ends at -500 give 160.
float GameMan::UpdateTabDisp(engine::Node* layer, const engine::Rect& view) {
    if (!layer) return 0;
    engine::Rect local(view.origin - layer->getPosition(), view.size);
    float lowest = 0;
    for (engine::Node* child : layer->getChildren()) {
        if (child->getTag() != TAG_TAB_ROW) continue;
        engine::Rect box = child->getBoundingBox();
        child->setVisible(box.intersectsRect(local));
        if (box.getMinY() < lowest) lowest = box.getMinY();
    }
    return local.getMinY() - lowest;
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_GUEST_TEXT: one story text
//-----------------------------------------------------------------------------

FontWindow* GameMan::CreateTextPropertyWindow(int textId) {
    const BalloonData* text = BalloonMan::GetBalloonData(textId);
    if (!text) return nullptr;
    int level = 0;
    // Finds the first of the three feel flags that is set and uses its index as the level of the
    // guest's picture. If none is set, the level is 3.
    while (level < 3 && !text->feel[level])
        ++level;
    FontWindow* window = CreateGuestPropertyBaseWindow(text->GetGuest(), level, nullptr);
    if (engine::Sprite* icon = CreateTextIcon(text)) {
        icon->setPosition(-216, 72);
        // The lists' plate, smaller: x -304..-128, off the screen's edge and left of the guest.
        icon->setScale(176.0f / 232.0f);
        window->AddChild(icon, 3);
    }
    if (engine::Label* title = window->AddLabel(Balloon::GetTitle(textId), -296, 69, 4)) {
        title->setAnchorPoint(engine::Vec2(0, 0.5f));
        alignLeft(title);
    }
    alignLeft(window->AddLabel(Balloon::GetText(textId), 0, -72, 1));
    return window;
}

// A text view opens over nothing. A window still held here would otherwise
// stay on screen for good, so it is reported and faded out.
void GameMan::DropStalePropertyWindow(const char* where) {
    if (!propertyWindow) return;
    engine::log("propertyWindow must be nil (%s, %s:%d)", where, __FILE__, __LINE__);
    propertyWindow->FadeOut();
    propertyWindow = nullptr;
}

// Shows a text view built by CreateWindow; false when the text has no record.
bool GameMan::OpenTextView(int type, int textId, MENU view) {
    // The request can live on the stack because CreateWindow reads it and keeps no pointer to it.
    // PushMenu waits until the window has been built, so a text that cannot be shown leaves the
    // current menu and its stack untouched.
    WindowRequest request(type, textId);
    propertyWindow = CreateWindow(&request);
    if (!propertyWindow) return false;
    PushMenu(view);
    propertyWindow->Attach(this, Z_TEXT_VIEW);
    windows.push_back(propertyWindow);
    return true;
}

// The menu goes back at once while the window is still fading. The window stays in the windows
// list, and UpdateWindows deletes it when the fade is over.
void GameMan::CloseTextView() {
    PopMenu();
    if (propertyWindow) {
        propertyWindow->FadeOut();
        propertyWindow = nullptr;
    }
}

void GameMan::GuestTextInit(int textId) {
    dragging = false;
    DropStalePropertyWindow("GuestTextInit");
    const BalloonData* text = BalloonMan::GetBalloonData(textId);
    // A text counts as read only if its window really opened. The new mark on its row is removed
    // by OnTouchEnded, and later profiles leave it out because of this flag.
    if (text && OpenTextView(WINDOW_GUEST_TEXT, textId, MENU_GUEST_TEXT) && record)
        record->data.textRead[text->GetGuest()][text->GetIndex()] = 1;
    if (arrowUp) arrowUp->setVisible(false);
    if (arrowDown) arrowDown->setVisible(false);
}

void GameMan::GuestTextTerm() {
    CloseTextView();
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_OYAJI: owner menu
//-----------------------------------------------------------------------------

void GameMan::OyajiMenuInit() {
    using namespace engine;
    dragging = false;
    PushMenu(MENU_OYAJI);
    bannerIndex = 3;
    Layer* list = CreateMenuLayer(1);
    scrollLimit = 0;
    ownerItems.clear();
    const PlayerRecordData& r = record->data;
    const float top = 256;
    // One row for each owner entry, collected or not, so that a row's number is also its index in
    // ownerEntries. The unread mark checks the range of the line before using n - 1 as an index
    // into the record.
    for (const BalloonData* d : ownerEntries) {
        int g = d->GetGuest(), n = d->ownerLine;
        bool collected = r.textCount[g][d->GetIndex()] >= 1;
        bool unread = n >= 1 && n <= 40 && r.ownerLineRead[n - 1] != 1;
        AddListRow(list, ownerItems, top, "system/nulltext02.png", d, collected, unread, 44, 1, 2);
        float y = ListRowY(top, int(ownerItems.size()) - 1);
        if (collected) {
            if (Sprite* icon = Guest::CreateIconSprite(g)) {
                icon->setPosition(-184, y);
                list->addChild(icon, 0, TAG_TAB_ROW);
            }
        }
        // Measures from the screen's top at 480 down to 40 points below this row, so after the
        // loop the value of the last row remains. The part that fits on the screen is subtracted
        // below. For a last row at y -600 without an ad this is 1120 - 888 = 232.
        scrollLimit = int(480 - y + 40);
    }
    // The last row may come up to just above the ad banner at the bottom.
    GLView* view = Director::getInstance()->getOpenGLView();
    float scaleY = view && view->getScaleY() > 0 ? view->getScaleY() : 1;
    scrollLimit =
        int(float(scrollLimit) - (960 - kivro::KivroCore::getInstance()->getAdBannerHeight() / scaleY - 72));
    if (scrollLimit < 0) scrollLimit = 0;
    if (arrowUp) arrowUp->setPosition(288, 320);
    CullOwnerRows();
    // Runs on every frame for as long as the list exists, since both dragging and coasting move
    // the rows. The schedule belongs to the list and ends with it.
    list->schedule([this](float) { CullOwnerRows(); }, 0, "cull");
}

// No frame covers the list as the profile's covers its tabs, so a row is shown
// only while it lies wholly between the banner and the back button.
void GameMan::CullOwnerRows() {
    static const engine::Rect OWNER_VIEW(-320, -342, 640, 642);
    if (!menuContent) return;
    engine::Rect local(OWNER_VIEW.origin - menuContent->getPosition(), OWNER_VIEW.size);
    // A row's frame, icon and title go together: a title shown without its
    // taller frame would float over the banner.
    auto rowOf = [](engine::Node* child) { return std::lround(child->getPositionY() / ListRowY(0, -1)); };
    // Two passes are needed: the first finds the lowest and highest edge of a whole row, the
    // second applies the result to all its parts. A title lies 3 points below its row's centre, so
    // the row is found by rounding y to a whole number of row steps and not by comparing
    // positions.
    std::map<long, std::pair<float, float>> rows; // row -> lowest and highest edge
    for (engine::Node* child : menuContent->getChildren()) {
        if (child->getTag() != TAG_TAB_ROW) continue;
        engine::Rect box = child->getBoundingBox();
        auto [it, added] = rows.emplace(rowOf(child), std::make_pair(box.getMinY(), box.getMaxY()));
        if (!added)
            it->second = {std::min(it->second.first, box.getMinY()),
                          std::max(it->second.second, box.getMaxY())};
    }
    for (engine::Node* child : menuContent->getChildren()) {
        if (child->getTag() != TAG_TAB_ROW) continue;
        const auto& [low, high] = rows[rowOf(child)];
        child->setVisible(low >= local.getMinY() && high <= local.getMaxY());
    }
}

void GameMan::OyajiMenuTerm() {
    if (arrowUp) arrowUp->setVisible(false);
    if (arrowDown) arrowDown->setVisible(false);
    bannerIndex = -1;
    DestroyMenuLayer();
    PopMenu();
    ownerItems.clear();
}

// Works the flag out from the record each time and keeps no count. It is set when at least one
// collected text has an owner line between 1 and 40 that has not been read. It is called when a
// text arrives and after a line has been read.
void GameMan::UpdateNewOyaji() {
    ownerNew = false;
    if (!record) return;
    const PlayerRecordData& r = record->data;
    for (const BalloonData* d : ownerEntries) {
        int line = d->ownerLine;
        if (r.textCount[d->GetGuest()][d->GetIndex()] > 0 && line >= 1 && line <= 40 &&
            r.ownerLineRead[line - 1] != 1) {
            ownerNew = true;
            return;
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_OYAJI_TEXT: one owner line
//-----------------------------------------------------------------------------

void GameMan::OyajiTextInit(int textId) {
    dragging = false;
    DropStalePropertyWindow("OyajiTextInit");
    const BalloonData* text = BalloonMan::GetBalloonData(textId);
    if (text && OpenTextView(WINDOW_OYAJI_TEXT, textId, MENU_OYAJI_TEXT)) {
        // Marking the line as read has to come before UpdateNewOyaji, which looks at this very
        // flag. The line number starts at 1 and the record's array at 0.
        if (record && text->ownerLine >= 1 && text->ownerLine <= 40)
            record->data.ownerLineRead[text->ownerLine - 1] = 1;
        UpdateNewOyaji();
    }
    if (arrowUp) arrowUp->setVisible(false);
    if (arrowDown) arrowDown->setVisible(false);
}

void GameMan::OyajiTextTerm() {
    CloseTextView();
    if (backButton) backButton->setVisible(true);
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_SETTING: settings
//-----------------------------------------------------------------------------

namespace {

const char* switchPicture(bool on) {
    return on ? "system/btn11_02.png" : "system/btn11_01.png";
}

const char* indicatorPicture(bool on) {
    return on ? "system/setting01_02.png" : "system/setting01_01.png";
}

} // namespace

void GameMan::SettingMenuInit() {
    using namespace engine;
    dragging = false;
    PushMenu(MENU_SETTING);
    bannerIndex = 4;
    CreateMenuLayer(1);
    if (Sprite* panel = Sprite::create("window/setting.png")) {
        panel->setPositionY(-22);
        menuLayer->addChild(panel, 1);
    }
    kivro::KivroCore* core = kivro::KivroCore::getInstance();
    // The state array is in the order of the first three tags, and a button's tag minus
    // TAG_SWITCH_BGM is its index in settingButtons. The tags therefore have to be consecutive.
    // Only the switches read the state; help and credits share a plain picture.
    const bool state[3] = {core->isBgm(), core->isSe(), core->isPush()};
    for (int tag = TAG_SWITCH_BGM; tag <= TAG_CREDIT; ++tag) {
        int k = tag - TAG_SWITCH_BGM;
        bool isSwitch = tag <= TAG_SWITCH_PUSH;
        ControlButton* button =
            kivro::Util::createButton(isSwitch ? switchPicture(state[k]) : "system/btn12.png");
        settingButtons[k] = button;
        if (!button) continue;
        button->setPosition(isSwitch ? 168 : 148, 218 - 120.0f * float(k));
        button->addTouchUpInside([this](Ref* sender, ControlEvent event) { SettingHandler(sender, event); });
        menuLayer->addChild(button, 2, tag);
    }
    settingIndicators.clear();
    for (int k = 0; k < 3; ++k) {
        Sprite* indicator = Sprite::create(indicatorPicture(state[k]));
        // Stored even if the picture is missing, so that the index still matches the switch.
        // GetSettingIndicator may then return null.
        settingIndicators.push_back(indicator);
        if (!indicator) continue;
        indicator->setPosition(72, 218 - 120.0f * float(k));
        menuLayer->addChild(indicator, 2);
    }
}

void GameMan::SettingMenuTerm() {
    bannerIndex = -1;
    settingIndicators.clear();
    for (auto& button : settingButtons)
        button = nullptr;
    DestroyMenuLayer();
    PopMenu();
}

engine::ControlButton* GameMan::GetSettingButton(int tag) const {
    return tag >= TAG_SWITCH_BGM && tag <= TAG_CREDIT ? settingButtons[tag - TAG_SWITCH_BGM] : nullptr;
}

engine::Sprite* GameMan::GetSettingIndicator(int k) const {
    return k >= 0 && k < int(settingIndicators.size()) ? settingIndicators[k] : nullptr;
}

// The help and the credits leave the settings visible around them; while
// either is up the buttons beneath must not take its touches.
void GameMan::EnableSettingButtons(bool enabled) {
    for (engine::ControlButton* b : settingButtons)
        if (b) b->setEnabled(enabled);
}

void GameMan::SettingHandler(engine::Ref* sender, engine::ControlEvent) {
    // Taps that arrive while the help or the credits lie over the settings are ignored here too,
    // in addition to the buttons being disabled.
    if (currentMenu != MENU_SETTING) return;
    auto* button = dynamic_cast<engine::ControlButton*>(sender);
    if (!button) return;
    kivro::KivroCore* core = kivro::KivroCore::getInstance();
    int tag = button->getTag();
    bool on = false;
    switch (tag) {
    case TAG_SWITCH_BGM:
        core->setBgm(!core->isBgm());
        // The value is read back after the change, so the pictures and the volume follow what the
        // core really holds. The music is silenced through its volume and not stopped, so it is
        // still running when it is switched on again.
        on = core->isBgm();
        engine::SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
        break;
    case TAG_SWITCH_SE:
        core->setSe(!core->isSe());
        on = core->isSe();
        break;
    case TAG_SWITCH_PUSH:
        core->setPush(!core->isPush());
        on = core->isPush();
        // Save has probably left a reminder waiting, so switching notifications off has to
        // withdraw it. Later saves request none while the switch is off.
        if (!on) CancelReminder();
        break;
    case TAG_HELP:
        PlaySE("SE_Tap_Fix.ogg");
        HelpInit();
        return;
    case TAG_CREDIT:
        PlaySE("SE_Tap_Fix.ogg");
        CreditInit();
        return;
    default:
        return;
    }
    setNormalBackground(button, switchPicture(on));
    if (engine::Sprite* indicator = GetSettingIndicator(tag - TAG_SWITCH_BGM))
        indicator->setTexture(indicatorPicture(on));
    // After the change, so that switching effects off is silent.
    PlaySE("SE_Tap_Fix.ogg");
    core->SaveConfig();
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_HELP: help pages
//-----------------------------------------------------------------------------

namespace {

const char* const HELP_IMAGES[5] = {"bg/help00.png", "bg/help01.png", "bg/help02.png", "bg/help03.png",
                                    "bg/help04.png"};

} // namespace

// Opens from the settings or, on a first start, straight over the stall; in the second case there
// are no setting buttons to disable. The strip is attached to the manager, so a menu layer beneath
// it is left as it is.
void GameMan::HelpInit() {
    dragging = false;
    paging = false;
    scrollVelocity = engine::Vec2::ZERO;
    PushMenu(MENU_HELP);
    EnableSettingButtons(false);
    helpStrip = engine::Layer::create();
    addChild(helpStrip, Z_HELP);
    for (int i = 0; i < 5; ++i) {
        if (engine::Sprite* page = engine::Sprite::create(HELP_IMAGES[i])) {
            page->setPosition(640.0f * float(i), 0);
            helpStrip->addChild(page);
        }
    }
    // Five pictures and an empty sixth page: resting there closes the help.
    pageCount = HELP_PAGES;
    currentPage = 0;
    targetPage = 0;
}

// Called by the back button and by ScrollMenu at the last page. helpStrip is cleared at once, so
// nothing scrolls the strip while it slides away, and the pages stay visible until its own actions
// remove it.
void GameMan::HelpTerm() {
    scrollVelocity.x = 0;
    dragging = false;
    paging = false;
    if (helpStrip) {
        // It slides out from wherever it is and removes itself.
        helpStrip->runAction(
            engine::Sequence::create(engine::MoveTo::create(0.25f, engine::Vec2((1 - pageCount) * 640.0f, 0)),
                                     engine::RemoveSelf::create()));
        helpStrip = nullptr;
    }
    PopMenu();
    if (record && record->data.firstPlay) {
        // The first pot is on the house.
        PlayerRecordData& r = record->data;
        r.firstPlay = 0;
        // The ticks in the record become the pot's contents without any charge, and the cleared
        // firstPlay keeps this from happening again when the help is opened from the settings.
        for (int i = 0; i < 18; ++i)
            r.foodInPot[i] = r.foodChosen[i];
        r.potTime = POT_FULL_TIME;
        UpdatePotSprite();
        if (adDelegate) adDelegate->ShowAd();
    }
    if (arrowLeft) arrowLeft->setVisible(false);
    if (arrowRight) arrowRight->setVisible(false);
    // Tested after PopMenu, when currentMenu is the menu beneath. Coming from the stall there is
    // nothing to enable.
    if (currentMenu == MENU_SETTING) EnableSettingButtons(true);
}

//-----------------------------------------------------------------------------
// [SECTION] MENU_CREDIT: credits
//-----------------------------------------------------------------------------

void GameMan::CreditInit() {
    dragging = false;
    PushMenu(MENU_CREDIT);
    // The credits cover the whole screen; the back button under them would take
    // a tap that closes them anyway, but as a press and with its own sound.
    EnableSettingButtons(false);
    if (backButton) backButton->setEnabled(false);
    creditLayer = engine::Layer::create();
    if (engine::Sprite* credits = engine::Sprite::create("bg/stuff.png")) creditLayer->addChild(credits);
    addChild(creditLayer, Z_CREDIT);
}

// Reached by a tap on the credits or through the back key. The ads return only if the credits were
// opened after an ending; over the settings they stay hidden until that menu closes.
void GameMan::CreditTerm() {
    if (creditLayer) {
        creditLayer->removeAllChildren();
        creditLayer->removeFromParent();
        creditLayer = nullptr;
    }
    PopMenu();
    if (backButton) backButton->setEnabled(true);
    if (uiState == UI_FREE && adDelegate) adDelegate->ShowAd();
    if (currentMenu == MENU_SETTING) EnableSettingButtons(true);
}

//-----------------------------------------------------------------------------
// [SECTION] Endings
//-----------------------------------------------------------------------------

const char* const GameMan::ENDING_IMAGES[24] = {
    "bg/bg05_01_01.png", "bg/bg05_01_02.png", "bg/bg05_02_01.png", "bg/bg05_02_02.png", "bg/bg05_03_01.png",
    "bg/bg05_03_02.png", "bg/bg05_04_01.png", "bg/bg05_04_02.png", "bg/bg05_05_01.png", "bg/bg05_05_02.png",
    "bg/bg05_06_01.png", "bg/bg05_06_02.png", "bg/bg05_07_01.png", "bg/bg05_07_02.png", "bg/bg05_08_01.png",
    "bg/bg05_08_02.png", "bg/bg05_09_01.png", "bg/bg05_09_02.png", "bg/bg05_10_01.png", "bg/bg05_10_02.png",
    "bg/bg05_11_01.png", "bg/bg05_11_02.png", "bg/bg05_12_01.png", "bg/bg05_12_02.png",
};

// Guests 2, 5 and 8 have the sad music.
const char* const GameMan::ENDING_MUSIC[12] = {
    "bgm_Ending_Normal.ogg", "bgm_Ending_Normal.ogg", "bgm_Ending_Bad.ogg",    "bgm_Ending_Normal.ogg",
    "bgm_Ending_Normal.ogg", "bgm_Ending_Bad.ogg",    "bgm_Ending_Normal.ogg", "bgm_Ending_Normal.ogg",
    "bgm_Ending_Bad.ogg",    "bgm_Ending_Normal.ogg", "bgm_Ending_Normal.ogg", "bgm_Ending_Normal.ogg",
};

// The path of a queued ending: it has its own music and rolls by itself. A replay from the profile
// calls EndingInit directly, so it does neither and is scrolled by hand.
void GameMan::ExecEnding(int guest) {
    if (guest < 0 || guest >= 12) {
        engine::log("ending of an unknown guest %d", guest);
        return;
    }
    EndingInit(guest);
    if (!endingLayer) return;
    PlayBGM(ENDING_MUSIC[guest]);
    StartEndingRoll();
}

void GameMan::EndingInit(int guest) {
    using namespace engine;
    if (guest < 0 || guest >= 12) return;
    // One ending at a time; a second one replaces the first.
    if (endingRoot) RemoveEnding();
    endingRoot = Node::create();
    if (Sprite* dim = Sprite::create("bg/bg04_01.png")) {
        dim->setColor(Color3B(127, 127, 127));
        dim->setOpacity(0);
        dim->runAction(FadeIn::create(1.0f));
        endingRoot->addChild(dim);
    }
    endingLayer = Layer::create();
    endingRoot->addChild(endingLayer);
    addChild(endingRoot, Z_ENDING);

    // While the ending is up every touch is its touch.
    BindTouches(endingRoot);

    float y = 320;
    // The two pictures are stacked downwards from y 320, the second starting where the first one
    // ends. A missing picture takes up no height, so the rest moves up.
    for (int k = 0; k < 2; ++k) {
        Sprite* picture = Sprite::create(ENDING_IMAGES[2 * guest + k]);
        if (!picture) continue;
        picture->setAnchorPoint(Vec2(0.5f, 1));
        picture->setPosition(0, y);
        picture->setOpacity(0);
        picture->runAction(FadeIn::create(1.0f));
        endingLayer->addChild(picture);
        y -= picture->getContentSize().height;
    }
    y -= 36;
    if (ControlButton* close = kivro::Util::createButton("system/btn07_01.png")) {
        close->setPosition(0, y);
        close->addTouchUpInside(
            [this](Ref* sender, ControlEvent event) { ButtonBackHandler(sender, event); });
        endingLayer->addChild(close);
    }
    y -= 36;
    GLView* view = Director::getInstance()->getOpenGLView();
    float scaleY = view && view->getScaleY() > 0 ? view->getScaleY() : 1;
    // With two pictures 800 high, y goes from 320 to -1280 and, with twice 36 around the button,
    // to -1352. Without an ad the limit is 1352 - 480 = 872, which brings that point to the
    // screen's bottom. A profile beneath loses no limit it needs, as the replay button is on the
    // tab that does not scroll.
    scrollLimit = int(-y - (480 - kivro::KivroCore::getInstance()->getAdBannerHeight() / scaleY));
    if (scrollLimit < 0) scrollLimit = 0;
    scrollVelocity = Vec2::ZERO;
    dragging = false;
    paging = false;
    if (adDelegate) adDelegate->HideAd();
}

// The roll: up to the limit at 20 points a second from wherever the layer is.
void GameMan::StartEndingRoll() {
    if (!endingLayer) return;
    // A roll that was paused is thrown away and a new one is started from the present position,
    // because a drag may have moved the layer. The target has to be resumed first, or the new
    // action would stand still as well.
    endingLayer->stopAllActions();
    engine::Director::getInstance()->getActionManager()->resumeTarget(endingLayer);
    // A drag's last step must not carry over into coasting once the roll is done.
    scrollVelocity = engine::Vec2::ZERO;
    dragging = false;
    // The time follows from the remaining distance, so the speed is the same after an
    // interruption. With 200 points left at 20 a second the roll takes 10 seconds. At the limit no
    // action is started.
    float left = float(scrollLimit) - endingLayer->getPositionY();
    if (left <= 0) return;
    endingLayer->runAction(
        engine::MoveTo::create(left / ENDING_ROLL_SPEED, engine::Vec2(0, float(scrollLimit))));
}

bool GameMan::IsEndingRolling() const {
    return endingLayer && endingLayer->getNumberOfRunningActions() > 0;
}

// Pausing leaves the action on the layer, and ResumeEndingRoll relies on finding it there to tell
// an interrupted roll from one that is over. After the end of a roll a touch therefore just
// scrolls.
void GameMan::PauseEndingRoll() {
    if (IsEndingRolling()) engine::Director::getInstance()->getActionManager()->pauseTarget(endingLayer);
}

void GameMan::ResumeEndingRoll() {
    if (IsEndingRolling()) StartEndingRoll();
}

void GameMan::RemoveEnding() {
    if (!endingRoot) return;
    endingRoot->removeAllChildren();
    endingRoot->removeFromParent();
    endingRoot = nullptr;
    endingLayer = nullptr;
}

// Takes the ending down and decides what comes next. Over the free stall, the credits follow once
// all 12 endings are open; until then the ads return. Without a record the credits are not shown.
void GameMan::EndingTerm() {
    dragging = false;
    // The ending's listener goes with it, so a finger held on it never sees its end.
    if (endingRoot) touching = false;
    RemoveEnding();
    PlayBGM("BGM_Game.ogg");
    // A replay from the profile goes back to the profile.
    if (uiState != UI_FREE) return;
    bool all = record != nullptr;
    for (int g = 0; all && g < 12; ++g)
        if (record->data.endingOpen[g] != 1) all = false;
    if (all)
        CreditInit();
    else if (adDelegate)
        adDelegate->ShowAd();
}

void GameMan::ButtonEndingHandler(engine::Ref*, engine::ControlEvent) {
    // Needs the profile to be the current menu, because profileGuest is set only while a profile
    // is open. A second tap during a running ending is ignored.
    if (currentMenu != MENU_GUEST_PERSONAL || IsEndingShown() || profileGuest < 0) return;
    PlaySE("SE_Tap_Fix.ogg");
    EndingInit(profileGuest);
}
