/*
 * Slides a picture in from the right edge of the screen, holds it there for a limited time, then
 * slides it back out and removes the node. A per-frame step drives this through the distance
 * travelled, which counts up on the way in and down on the way out. A tap on the picture opens the
 * video layer and starts the exit early.
 */
#include "KexADVideoBTN.h"

#include "Kexmanager.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Sprite.h"

using namespace engine;

KexADVideoBTN* KexADVideoBTN::create() {
    return engine::makeAutoreleased<KexADVideoBTN>();
}

bool KexADVideoBTN::init() {
    _slidingIn = true;
    _travelled = 0;
    _picture = Sprite::create("KexADBTN.png");
    if (_picture) {
        _pictureSize = _picture->getContentSize();
        Size visible = Director::getInstance()->getVisibleSize();
        _picture->setPosition(visible.width + _pictureSize.width / 2, _topY - _pictureSize.height / 2);
        addChild(_picture, 9999);
    }
    schedule([this](float dt) { Kex_Update(dt); }, 0, "Kex_Update");

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    // Claiming the touch here is what lets the end handler receive it; the hit test waits until
    // then.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchMoved = [](Touch*, Event*) {};
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void KexADVideoBTN::Kex_Update(float dt) {
    float step = dt * SPEED;
    auto moveBy = [this](float dx) {
        if (_picture) _picture->setPositionX(_picture->getPositionX() + dx);
    };
    // A tapped button leaves through this branch, so it never reaches the reStartCD call below.
    if (_leaving) {
        if (_travelled > 0) {
            _travelled -= step;
            moveBy(step);
        } else {
            removeFromParent();
        }
        return;
    }
    // The last step may overshoot: width 100 with steps of 30 stops at 120, and the exit counts
    // back from 120.
    if (_travelled < _pictureSize.width && _slidingIn) {
        _travelled += step;
        moveBy(-step);
    } else {
        _slidingIn = false;
    }
    if (!_slidingIn) {
        if (_shownTime < _showLimit) {
            _shownTime += dt;
        } else if (_travelled > 0) {
            _travelled -= step;
            moveBy(step);
        } else {
            Kexmanager::getInstance()->reStartCD();
            removeFromParent();
        }
    }
}

void KexADVideoBTN::onTouchEnded(Touch* touch) {
    if (!_touchable || !_picture) return;
    Rect hit = GetSpriteRect(_picture, 1, 1);
    // The picture is a child, so its position and the touch must share this node's space.
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!hit.containsPoint(p)) return;
    Kexmanager::getInstance()->CreatADVideoLayer();
    _leaving = true;
    _touchable = false;
    _slidingIn = false;
}

Rect KexADVideoBTN::GetSpriteRect(Sprite* sprite, float sx, float sy) {
    int w = int(sprite->getContentSize().width * sx);
    int h = int(sprite->getContentSize().height * sy);
    Vec2 p = sprite->getPosition();
    return Rect(p.x - float(w / 2), p.y - float(h / 2), float(w), float(h));
}
