// Actions change a node over time: position, scale, rotation, opacity, or run a
// callback. Build one with its static create() (autoreleased), combine them with
// Sequence, Spawn, Repeat and RepeatForever, shape the timing with the Ease
// wrappers, and hand it to Node::runAction(); the director's action manager
// retains it while it runs and releases it when it is done.
//
//   sprite->runAction(Sequence::create(
//       DelayTime::create(0.5f), FadeIn::create(1.0f), CallFunc::create([] { shown(); })));
//
// Timing model: a finite action has a duration; each frame step(dt) moves its
// elapsed time on and calls update(t) with t = elapsed / duration in [0, 1]. The
// frame that reaches the end calls update(1), which puts every property exactly
// on its end value, however large or uneven the steps were. Instant actions
// (CallFunc, RemoveSelf) have no duration and run once, when they are reached.
//
// An action runs on one node at a time; to run the same thing on another node,
// run a clone().
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace engine {

class ActionManager;
class Node;

class Action : public Ref {
public:
    // A fresh, not yet started copy (autoreleased).
    virtual Action* clone() const = 0;

    // Called when the action starts on `target` (and again for each repeat).
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped; it forgets its target.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    // Applies progress `t` (0 = start, 1 = end; eases may pass values outside).
    virtual void update(float t) { (void)t; }

    Node* getTarget() const { return _target; }
    // The node the action was last started on, kept after stop().
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = -1;

private:
    friend class ActionManager;
    bool _managed = false;
};

class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override = 0;
    float getDuration() const { return _duration; }

protected:
    float _duration = 0;
};

// An action that takes time: its elapsed time runs from 0 to its duration.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    // Seconds since the start; may run past the duration in the finishing step.
    double getElapsed() const { return _elapsed; }

protected:
    bool initWithDuration(float duration);
    double _elapsed = 0;
};

// An action with no duration: it does its work once, in update(1).
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    void step(float dt) override;

protected:
    bool _done = false;
};

// ---- movement ---------------------------------------------------------------
// Movements add to the position rather than overwrite it, so that a position
// change from elsewhere (another movement, the game) during the action is kept.

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The position the action wants at progress t, before outside shifts.
    virtual Vec2 positionAt(float t) const;
    Vec2 _delta;
    Vec2 _start;
    Vec2 _end;   // exactly where t = 1 puts the node
    Vec2 _shift; // what others moved the node by meanwhile
    Vec2 _last;  // the position this action set last
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 _goal;
};

// `jumps` arcs of `height` (the peak of each arc) while moving by `delta`.
class JumpBy : public MoveBy {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;

protected:
    Vec2 positionAt(float t) const override;
    float _height = 0;
    int _jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 _goal;
};

// ---- scale, rotation, opacity ------------------------------------------------

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _endX = 1, _endY = 1;
    float _startX = 1, _startY = 1;
};

// Turns the shortest way to `degrees` (350 to 10 turns +20) and ends on exactly
// `degrees`.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _end = 0;
    float _start = 0;
    float _diff = 0;
};

// Opacity from its value at the start to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255;
    uint8_t _from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    FadeOut* clone() const override;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
};

// ---- instants -------------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    bool init(const std::function<void()>& func);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> _func;
};

// Removes the target from its parent with cleanup (its actions stop).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    RemoveSelf* clone() const override;
    void update(float t) override;
};

// ---- composition -----------------------------------------------------------------

// Runs its parts one after another; its duration is their sum. A huge step runs
// every remaining part to its end, in order, in that step. Parts are only ever
// passed forwards: under an ease that overshoots, a part once ended stays ended.
// RepeatForever cannot be a part (nor be repeated or eased).
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <typename... Rest> static Sequence* create(FiniteTimeAction* first, Rest*... rest) {
        static_assert((std::is_base_of<FiniteTimeAction, Rest>::value && ...),
                      "parts must be finite actions");
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ~Sequence() override;

private:
    std::vector<FiniteTimeAction*> _parts;
    std::vector<double> _ends; // end time of each part, from the start of the sequence
    size_t _current = 0;
    bool _currentStarted = false;
};

// Runs its parts together; it ends when the longest one ends.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <typename... Rest> static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        static_assert((std::is_base_of<FiniteTimeAction, Rest>::value && ...),
                      "parts must be finite actions");
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ~Spawn() override;

private:
    std::vector<FiniteTimeAction*> _parts;
    std::vector<bool> _finished;
};

// Runs its inner action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ~Repeat() override;

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned _times = 1;
    unsigned _completed = 0;
};

// Restarts its inner action whenever it ends, carrying the time left over, so
// the period stays even. Never done.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    ~RepeatForever() override;

private:
    ActionInterval* _inner = nullptr;
};

// ---- eases -------------------------------------------------------------------------
// Wrap an interval action and reshape its progress; 0 stays 0 and 1 stays 1.

class ActionEase : public ActionInterval {
public:
    ActionEase* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    ~ActionEase() override;
    bool initWithAction(ActionInterval* action);
    virtual float ease(float t) const = 0;
    ActionInterval* _inner = nullptr;
};

// t^(1/rate): fast start, slow end.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    bool init(ActionInterval* action, float rate);
    EaseOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    float _rate = 1;
};

// Overshoots and settles with a decaying wobble of `period`.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    bool init(ActionInterval* action, float period);
    EaseElasticOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    float _period = 0.3f;
};

// Overshoots the end a little and comes back.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    bool init(ActionInterval* action) { return initWithAction(action); }
    EaseBackOut* clone() const override;

protected:
    float ease(float t) const override;
};

} // namespace engine
