/*
 * Shows the logo while the title's files are fetched, then hands over to the title scene. init
 * starts the prefetches and arms two ways out, a one-second timer and a touch listener, which both
 * end in gotoNextScene. That method sets _left, runs the Food and Guest set-up, and replaces the
 * scene with a half-second fade.
 */
#include "Splash.h"

#include "Food.h"
#include "Guest.h"
#include "KivroCore.h"
#include "Title.h"
#include "Util.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

using namespace engine;

Scene* Splash::createScene() {
    Scene* scene = Scene::create();
    if (Splash* layer = Splash::create()) scene->addChild(layer);
    return scene;
}

Splash* Splash::create() {
    return engine::makeAutoreleased<Splash>();
}

bool Splash::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    Size visible = director->getVisibleSize();
    Vec2 origin = director->getVisibleOrigin();
    log("Visible origin x=%f y=%f", origin.x, origin.y);
    log("Display resolution width=%f height=%f", visible.width, visible.height);
    // The origin is added because the visible area need not start at (0, 0). The casts drop
    // fractions, so the logo sits on whole coordinates.
    int cx = int(visible.width / 2 + origin.x);
    int cy = int(visible.height / 2 + origin.y);
    // Fits the logo to the visible width: the high class divides by 640, so a width of 1080 gives
    // a scale of 1.6875.
    float scale = kivro::Util::getCurrentResolution() == 0 ? visible.width / 640 : visible.width / 320;
    if (Sprite* logo = Sprite::create("system/logobg.png")) {
        logo->setScale(scale);
        logo->setPosition(float(cx), float(cy));
        addChild(logo);
    }
    // The title's pictures decode while the logo shows.
    Title::Prefetch();
    // The hand-over's sound and the title's tap sound, the same way.
    SimpleAudioEngine::getInstance()->prefetchEffect("MorvaCI.ogg");
    SimpleAudioEngine::getInstance()->prefetchEffect("SE_Tap_Fix.ogg");
    scheduleOnce([this](float dt) { timeout(dt); }, 1.0f, "timeout");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
        gotoNextScene();
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Splash::timeout(float) {
    gotoNextScene();
}

void Splash::gotoNextScene() {
    // Unscheduling and removing the listener below already keep this to once;
    // the flag also covers two touches delivered in one batch.
    if (_left) return;
    // Set before any other work, so a second call made from here on returns at once.
    _left = true;
    Food::Init();
    Guest::Init();
    kivro::KivroCore::getInstance()->PlaySE("MorvaCI.ogg");
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    Director::getInstance()->replaceScene(createTransitionFade(0.5f, Title::createScene()));
}
