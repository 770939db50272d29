/*
 * Changes nodes over time: a step adds the frame's time to an elapsed total, turns it into a
 * fraction of the duration and hands that to update(), which works from values captured when the
 * action started. Sequence, Spawn, Repeat and the eases translate their own fraction into one for
 * the actions they hold, while RepeatForever steps its inner action directly. startWithTarget()
 * must come before stepping. stop() clears the target, and the container loops test it after
 * running a part, since a callback may have stopped them. Containers retain their parts and
 * release them when destroyed.
 */
#include "engine/Actions.h"

#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const char* const TAG = "actions";

// Steps are floats; a part counts as reached when it is this close (relative
// to the whole) so that sixty 1/60 s steps end a 1 s action on the sixtieth.
double slackFor(double duration) {
    // The floor of 1 keeps a microsecond of slack for short actions; a 100 s action gets 0.0001 s.
    return 1e-6 * std::max(1.0, duration);
}

float sanitizedDuration(float d) {
    // NaN, infinite and negative lengths become 0, which makes the action finish on its first
    // step.
    return std::isfinite(d) && d > 0 ? d : 0;
}

// A RepeatForever has no end to wait for, so it cannot be part of anything timed.
bool endless(const Action* a) {
    // Testing the outer type is enough, because the containers and eases here refuse a
    // RepeatForever and so cannot hide one inside. Null gives false, so callers test for it
    // separately.
    return dynamic_cast<const RepeatForever*>(a) != nullptr;
}

// Takes one reference for each part kept, which the owner's destructor gives back. The result may
// be shorter than the input, so anything indexed alongside the parts must be sized from the
// result.
std::vector<FiniteTimeAction*> retainParts(const std::vector<FiniteTimeAction*>& in, const char* owner) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(in.size());
    for (FiniteTimeAction* a : in) {
        if (!a) {
            logTagged(TAG, "%s: a missing part is left out", owner);
            continue;
        }
        if (endless(a)) {
            logTagged(TAG, "%s: a RepeatForever part is left out; run it on its own", owner);
            continue;
        }
        a->retain();
        out.push_back(a);
    }
    return out;
}

// The copies are not retained here; the new owner does that in retainParts() when the list is
// passed to its create().
std::vector<FiniteTimeAction*> cloneParts(const std::vector<FiniteTimeAction*>& parts) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(parts.size());
    for (FiniteTimeAction* a : parts)
        out.push_back(a->clone());
    return out;
}

} // namespace

// ---- base -----------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    _target = target;
    // stop() leaves this one set, so it still tells which node the action was started on after
    // _target is gone.
    _originalTarget = target;
}

void Action::stop() {
    _target = nullptr;
}

bool ActionInterval::initWithDuration(float duration) {
    _duration = sanitizedDuration(duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
}

bool ActionInterval::isDone() const {
    // A duration of 0 is done at once, which also keeps step() from dividing by it.
    return _elapsed + slackFor(_duration) >= _duration;
}

void ActionInterval::step(float dt) {
    // A zero, negative or non-finite dt adds no time, yet update() still runs. _elapsed may pass
    // the duration; RepeatForever carries that excess into the next lap.
    if (std::isfinite(dt) && dt > 0) _elapsed += dt;
    // The end is passed as exactly 1, and the subclasses compare against it to set their final
    // value. Halfway values are plain ratios: 0.5 s into a 2 s action gives 0.25.
    float t = isDone() ? 1.0f : std::clamp(float(_elapsed / _duration), 0.0f, 1.0f);
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

// Ignores the time and does its work in a single update. Containers call update() directly and
// keep their own record of what has finished, so _done matters when the action runs by itself.
void ActionInstant::step(float) {
    update(1);
    _done = true;
}

// ---- movement ---------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return makeAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    _delta = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not at creation, so a move inside a Sequence sets out from wherever
    // the earlier parts left the node.
    _start = target->getPosition();
    _end = _start + _delta;
    _shift = Vec2::ZERO;
    _last = _start;
}

Vec2 MoveBy::positionAt(float t) const {
    // Returning the stored end avoids the rounding of _start + _delta * t. A fraction beyond 1, as
    // an ease may send, carries on past the end.
    return t == 1.0f ? _end : _start + _delta * t;
}

// Whatever moved the node since the last update is kept as an offset, so several moves on one node
// add up. Going from (0, 0) by (100, 0), the node is at (50, 0) halfway; if other code lifts it to
// (50, 10), it ends at (100, 10).
void MoveBy::update(float t) {
    if (!_target) return;
    // Untouched by others, _shift stays exactly zero and the end is exact.
    _shift += _target->getPosition() - _last;
    Vec2 p = positionAt(t) + _shift;
    _target->setPosition(p);
    _last = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return makeAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    _goal = position;
    return initWithDuration(duration);
}

MoveTo* MoveTo::clone() const {
    // Copies the goal and not _delta, which belongs to the node the action was last started on.
    return create(_duration, _goal);
}

void MoveTo::startWithTarget(Node* target) {
    // Must run first, as it sets the _start that _delta is computed from. _end is then replaced by
    // the goal itself, free of rounding.
    MoveBy::startWithTarget(target);
    _delta = _goal - _start;
    _end = _goal;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return makeAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    _height = height;
    // With no jumps the phase in positionAt() stays 0 and the path is the straight line of MoveBy.
    _jumps = std::max(0, jumps);
    return MoveBy::init(duration, delta);
}

JumpBy* JumpBy::clone() const {
    return create(_duration, _delta, _height, _jumps);
}

Vec2 JumpBy::positionAt(float t) const {
    Vec2 base = MoveBy::positionAt(t);
    // The fraction within the current arc. With 2 jumps, t = 0.25 gives 0.5, the top of the first
    // arc; t = 1 gives 0, so the landing adds no height.
    float f = std::fmod(t * float(_jumps), 1.0f);
    // Each arc is a parabola that peaks at _height halfway through it.
    return Vec2(base.x, base.y + _height * 4 * f * (1 - f));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return makeAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    _goal = position;
    // The zero delta is a placeholder until startWithTarget() knows where the node stands.
    return JumpBy::init(duration, Vec2::ZERO, height, jumps);
}

JumpTo* JumpTo::clone() const {
    return create(_duration, _goal, _height, _jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    _delta = _goal - _start;
    _end = _goal;
}

// ---- scale, rotation, opacity --------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return makeAutoreleased<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endX, _endY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target) return;
    // Setting the goal itself leaves no rounding error behind. Eased fractions above 1 take the
    // other branch and overshoot for a while.
    if (t == 1.0f)
        _target->setScale(_endX, _endY);
    else
        _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return makeAutoreleased<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees) {
    _end = degrees;
    return initWithDuration(duration);
}

RotateTo* RotateTo::clone() const {
    return create(_duration, _end);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
    // Picks the shorter way round. fmod leaves a value between -360 and 360, so one correction is
    // enough: from 350 to 10 the difference is -340, which becomes 20.
    float diff = std::fmod(_end - _start, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    _diff = diff;
}

void RotateTo::update(float t) {
    if (!_target) return;
    // The last update sets the requested angle rather than the sum: going from 350 to 10 the node
    // turns up towards 370 and then gets 10, the same direction.
    _target->setRotation(t == 1.0f ? _end : _start + _diff * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return makeAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _to);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    if (t == 1.0f) {
        _target->setOpacity(_to);
        return;
    }
    // Eases may overshoot; opacity cannot.
    float v = std::clamp(float(_from) + (float(_to) - float(_from)) * t, 0.0f, 255.0f);
    // The cast drops the fraction, so halfway from 0 to 255 gives 127. The clamp above must come
    // first, as converting an out-of-range float to uint8_t is undefined.
    _target->setOpacity(uint8_t(v));
}

FadeIn* FadeIn::create(float duration) {
    return makeAutoreleased<FadeIn>(duration);
}
FadeIn* FadeIn::clone() const {
    return create(_duration);
}
FadeOut* FadeOut::create(float duration) {
    return makeAutoreleased<FadeOut>(duration);
}
FadeOut* FadeOut::clone() const {
    return create(_duration);
}

DelayTime* DelayTime::create(float duration) {
    return makeAutoreleased<DelayTime>(duration);
}
DelayTime* DelayTime::clone() const {
    return create(_duration);
}

// ---- instants ----------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& func) {
    return makeAutoreleased<CallFunc>(func);
}

bool CallFunc::init(const std::function<void()>& func) {
    _func = func;
    return true;
}

CallFunc* CallFunc::clone() const {
    // Copies the function object, so values captured by copy are duplicated while captured
    // pointers and references still lead to the same objects.
    return create(_func);
}

void CallFunc::update(float) {
    if (!_func) return;
    // The callback may stop this action or drop the last reference to what it captured.
    std::function<void()> f = _func;
    f();
}

RemoveSelf* RemoveSelf::create() {
    return makeAutoreleased<RemoveSelf>();
}
RemoveSelf* RemoveSelf::clone() const {
    return create();
}

void RemoveSelf::update(float) {
    // This may stop the very container running it and drop the node's parent;
    // ActionManager::update() holds references to both node and action until the step is over.
    if (_target) _target->removeFromParentAndCleanup(true);
}

// ---- Sequence -------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Sequence>(actions);
}

// _ends holds the time at which each part ends, counted from the start: lengths 1, 0.5 and 2 give
// 1, 1.5 and 3.5. With no parts the duration is 0 and the sequence ends on its first step.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    _parts = retainParts(actions, "Sequence");
    double end = 0;
    for (FiniteTimeAction* a : _parts) {
        end += a->getDuration();
        _ends.push_back(end);
    }
    return initWithDuration(float(end));
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : _parts)
        a->release();
}

Sequence* Sequence::clone() const {
    return create(cloneParts(_parts));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No part is started yet; update() does that when its turn comes, so each part captures the
    // node as its predecessors left it.
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Earlier parts were stopped as they finished and later ones have not started, so the current
    // one is all there is to stop.
    if (_currentStarted && _current < _parts.size()) _parts[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

// Finishes every part whose end has been passed, in order, then updates the one under way. With
// lengths 1, 0.5 and 2, t = 0.4 means 1.4 s: the first part gets its final update and is stopped,
// and the second starts and receives (1.4 - 1) / 0.5 = 0.8. _current does not move back, so an
// ease that dips may send the current part a fraction below 0.
void Sequence::update(float t) {
    const double now = double(t) * _duration;
    const double slack = slackFor(_duration);
    while (_target && _current < _parts.size()) {
        FiniteTimeAction* part = _parts[_current];
        if (!_currentStarted) {
            part->startWithTarget(_target);
            _currentStarted = true;
        }
        const double begin = _current ? _ends[_current - 1] : 0.0;
        const double length = part->getDuration();
        const bool last = _current + 1 == _parts.size();
        // The last part ends only with the sequence, so an overshooting ease passes through to it.
        const bool finishes = t == 1.0f || (!last && now + slack >= _ends[_current]);
        if (!finishes) {
            // Besides avoiding a division by zero, this holds back a zero-length last part, such
            // as a closing callback, until t is exactly 1.
            if (length > 0) part->update(float((now - begin) / length));
            return;
        }
        part->update(1);
        // The part may have stopped this sequence (a callback stopping the node's actions).
        if (!_target) return;
        part->stop();
        ++_current;
        _currentStarted = false;
    }
}

// ---- Spawn ----------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Spawn>(actions);
}

// Lasts as long as its longest part; shorter ones finish early and are ticked off in _finished.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    _parts = retainParts(actions, "Spawn");
    float longest = 0;
    for (FiniteTimeAction* a : _parts)
        longest = std::max(longest, a->getDuration());
    _finished.assign(_parts.size(), false);
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _parts)
        a->release();
}

Spawn* Spawn::clone() const {
    return create(cloneParts(_parts));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clears the flags left by an earlier run, so that a Repeat can start the same Spawn again.
    _finished.assign(_parts.size(), false);
    for (FiniteTimeAction* a : _parts)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < _parts.size(); ++i)
        if (!_finished[i]) _parts[i]->stop();
    // Marks the parts as stopped, so a second stop() leaves them alone.
    _finished.assign(_parts.size(), true);
    ActionInterval::stop();
}

// Stretches the fraction for shorter parts. With lengths 1 and 2, t = 0.25 gives the first part
// 0.5 and the second 0.25; at t = 0.5 the first is finished.
void Spawn::update(float t) {
    for (size_t i = 0; i < _parts.size() && _target; ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* part = _parts[i];
        const float length = part->getDuration();
        float local = t;
        bool finishes = t == 1.0f;
        // A part as long as the whole receives t unchanged, so an overshooting ease reaches it; a
        // shorter part is finished as soon as its fraction gets to 1.
        if (length < _duration) {
            local = length > 0 ? float(double(t) * _duration / length) : 1.0f;
            finishes = finishes || local + 1e-6f >= 1.0f;
        }
        if (!finishes) {
            part->update(local);
            continue;
        }
        part->update(1);
        // stop() has already stopped this part and set its flag, so going on would stop it twice.
        if (!_target) return;
        part->stop();
        _finished[i] = true;
    }
}

// ---- Repeat ---------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return makeAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action || endless(action)) {
        logTagged(TAG, "Repeat: %s", action ? "cannot repeat a RepeatForever" : "no action to repeat");
        return false;
    }
    _inner = action;
    _inner->retain();
    _times = times;
    // Multiplied in double to limit rounding. With times at 0 the duration is 0 and the inner
    // action is never started.
    return initWithDuration(float(double(action->getDuration()) * times));
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const {
    return create(_inner->clone(), _times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    // The inner action is running just while _completed is below _times; raising the count
    // afterwards records that it has been stopped.
    if (_completed < _times) _inner->stop();
    _completed = _times;
    ActionInterval::stop();
}

// Splits t into whole laps and a remainder. With 4 repeats, t = 0.6 is 2.4 laps: two laps are
// completed and the third receives 0.4. A long frame still gives each skipped lap its final
// update, so a MoveBy of 10 repeated 4 times moves the node 40.
void Repeat::update(float t) {
    const double cycles = double(t) * _times;
    const double slack = 1e-6 * std::max(1.0, double(_times));
    while (_target && _completed < _times) {
        const bool last = _completed + 1 == _times;
        // The last lap waits for exactly 1, which lets an overshooting ease pass through to it as
        // in Sequence.
        const bool finishes = t == 1.0f || (!last && cycles + slack >= _completed + 1);
        if (!finishes) {
            if (_inner->getDuration() > 0) _inner->update(float(cycles - _completed));
            return;
        }
        _inner->update(1);
        if (!_target) return;
        _inner->stop();
        ++_completed;
        if (_completed < _times) _inner->startWithTarget(_target);
    }
}

// ---- RepeatForever -----------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return makeAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action || endless(action)) {
        logTagged(TAG, "RepeatForever: %s", action ? "it is endless already" : "no action to repeat");
        return false;
    }
    _inner = action;
    _inner->retain();
    // The 0 is not a real length: step() follows the inner action's clock instead.
    return initWithDuration(0);
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(_inner->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Carries the time left over at the end of a lap into the next, so the rhythm does not drift. With
// a 1 s inner action at 0.9 s, a step of 0.3 finishes the lap and starts the next one 0.2 s in.
void RepeatForever::step(float dt) {
    if (!_target) return;
    _inner->step(dt);
    // A step longer than many periods (a long pause) keeps the phase but not every lap.
    const int MAX_LAPS_PER_STEP = 1000;
    int laps = 0;
    while (_target && _inner->isDone()) {
        const double length = _inner->getDuration();
        // Has to be read before the restart, which sets the elapsed time back to 0.
        double over = _inner->getElapsed() - length;
        _inner->stop();
        _inner->startWithTarget(_target);
        // A zero-length action is done again as soon as it restarts, so without this exit the loop
        // would not end; it runs one lap per step. The excess can also be slightly negative when
        // the slack ended the lap.
        if (length <= 0 || over <= 0) break;
        // From the thousandth lap on, the excess is cut to less than one period, which bounds the
        // work of a single step.
        if (++laps >= MAX_LAPS_PER_STEP) over = std::fmod(over, length);
        _inner->step(float(over));
    }
}

// ---- eases --------------------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action || endless(action)) {
        logTagged(TAG, "ease: %s", action ? "cannot ease a RepeatForever" : "no action to ease");
        return false;
    }
    _inner = action;
    _inner->retain();
    // Sharing the inner action's length means only the fraction needs bending.
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The inner action is driven by update() alone, so its own elapsed time stays at 0.
    if (_target) _inner->update(ease(t));
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return makeAutoreleased<EaseOut>(action, rate);
}

bool EaseOut::init(ActionInterval* action, float rate) {
    // Also keeps ease() from dividing by zero; a rate of 1 leaves the fraction unchanged.
    _rate = rate > 0 ? rate : 1;
    return initWithAction(action);
}

EaseOut* EaseOut::clone() const {
    return create(_inner->clone(), _rate);
}

// Rates above 1 start fast and slow down: with rate 2, t = 0.25 gives 0.5. An input of 1 gives
// exactly 1, which the inner action needs to set its final value.
float EaseOut::ease(float t) const {
    if (t <= 0) return 0;
    return std::pow(t, 1.0f / _rate);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return makeAutoreleased<EaseElasticOut>(action, period);
}

bool EaseElasticOut::init(ActionInterval* action, float period) {
    _period = period > 0 ? period : 0.3f;
    return initWithAction(action);
}

EaseElasticOut* EaseElasticOut::clone() const {
    return create(_inner->clone(), _period);
}

float EaseElasticOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = _period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * float(M_PI) / _period) + 1;
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    return makeAutoreleased<EaseBackOut>(action);
}

EaseBackOut* EaseBackOut::clone() const {
    return create(_inner->clone());
}

// A cubic that runs from 0 to a peak of about 1.10 near t = 0.58 and then settles. At t = 1 the
// shifted t is 0, so the result is exactly 1.
float EaseBackOut::ease(float t) const {
    const float overshoot = 1.70158f;
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

} // namespace engine
