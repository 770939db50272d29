/*
 * Plays the stall through the engine's own paths: touches go through the event dispatcher and time
 * passes in stepped frames. startStall must come first, as the rest works on its _layer and _game.
 * Positions are in layer coordinates and are turned into world ones at dispatch. A held finger
 * lives in _fingerId and _fingerAt between calls, while visits go through the save record and a
 * restart.
 */
#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "Food.h"
#include "Guest.h"
#include "GuestMan.h"

#include "FontWindow.h"

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Image.h"
#include "engine/Renderer.h"

#include <sys/stat.h>

using namespace engine;

GameMan* StallFixture::startStall() {
    _layer = Layer::create();
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = Director::getInstance()->getVisibleOrigin();
    _layer->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    // The layout is 640 units wide: on a visible width of 320 the scale is 0.5, and a point at x =
    // 100 lies 50 to the right of the centre.
    _layer->setScale(visible.width / 640);
    scene()->addChild(_layer);

    auto* background = EventListenerTouchOneByOne::create();
    // Claiming the touch here is what gets its later moves delivered to this listener.
    background->onTouchBegan = [](Touch*, Event*) { return true; };
    background->onTouchMoved = [](Touch* t, Event* e) {
        // Asked first, because GetInstance is also how startStall makes a manager.
        if (GameMan::IsAlive()) GameMan::GetInstance()->OnTouchMoved(t, e);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(background, _layer);

    _game = GameMan::GetInstance();
    _game->Setup(_layer, &_ads);
    closeFirstHelpUnlessKept();
    // Scheduled after Setup, so no update meets a half-built game; interval 0 means once per
    // frame.
    _layer->schedule(
        [](float dt) {
            if (GameMan::IsAlive()) GameMan::GetInstance()->Update(dt);
        },
        0, "game");
    return _game;
}

GameMan* StallFixture::restartStall() {
    stopGame();
    return startStall();
}

void StallFixture::fillPot() {
    PlayerRecordData& r = record();
    // The first foodCount of the 18 slots are set and the others cleared: a count of 5 sets slots
    // 0 to 4.
    for (int i = 0; i < 18; ++i)
        r.foodInPot[i] = i < r.foodCount ? 1 : 0;
    r.potTime = 10800;
    // The record was changed directly, so the sprite has to be brought in line by hand.
    _game->UpdatePotSprite();
}

void StallFixture::play(float seconds, float dt) {
    // Rounded to the nearest frame, as 0.1 has no exact float: 60 seconds give 600 frames, and
    // 0.24 seconds give 2.
    int frames = int(seconds / dt + 0.5f);
    step(dt, frames);
}

void StallFixture::awayFor(double seconds) {
    // The clock jumps with no frames in between, so the one frame after it meets the whole gap
    // while its own dt stays at 1/60.
    Clock::advance(seconds);
    step(1.0f / 60);
}

Vec2 StallFixture::toWorld(const Vec2& p) const {
    return _layer->convertToWorldSpace(p);
}

void StallFixture::tapAt(const Vec2& p) {
    auto* d = Director::getInstance()->getEventDispatcher();
    // Counted up before use, so ids start at 1 and a _fingerId of 0 can mean that no finger is
    // down.
    int id = ++_touchId;
    d->dispatchTouch(TouchPhase::BEGAN, id, toWorld(p));
    d->dispatchTouch(TouchPhase::ENDED, id, toWorld(p));
}

void StallFixture::swipe(const std::vector<Vec2>& path) {
    // front and back need at least one point. A path of a single point acts as a tap.
    if (path.empty()) return;
    auto* d = Director::getInstance()->getEventDispatcher();
    int id = ++_touchId;
    d->dispatchTouch(TouchPhase::BEGAN, id, toWorld(path.front()));
    for (size_t i = 1; i < path.size(); ++i)
        d->dispatchTouch(TouchPhase::MOVED, id, toWorld(path[i]));
    d->dispatchTouch(TouchPhase::ENDED, id, toWorld(path.back()));
}

void StallFixture::touchDown(const Vec2& p) {
    // A finger still down is lifted first, so its touch ends before its id is replaced.
    if (_fingerId) touchUp();
    _fingerId = ++_touchId;
    // Remembered because touchUp and touchCancel are given no position and end the touch at the
    // last one.
    _fingerAt = p;
    Director::getInstance()->getEventDispatcher()->dispatchTouch(TouchPhase::BEGAN, _fingerId, toWorld(p));
}

void StallFixture::touchMove(const Vec2& p) {
    if (!_fingerId) return;
    _fingerAt = p;
    Director::getInstance()->getEventDispatcher()->dispatchTouch(TouchPhase::MOVED, _fingerId, toWorld(p));
}

void StallFixture::touchUp() {
    if (!_fingerId) return;
    Director::getInstance()->getEventDispatcher()->dispatchTouch(TouchPhase::ENDED, _fingerId,
                                                                 toWorld(_fingerAt));
    _fingerId = 0;
}

void StallFixture::touchCancel() {
    if (!_fingerId) return;
    Director::getInstance()->getEventDispatcher()->dispatchTouch(TouchPhase::CANCELLED, _fingerId,
                                                                 toWorld(_fingerAt));
    _fingerId = 0;
}

void StallFixture::drag(const Vec2& from, const Vec2& to, int moves, float dt) {
    touchDown(from);
    for (int i = 1; i <= moves; ++i) {
        step(dt);
        // Six moves from x = 0 to x = 60 visit 10, 20 and so on up to 60. With no moves the loop
        // is skipped and the finger lifts at the start.
        touchMove(from + (to - from) * (float(i) / float(moves)));
    }
    touchUp();
}

bool StallFixture::closeNotice() {
    FontWindow* window = _game->GetPropertyWindow();
    if (!window || _game->GetUIState() != GameMan::UI_WINDOW || !window->GetRoot()) return false;
    for (Node* child : window->GetRoot()->getChildren()) {
        auto* button = dynamic_cast<ControlButton*>(child);
        // The first button among the root's direct children is taken as the close button.
        if (!button) continue;
        Rect box = button->getBoundingBox();
        // The box is in the root's coordinates. Its centre goes to world and then to layer
        // coordinates, because tapAt converts from the layer again.
        Vec2 world = window->GetRoot()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
        tapAt(_layer->convertToNodeSpace(world));
        // Returns straight after the tap, which may change the children this loop runs over. True
        // means a button was tapped.
        return true;
    }
    return false;
}

bool StallFixture::saveShot(const std::string& name) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return false;
    // A step of 0 draws the current state without time passing.
    Director::getInstance()->step(0);
    Size size = Director::getInstance()->getWinSize();
    int w = int(size.width), h = int(size.height);
    std::vector<uint8_t> all;
    // Four bytes per pixel are needed: 640 by 1136 takes 2908160. A renderer that cannot read
    // pixels back ends here with false.
    if (!renderer->readPixels(0, 0, w, h, all) || all.size() < size_t(w) * h * 4) return false;
    // GL-style rows count up from the bottom; a picture's go down.
    std::vector<uint8_t> topDown(all.size());
    // Row 0 goes to row h - 1, and the last row to row 0.
    for (int y = 0; y < h; ++y)
        std::copy(all.begin() + long(y) * w * 4, all.begin() + long(y + 1) * w * 4,
                  topDown.begin() + long(h - 1 - y) * w * 4);
    Image shot;
    shot.initWithRawData(topDown.data(), w, h);
    std::string dir = std::string(ODEN_BINARY_DIR) + "/shots";
    // The result is ignored, since the directory may exist already.
    mkdir(dir.c_str(), 0755);
    return shot.saveToFile(dir + "/" + name + ".png", false);
}

std::vector<Balloon*> StallFixture::floatingBalloons() const {
    std::vector<Balloon*> out;
    for (Balloon* b : _game->GetBalloonMan()->GetBalloons())
        if (b->GetState() == Balloon::BALLOON_FLOATING) out.push_back(b);
    return out;
}

int StallFixture::seatedGuests() const {
    int n = 0;
    for (int s = 0; s < 3; ++s)
        if (_game->GetGuestMan()->GetGuest(s)) ++n;
    return n;
}

void StallFixture::recordVisit(const Visit& v) {
    // Seat fields are indexed by seat, but the points by guest. Neither index is checked here.
    PlayerRecordData& r = record();
    r.seatGuest[v.seat] = v.guest;
    r.seatStatus[v.seat] = v.status;
    r.seatTalksLeft[v.seat] = v.talksLeft;
    r.seatTalkCount[v.seat] = v.talkCount;
    r.seatPhaseTime[v.seat] = v.phaseTime;
    r.seatTalkTimer[v.seat] = v.talkTimer;
    r.seatBill[v.seat] = v.bill;
    r.guestPoints[v.guest] = v.points;
}

Guest* StallFixture::restoreVisit(const Visit& v) {
    recordVisit(v);
    restartStall();
    // Set after the restart, which builds the game manager anew.
    _game->GetGuestMan()->SetAppearTimer(-1e9f);
    return _game->GetGuestMan()->GetGuest(v.seat);
}

int StallFixture::playTapping(float seconds) {
    int bills = 0;
    // Two looks per second, rounded: 60 seconds make 120 looks of half a second each.
    for (int i = 0, looks = int(seconds * 2 + 0.5f); i < looks; ++i) {
        play(0.5f);
        // Notices go first, because they share the UI_WINDOW state with the bill checked next.
        closeNotice();
        if (_game->GetUIState() == GameMan::UI_WINDOW && _game->GetCheckoutWindow()) {
            tapAt(Vec2(0, 0));
            ++bills;
        }
        for (Balloon* b : floatingBalloons())
            tapAt(b->GetPos());
    }
    return bills;
}
