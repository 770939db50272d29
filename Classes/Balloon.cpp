/*
 * Runs one story balloon from its launch above a guest's seat until it is collected. Update moves
 * it while floating and spoils it with age; Touched credits the guest and hands the nodes over to
 * an animation; Update then waits for that animation, removes the nodes and sets BALLOON_TERM. The
 * range, launch speed, disposal point and drawing counter are static, so Init changes them for all
 * balloons at once.
 */
#include "Balloon.h"

#include "BalloonData.h"
#include "GameMan.h"
#include "Guest.h"
#include "GuestMan.h"
#include "content/GameTexts.h"

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

#include <cmath>

using namespace engine;

// create checks the picture number against this size, so both must change together.
const char* const Balloon::BALLOON_IMAGES[7] = {
    "balloon/balloon00.png", "balloon/balloon01.png", "balloon/balloon02.png", "balloon/balloon03.png",
    "balloon/balloon04.png", "balloon/balloon05.png", "balloon/balloon06.png",
};
const char* const Balloon::SPOILED_IMAGE = "balloon/balloonxx.png";

Rect Balloon::_range(-256, -96, 512, 464);
// Half the default range height of 464, the rule Init applies too.
float Balloon::_initVelo = 232;
Vec2 Balloon::_dispose(256, -200);
int Balloon::_addBalloonLoopCount = 0;

void Balloon::Init(const Rect& range) {
    _range = range;
    _initVelo = range.size.height / 2;
    _addBalloonLoopCount = 0;
    _dispose = Vec2(256, -200);
}

// The thousands pick the row, counted from 1, and the rest the column: id 2003 reads [1][3]. An id
// below 1000 would give row -1, so ids start at 1000.
const char* Balloon::GetIndex(int id) {
    return STORY_TEASERS[id / 1000 - 1][id % 1000];
}
const char* Balloon::GetTitle(int id) {
    return STORY_TITLES[id / 1000 - 1][id % 1000];
}
const char* Balloon::GetText(int id) {
    return STORY_TEXTS[id / 1000 - 1][id % 1000];
}

Balloon* Balloon::create(const BalloonData* data, int seat) {
    GameMan* gm = GameMan::GetInstance();
    Node* layer = gm->GetGameLayer();
    Balloon* b = new Balloon();
    b->_data = data;
    b->_seat = seat;
    // A picture number outside 0 to 6 falls back to the first.
    int image = (data->image >= 0 && data->image < 7) ? data->image : 0;
    b->_sprite = Sprite::create(BALLOON_IMAGES[image]);
    Vec2 seatPos = Guest::GetPos(seat) ? *Guest::GetPos(seat) : Vec2(0, 0);
    b->_pos = Vec2(seatPos.x, 120);
    b->_velocity = Vec2(float(gm->Range(-100, 100)), _initVelo);
    b->_state = BALLOON_FLOATING;
    b->_age = 0;
    b->_label = Label::createWithTTF(GetIndex(data->id), "NotoSansCJKsc-Medium.otf", 20, Size::ZERO,
                                     TextHAlignment::CENTER);
    if (b->_label) b->_label->setTextColor(Color4B(0, 0, 0, 255));
    // Nodes nobody holds would die with the frame; without a layer there are none.
    if (!layer) {
        b->_sprite = nullptr;
        b->_label = nullptr;
    }
    if (b->_sprite) {
        // Drawn at full opacity: the pictures are see-through by a quarter themselves.
        layer->addChild(b->_sprite, 400 + _addBalloonLoopCount);
    }
    // Counts on even without nodes. Each balloon takes two steps, sprite then label, so a label
    // lies above its own sprite: 400 and 401, then 402 and 403, up to 458 and 459 before starting
    // over.
    ++_addBalloonLoopCount;
    if (b->_label) layer->addChild(b->_label, 400 + _addBalloonLoopCount);
    ++_addBalloonLoopCount;
    _addBalloonLoopCount %= 60;
    b->MoveNodes();
    return b;
}

Balloon::~Balloon() = default;

void Balloon::MoveNodes() {
    if (_sprite) _sprite->setPosition(_pos);
    if (_label) _label->setPosition(_pos);
}

void Balloon::setPosition(const Vec2& p) {
    _pos = p;
    MoveNodes();
}

// Takes a fixed 10/3 off the speed without crossing zero: 5 becomes about 1.67, then 0. From 232 a
// balloon stops after 70 updates.
static float dragTowardsZero(float v) {
    const float drag = 10.0f / 3.0f;
    if (v > 0) return v > drag ? v - drag : 0;
    if (v < 0) return v < -drag ? v + drag : 0;
    return 0;
}

void Balloon::Update(float dt) {
    // Taken before the age grows, so the change to the spoiled picture happens in one update only.
    bool wasSpoiled = _age >= SPOIL_TIME;
    _age += dt;
    if (_state == BALLOON_FLOATING) {
        if (!wasSpoiled && _age >= SPOIL_TIME) {
            if (_sprite) _sprite->setTexture(SPOILED_IMAGE);
            if (_label) {
                _label->removeFromParent();
                _label = nullptr;
            }
        }
        if (_velocity.x != 0 || _velocity.y != 0) {
            // A fixed step per update, not scaled by dt, matching the 60 frames a second set in
            // AppDelegate.
            _pos += _velocity * (1.0f / 60);
            // At an edge just the speed across it is lost; the balloon may still slide along it.
            if (_pos.x < _range.getMinX()) {
                _pos.x = _range.getMinX();
                _velocity.x = 0;
            }
            if (_pos.x > _range.getMaxX()) {
                _pos.x = _range.getMaxX();
                _velocity.x = 0;
            }
            if (_pos.y < _range.getMinY()) {
                _pos.y = _range.getMinY();
                _velocity.y = 0;
            }
            if (_pos.y > _range.getMaxY()) {
                _pos.y = _range.getMaxY();
                _velocity.y = 0;
            }
            MoveNodes();
            _velocity.x = dragTowardsZero(_velocity.x);
            _velocity.y = dragTowardsZero(_velocity.y);
        }
        // True when this update passed a multiple of FLOAT_INTERVAL. With an interval of 3, ages
        // 2.9 and 3.1 give 0 and 1, so a random push is added, which also wakes a balloon at rest.
        if (std::trunc((_age - dt) / FLOAT_INTERVAL) != std::trunc(_age / FLOAT_INTERVAL)) {
            GameMan* gm = GameMan::GetInstance();
            _velocity.x += gm->Range(-_initVelo, _initVelo);
            _velocity.y += gm->Range(-_initVelo, _initVelo);
        }
    } else if (_state == BALLOON_COLLECTING) {
        // Without a picture (a missing file) there is no animation to wait for.
        if (!_sprite || _sprite->getNumberOfRunningActions() == 0) {
            if (_sprite) _sprite->removeFromParent();
            _sprite = nullptr;
            if (_label) {
                _label->removeFromParent();
                _label = nullptr;
            }
            // Set once both nodes are gone and their pointers cleared.
            _state = BALLOON_TERM;
        }
    }
}

// A hop on the spot for 0.5 seconds, its squash taking 0.49, then a 0.5 second jump to the
// disposal point while turning and fading. Each call builds a new action, as sprite and label run
// one each.
static Action* collectAction(const Vec2& dispose, float angle) {
    auto* squash = Sequence::create({EaseElasticOut::create(ScaleTo::create(0.16f, 0.9f), 0.5f),
                                     EaseElasticOut::create(ScaleTo::create(0.16f, 1.1f), 0.5f),
                                     EaseElasticOut::create(ScaleTo::create(0.17f, 1.0f), 0.5f)});
    auto* bounce = Spawn::create({JumpBy::create(0.5f, Vec2::ZERO, 64, 1), squash});
    auto* away = Spawn::create({EaseOut::create(JumpTo::create(0.5f, dispose, 120, 1), 2),
                                EaseOut::create(RotateTo::create(0.25f, angle), 8),
                                EaseOut::create(FadeOut::create(0.5f), 2)});
    return Sequence::create({bounce, away});
}

void Balloon::Touched() {
    GameMan* gm = GameMan::GetInstance();
    gm->PlaySE("SE_Talk.ogg");
    _state = BALLOON_COLLECTING;
    // Freshness must be read before _age is reset below.
    if (Guest* g = gm->GetGuestMan()->GetGuest(_seat)) g->CollectBalloon(_data, _age < SPOIL_TIME);
    _age = 0;
    _velocity = _dispose - _pos;
    // Zero when the disposal point lies straight below. From (0, 120) to (256, -200) the direction
    // is about -51.3 degrees, giving -38.7. Up and left at 135 gives -225, which wraps to 135, the
    // shorter turn.
    float a = -90.0f - std::atan2(_velocity.y, _velocity.x) * 180.0f / float(M_PI);
    if (a < -180) a += 360;
    if (a > 180) a -= 360;
    if (_sprite) _sprite->runAction(collectAction(_dispose, a));
    if (_label) _label->runAction(collectAction(_dispose, a));
}
