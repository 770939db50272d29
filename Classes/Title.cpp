/*
 * Builds the title screen in stages and starts the game from it. init does little, because it runs
 * while the splash is still on screen; Build adds the pictures, the quit question and the back key
 * once the transition has finished, and TitleShown adds the music, the prompt and the start touch
 * after the picture's fade. From then on a touch goes through onTouchEnded to startGameHandler,
 * which replaces the scene. _built keeps the construction to one pass and _starting does the same
 * for the departure.
 */
#include "Title.h"

#include "GameScene.h"
#include "Kexmanager.h"
#include "KivroCore.h"
#include "Util.h"

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Events.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {
const char* const g_ExitGame = "结束应用程序吗？";
}

Scene* Title::createScene() {
    Scene* scene = Scene::create();
    if (Title* layer = Title::create()) scene->addChild(layer);
    return scene;
}

Title* Title::create() {
    return engine::makeAutoreleased<Title>();
}

bool Title::init() {
    if (!Layer::init()) return false;
    SimpleAudioEngine::getInstance()->preloadEffect("SE_Tap_Fix.ogg");
    Kexmanager::getInstance()->KexManagerCallJni("ShowSplash");
    return true;
}

void Title::Prefetch() {
    // What Build makes; the tap-tap picture is left to it (the offer may be
    // off), and the prompt to TitleShown, after the fade.
    TextureCache::getInstance()->prefetch({"bg/bg01_01.png", "bg/bg01_02.png", "system/message.png",
                                           "system/btn15_01.png", "system/btn15_02.png"});
}

// The engine calls this each time a transition onto the scene ends; _built stops a later call from
// adding every child and listener again.
void Title::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (!_built) Build();
}

void Title::Build() {
    _built = true;
    log("Title::onEnterTransitionDidFinish");
    // Must come before getVisibleSize, since the positions below are worked out from the new
    // design size. The setting belongs to the whole view, so making it in init would also rescale
    // the splash still being shown.
    kivro::Util::setDesignResolutionSize();
    Director* director = Director::getInstance();
    Size visible = director->getVisibleSize();
    // Moves the layer's origin to the middle of the screen, (320, 568) for a 640 x 1136 area.
    // Children are therefore placed relative to the centre, and a negative y lies in the lower
    // half.
    setPosition(visible.width / 2, visible.height / 2);

    if (Sprite* bg = Sprite::create("bg/bg01_01.png")) addChild(bg, 100);

    if (Kexmanager::getInstance()->tapTapOffer) {
        _taptap = Sprite::create("Kextaptap.png");
        if (_taptap) {
            // Puts the picture's right edge on the screen's right edge. At a visible width of 640,
            // a picture 200 wide is centred at x = 220 and spans 120 to 320.
            _taptap->setPosition(visible.width / 2 - _taptap->getContentSize().width / 2, -360);
            addChild(_taptap, 2000);
        }
    }

    if (Sprite* title = Sprite::create("bg/bg01_02.png")) {
        title->setOpacity(0);
        addChild(title, 300);
        // TitleShown runs at the end of the sequence, 0.5 + 1.0 = 1.5 seconds from now. Touches do
        // not start the game before that, but the back key registered below already works.
        title->runAction(Sequence::create(DelayTime::create(0.5f), FadeIn::create(1.0f),
                                          CallFunc::create([this] { TitleShown(); })));
    } else {
        // Without the picture there is no action to carry the callback, so a timer of the same 1.5
        // seconds does it; otherwise the title could not be started.
        scheduleOnce([this](float) { TitleShown(); }, 1.5f, "TitleShown");
    }

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    float w = visible.width, h = visible.height;
    DrawNode* dimmer = DrawNode::create();
    // The corners are measured from the centre because the layer's origin is there: for 640 x 1136
    // they run from (-320, -568) to (320, 568).
    dimmer->drawPolygon({Vec2(-w / 2, -h / 2), Vec2(w / 2, -h / 2), Vec2(w / 2, h / 2), Vec2(-w / 2, h / 2)},
                        Color4F(0, 0, 0, 0.75f), 0, Color4F(0, 0, 0, 0));
    addChild(dimmer, 2000);
    dimmer->setVisible(false);
    // The question, its panel and both buttons become children of this node, so one setVisible
    // call shows or hides them together.
    _exitLayer = dimmer;
    if (Sprite* message = Sprite::create("system/message.png")) _exitLayer->addChild(message);
    if (Label* question = Label::createWithTTF(g_ExitGame, "NotoSansCJKsc-Medium.otf", 30)) {
        question->setTextColor(Color4B(255, 255, 255, 255));
        question->setAlignment(TextHAlignment::CENTER);
        _exitLayer->addChild(question, 1);
    }
    if (ControlButton* yes = kivro::Util::createButton("system/btn15_01.png")) {
        yes->setZoomOnTouchDown(true);
        yes->setPosition(-144, -180);
        yes->addTouchUpInside([this](Ref* s, ControlEvent e) { ButtonYesHandler(s, e); });
        _exitLayer->addChild(yes, 1);
    }
    if (ControlButton* no = kivro::Util::createButton("system/btn15_02.png")) {
        no->setZoomOnTouchDown(true);
        no->setPosition(144, -180);
        no->addTouchUpInside([this](Ref* s, ControlEvent e) { ButtonNoHandler(s, e); });
        _exitLayer->addChild(no, 1);
    }
    auto* guard = EventListenerTouchOneByOne::create();
    guard->setSwallowTouches(true);
    guard->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBeganReturnTitle(t, e); };
    // Tied to _exitLayer, which lies in front of the title, so it is asked before the title's own
    // touch listener. Swallowing keeps a touch on the open question from also starting the game.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(guard, _exitLayer);
}

void Title::TitleShown() {
    kivro::KivroCore::getInstance()->PlayBGM("BGM_Game.ogg", true);
    if (Sprite* start = Sprite::create("system/start.png")) {
        start->setPosition(0, -340);
        start->setOpacity(0);
        addChild(start, 500);
        // One round of the blink takes 1 + 4 + 1 = 6 seconds.
        start->runAction(RepeatForever::create(
            Sequence::create(FadeIn::create(1.0f), DelayTime::create(4.0f), FadeOut::create(1.0f))));
    }
    // Setting this pointer is what turns IsStartable true; startGameHandler clears it again.
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    // Returning true claims the touch; without that, onTouchEnded would not be delivered for it.
    _touchListener->onTouchBegan = [](Touch*, Event*) { return true; };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                          this);
}

// Without a picture the rectangle is empty. The casts cut the lower left corner toward zero: with
// the centre at y = -360 and a height of 101, -410.5 becomes -410.
Rect Title::GetTapTapRect() const {
    if (!_taptap) return Rect();
    Vec2 p = _taptap->getPosition();
    Size s = _taptap->getContentSize();
    return Rect(float(int(p.x - s.width / 2)), float(int(p.y - s.height / 2)), s.width, s.height);
}

void Title::onTouchEnded(Touch* touch, Event* event) {
    if (_starting) return;
    if (Kexmanager::getInstance()->tapTapOffer && _taptap) {
        // The touch is converted to the layer's space first, because the rectangle is measured
        // from the screen's centre. A hit returns with _starting still false, so the title stays
        // usable afterwards.
        if (GetTapTapRect().containsPoint(convertToNodeSpace(touch->getLocation()))) {
            Kexmanager::getInstance()->KexManagerCallJni("TapTap");
            return;
        }
    }
    startGameHandler(this, event);
}

// The quit question is toggled here if ownQuitWindow is set; otherwise the platform is told "Quit"
// and nothing changes on this screen. A second press of the key closes the question again.
void Title::onKeyReleased(KeyCode key, Event*) {
    if (key != KeyCode::KEY_BACK || !_exitLayer) return;
    if (!Kexmanager::getInstance()->ownQuitWindow) {
        Kexmanager::getInstance()->KexManagerCallJni("Quit");
        return;
    }
    _exitLayer->setVisible(!_exitLayer->isVisible());
    if (_exitLayer->isVisible()) {
        // Each opening starts the children from transparent, so the fade also plays the second
        // time. The dimmer itself is not faded and appears at once.
        for (Node* child : _exitLayer->getChildren())
            child->setOpacity(0);
        adBaseIntestitialClosed();
    }
}

// Fades the children of the quit question in over a quarter of a second; onKeyReleased calls it
// after making them transparent.
void Title::adBaseIntestitialClosed() {
    if (!_exitLayer) return;
    for (Node* child : _exitLayer->getChildren())
        child->runAction(FadeIn::create(0.25f));
}

void Title::ButtonYesHandler(Ref*, ControlEvent) {
    Director::getInstance()->end();
}

void Title::ButtonNoHandler(Ref*, ControlEvent) {
    if (_exitLayer) _exitLayer->setVisible(false);
}

// True claims the touch for the open question; false, while it is hidden, lets the touch pass on
// to the title.
bool Title::onTouchBeganReturnTitle(Touch*, Event*) {
    return _exitLayer && _exitLayer->isVisible();
}

void Title::startGameHandler(Ref*, Event*) {
    // Two touches in one batch of input would otherwise build two game scenes.
    if (_starting) return;
    // Set before the listener is removed and the scene is built, so a touch already on its way
    // finds it and returns.
    _starting = true;
    if (_touchListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
    kivro::KivroCore::getInstance()->PlaySE("SE_Tap_Fix.ogg");
    Director::getInstance()->replaceScene(createTransitionFade(0.5f, GameScene::createScene()));
}
