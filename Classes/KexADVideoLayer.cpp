/*
 * Builds the offer as a tree under the dimmer, so the picture and the buttons move and vanish with
 * it. The order in init() matters: initLayer() creates the dimmer that the touch listener is bound
 * to and that the picture and menu are added to. Both buttons end by restarting the cooldown
 * through Kexmanager and removing the layer.
 */
#include "KexADVideoLayer.h"

#include "Kexmanager.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

KexADVideoLayer* KexADVideoLayer::create() {
    return engine::makeAutoreleased<KexADVideoLayer>();
}

bool KexADVideoLayer::init() {
    if (!Layer::init()) return false;
    initLayer();
    initTouch();
    initBack();
    initbtn();
    return true;
}

void KexADVideoLayer::initLayer() {
    Size visible = Director::getInstance()->getVisibleSize();
    _dimmer = LayerColor::create(Color4B(0, 0, 0, 80), visible.width, visible.height);
    _dimmer->setPosition(0, 0);
    addChild(_dimmer, 1);
}

void KexADVideoLayer::initTouch() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) {};
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _dimmer);
}

void KexADVideoLayer::initBack() {
    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* back = Sprite::create("KexADLayerBG.png");
    // Without the picture the offer still works: the dimmer and the buttons don't depend on it.
    if (!back) return;
    back->setAnchorPoint(Vec2(0.5f, 0.5f));
    back->setPosition(visible.width / 2, visible.height / 2);
    // One factor for both axes fits the width and keeps the proportions: a picture 640 wide on a
    // visible width of 960 is scaled by 1.5. A width of 0 would divide by zero, so the scale is
    // then left alone.
    if (back->getContentSize().width > 0) back->setScale(visible.width / back->getContentSize().width);
    _dimmer->addChild(back);
}

void KexADVideoLayer::initbtn() {
    Size visible = Director::getInstance()->getVisibleSize();
    auto* accept = MenuItemImage::create("KexShowADOff.png", "KexShowADOn.png", [this](Ref*) { Accept(); });
    auto* decline =
        MenuItemImage::create("KexNoShowADOff.png", "KexNoShowADOn.png", [this](Ref*) { Decline(); });
    if (!accept || !decline) return;
    accept->setPosition(visible.width / 2 - 140, visible.height / 2 - 145);
    decline->setPosition(visible.width / 2 + 140, visible.height / 2 - 145);
    Menu* menu = Menu::create(accept, decline);
    menu->setPosition(0, 0);
    _dimmer->addChild(menu, 3);
}

void KexADVideoLayer::Accept() {
    KexCallJava("ShowVideo");
    // Restarts at the tap, without waiting for the video; the reward arrives later as code 1.
    Kexmanager::getInstance()->reStartCD();
    // Comes last, because leaving the parent may drop the last reference to this layer.
    removeFromParent();
}

void KexADVideoLayer::Decline() {
    Kexmanager::getInstance()->reStartCD();
    removeFromParent();
}
