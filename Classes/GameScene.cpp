/*
 * Sets up the playfield and connects engine events to the game manager. createScene() only wraps
 * an empty layer; the real work waits for Build(), which runs when the entering transition ends
 * and registers the layer with Kexmanager before it creates the pictures, buttons, manager and
 * quit overlay. After that, update() drives GameMan each frame, and the button handlers open its
 * menus through OpenMenu(). The quit question is one overlay that ShowExit() shows or hides, and
 * its visibility also decides whether touches and the back key belong to it.
 */
#include "GameScene.h"

#include "FontWindow.h"
#include "GameMan.h"
#include "KexUpdateNode.h"
#include "Kexmanager.h"
#include "KivroCore.h"
#include "Util.h"

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

void OpenMenu(GameMan::MENU menu) {
    if (GameMan::IsAlive()) GameMan::GetInstance()->SetMenu(menu);
}

} // namespace

Scene* GameScene::createScene() {
    Scene* scene = Scene::create();
    // A layer that could not be created leaves an empty scene, so the caller still gets something
    // to show.
    if (GameScene* layer = GameScene::create()) scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create() {
    return engine::makeAutoreleased<GameScene>();
}

bool GameScene::init() {
    return true;
}

GameScene::~GameScene() {
    // The window is attached to exitOverlay, so it is deleted here in the body, before the base
    // class destructor lets the children go.
    delete _exitWindow;
    _exitWindow = nullptr;
    Kexmanager* kex = Kexmanager::getInstance();
    // Another GameScene may have put itself into Kexmanager in its own Build() by now. Clearing
    // without this test would cut off that newer scene.
    if (kex->parent == this) {
        kex->parent = nullptr;
        kex->updateNode = nullptr;
    }
    // Only forget a manager that exists: GetInstance() would make a new one.
    if (GameMan::IsAlive()) GameMan::GetInstance()->Destroy();
}

void GameScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // The layer can enter more than once; _built keeps a second set of nodes and listeners from
    // being added.
    if (!_built) Build();
}

void GameScene::Build() {
    _built = true;
    Director* director = Director::getInstance();
    EventDispatcher* events = director->getEventDispatcher();

    Kexmanager* kex = Kexmanager::getInstance();
    kex->parent = this;
    KexUpdateNode* cooldown = KexUpdateNode::create();
    addChild(cooldown);
    kex->updateNode = cooldown;
    kex->LoadDBAndSetCD();

    Size visible = director->getVisibleSize();
    float W = visible.width, H = visible.height;
    // The origin moves to the middle of the screen and 640 layer units span its width, so x runs
    // from -320 to 320 on every device. At W = 1280 the scale is 2. The height in units depends on
    // the aspect ratio.
    setPosition(W / 2, H / 2);
    setScale(W / 640);

    Sprite* bg1 = Sprite::create("bg/bg02_01.png");
    if (bg1) {
        bg1->setPosition(0, 0);
        addChild(bg1, 100);
    }
    if (Sprite* bg2 = Sprite::create("bg/bg02_02.png")) {
        bg2->setPosition(0, 0);
        addChild(bg2, 300);
    }
    if (Sprite* bg3 = Sprite::create("bg/bg02_03.png")) {
        // Anchored by its bottom right corner, so it lines up with the right edge of the 640 unit
        // width, 480 below the middle.
        bg3->setAnchorPoint(Vec2(1, 0));
        bg3->setPosition(320, -480);
        addChild(bg3, 330);
    }

    auto* background = EventListenerTouchOneByOne::create();
    background->setSwallowTouches(true);
    background->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBeganBG(t, e); };
    background->onTouchMoved = [this](Touch* t, Event* e) { onTouchMovedBG(t, e); };
    // The listener sits on the lowest picture, so nodes drawn above it get a touch first. If that
    // picture failed to load, the layer itself takes its place.
    events->addEventListenerWithSceneGraphPriority(background, bg1 ? static_cast<Node*>(bg1) : this);

    float scaleY = director->getOpenGLView() ? director->getOpenGLView()->getScaleY() : 1.0f;
    // The first term is the bottom edge of the screen in layer units; the banner height and a
    // margin of 72 lift the row above it. With W = 640, H = 960, a banner of 100 and scaleY 1 this
    // gives -480 + 100 + 72 = -308.
    _buttonY = int(-(H / 2) / (W / 640) + kivro::KivroCore::getInstance()->getAdBannerHeight() / scaleY + 72);
    struct StallButton {
        const char* picture;
        float x;
        void (GameScene::*handler)(Ref*, ControlEvent);
    };
    static const StallButton BUTTONS[4] = {
        {"system/btn01.png", -216, &GameScene::Button01Handler},
        {"system/btn02.png", -72, &GameScene::Button02Handler},
        {"system/btn03.png", 72, &GameScene::Button03Handler},
        {"system/btn04.png", 216, &GameScene::Button04Handler},
    };
    ControlButton* ownerButton = nullptr;
    for (const StallButton& entry : BUTTONS) {
        ControlButton* button = kivro::Util::createButton(entry.picture);
        if (!button) continue;
        button->setPosition(entry.x, float(_buttonY));
        auto handler = entry.handler;
        button->addTouchUpInside([this, handler](Ref* s, ControlEvent e) { (this->*handler)(s, e); });
        addChild(button, 500);
        // Overwritten on each pass, so it ends as the last button created: btn04 when all four
        // load.
        ownerButton = button;
    }
    if (ownerButton) {
        caution = Sprite::create("system/caution.png");
        if (caution) {
            Size s = ownerButton->getContentSize();
            // Child coordinates start at the button's bottom left corner, so its size is the
            // position of its top right corner.
            caution->setPosition(s.width, s.height);
            caution->setVisible(false);
            ownerButton->addChild(caution, 1);
        }
    }
    if (ControlButton* setting = kivro::Util::createButton("system/btn05.png")) {
        setting->setPosition(280, 404);
        setting->addTouchUpInside([this](Ref* s, ControlEvent e) { ButtonSettingHandler(s, e); });
        addChild(setting, 800);
    }

    // Setup comes before scheduleUpdate(), so the first update() already finds a manager that
    // knows its layer.
    GameMan::GetInstance()->Setup(this, this);
    scheduleUpdate();

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    events->addEventListenerWithSceneGraphPriority(keys, this);

    exitOverlay = DrawNode::create();
    std::vector<Vec2> corners = {Vec2(-W / 2, -H / 2), Vec2(W / 2, -H / 2), Vec2(W / 2, H / 2),
                                 Vec2(-W / 2, H / 2)};
    exitOverlay->drawPolygon(corners, Color4F(0, 0, 0, 0.75f), 0, Color4F(0, 0, 0, 0));
    addChild(exitOverlay, EXIT_Z);
    exitOverlay->setVisible(false);
    _exitWindow = FontWindow::create("system/message.png", nullptr, 0, 0, 0, 0, 1);
    if (Label* question = _exitWindow->AddLabel("结束应用程序吗？", 0, 0, 1))
        question->setTextColor(Color4B(255, 255, 255, 255));
    _exitWindow->Attach(exitOverlay, 1);
    if (ControlButton* yes = kivro::Util::createButton("system/btn15_01.png")) {
        yes->setZoomOnTouchDown(true);
        yes->setPosition(-144, -180);
        yes->addTouchUpInside([this](Ref* s, ControlEvent e) { ButtonYesHandler(s, e); });
        exitOverlay->addChild(yes, 1);
    }
    if (ControlButton* no = kivro::Util::createButton("system/btn15_02.png")) {
        no->setZoomOnTouchDown(true);
        no->setPosition(144, -180);
        no->addTouchUpInside([this](Ref* s, ControlEvent e) { ButtonNoHandler(s, e); });
        exitOverlay->addChild(no, 1);
    }
    auto* guard = EventListenerTouchOneByOne::create();
    guard->setSwallowTouches(true);
    // The guard claims a touch only while the overlay is visible. When it is hidden the touch
    // passes on to the buttons and background below.
    guard->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBeganReturnTitle(t, e); };
    events->addEventListenerWithSceneGraphPriority(guard, exitOverlay);
}

void GameScene::update(float dt) {
    if (!GameMan::IsAlive()) return;
    GameMan* gm = GameMan::GetInstance();
    gm->Update(dt);
    // Read after gm->Update(), so the mark shows this frame's state; it is touched only when that
    // state changes.
    if (caution && caution->isVisible() != gm->IsOyajiNew()) caution->setVisible(gm->IsOyajiNew());
}

void GameScene::onKeyReleased(KeyCode key, Event*) {
    if (key != KeyCode::KEY_BACK) return;
    if (exitOverlay && exitOverlay->isVisible()) {
        ShowExit(false);
        return;
    }
    // The manager gets the back key first, and a true result means it has used it up. Only an
    // unused key leads to the quit question, either the scene's own overlay or the one asked for
    // through JNI.
    if (!GameMan::IsAlive() || GameMan::GetInstance()->OnBackKey() || !exitOverlay) return;
    Kexmanager* kex = Kexmanager::getInstance();
    if (kex->ownQuitWindow)
        ShowExit(true);
    else
        kex->KexManagerCallJni("Quit");
}

void GameScene::ShowExit(bool shown) {
    if (!exitOverlay) return;
    // Visibility also switches the touch guard and the meaning of the back key, so the overlay
    // should be shown and hidden through here.
    exitOverlay->setVisible(shown);
    reorderChild(exitOverlay, shown ? EXIT_Z_SHOWN : EXIT_Z);
}

void GameScene::Button01Handler(Ref*, ControlEvent) {
    OpenMenu(GameMan::MENU_SIIRE);
}
void GameScene::Button02Handler(Ref*, ControlEvent) {
    OpenMenu(GameMan::MENU_ODEN);
}
void GameScene::Button03Handler(Ref*, ControlEvent) {
    OpenMenu(GameMan::MENU_GUEST);
}
void GameScene::Button04Handler(Ref*, ControlEvent) {
    OpenMenu(GameMan::MENU_OYAJI);
}
void GameScene::ButtonSettingHandler(Ref*, ControlEvent) {
    OpenMenu(GameMan::MENU_SETTING);
}

void GameScene::ButtonYesHandler(Ref*, ControlEvent) {
    Director::getInstance()->end();
}

void GameScene::ButtonNoHandler(Ref*, ControlEvent) {
    ShowExit(false);
}

bool GameScene::onTouchBeganBG(Touch*, Event*) {
    // Claiming the touch is what makes the later move events arrive at onTouchMovedBG().
    return true;
}

void GameScene::onTouchMovedBG(Touch* touch, Event* event) {
    if (GameMan::IsAlive()) GameMan::GetInstance()->OnTouchMoved(touch, event);
}

bool GameScene::onTouchBeganReturnTitle(Touch*, Event*) {
    return exitOverlay && exitOverlay->isVisible();
}
