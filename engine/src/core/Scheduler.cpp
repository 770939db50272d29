#include "engine/Scheduler.h"

#include "engine/Node.h"

#include <algorithm>

namespace engine {

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback cb) {
    for (auto& u : _updates) {
        if (u.target == target && !u.dead) {
            u.priority = priority;
            u.callback = std::move(cb);
            return;
        }
    }
    UpdateEntry e{target, priority, paused || isTargetPaused(target), false, std::move(cb)};
    auto it = std::upper_bound(_updates.begin(), _updates.end(), e,
                               [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
    if (_inUpdate) {
        // Keep indices stable during the frame; the entry is sorted in (and runs) from the next frame.
        _updates.push_back(std::move(e));
        return;
    }
    _updates.insert(it, std::move(e));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : _updates)
        if (u.target == target) u.dead = true;
    if (!_inUpdate) purgeDead();
}

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    for (auto& t : _timers) {
        if (t.target == target && t.key == key && !t.dead) {
            // Rescheduling an existing key changes its interval only.
            t.interval = interval;
            return;
        }
    }
    Timer t{target, key, interval, delay, 0, repeat, 0, paused || isTargetPaused(target), false, delay <= 0,
            std::move(cb)};
    _timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : _timers)
        if (t.target == target && t.key == key) t.dead = true;
    if (!_inUpdate) purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (auto& t : _timers)
        if (t.target == target && t.key == key && !t.dead) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& u : _updates)
        if (u.target == target) u.dead = true;
    for (auto& t : _timers)
        if (t.target == target) t.dead = true;
    if (!_inUpdate) purgeDead();
}

void Scheduler::unscheduleAll() {
    for (auto& u : _updates) u.dead = true;
    for (auto& t : _timers) t.dead = true;
    if (!_inUpdate) purgeDead();
}

void Scheduler::pauseTarget(void* target) {
    for (auto& u : _updates)
        if (u.target == target) u.paused = true;
    for (auto& t : _timers)
        if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (auto& u : _updates)
        if (u.target == target) u.paused = false;
    for (auto& t : _timers)
        if (t.target == target) t.paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    for (auto& u : _updates)
        if (u.target == target && !u.dead) return u.paused;
    for (auto& t : _timers)
        if (t.target == target && !t.dead) return t.paused;
    return false;
}

void Scheduler::purgeDead() {
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& u) { return u.dead; }),
                   _updates.end());
    std::stable_sort(_updates.begin(), _updates.end(),
                     [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.dead; }),
                  _timers.end());
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    _inUpdate = true;
    size_t nUpdates = _updates.size();
    for (size_t i = 0; i < nUpdates && i < _updates.size(); ++i) {
        if (_updates[i].dead || _updates[i].paused) continue;
        // The callback may schedule more (growing the vector): call a copy.
        Callback cb = _updates[i].callback;
        cb(dt);
    }
    size_t nTimers = _timers.size();
    for (size_t i = 0; i < nTimers && i < _timers.size(); ++i) {
        if (_timers[i].dead || _timers[i].paused) continue;
        _timers[i].elapsed += dt;
        // A long frame may owe several runs; the time left over counts towards the
        // next. Beyond a few runs in one frame the rest is dropped, so a long pause
        // cannot stall the frame. A callback may grow the vector: index, never hold.
        for (int fired = 0; fired < 8; ++fired) {
            Timer& t = _timers[i];
            if (t.dead || t.paused) break;
            float due = t.started ? t.interval : t.delay;
            if (t.elapsed < due) break;
            t.elapsed -= due;
            t.started = true;
            ++t.runs;
            if (t.repeat != REPEAT_FOREVER && t.runs > t.repeat) t.dead = true;
            Callback cb = t.callback;
            cb(due > 0 ? due : dt);
            if (due <= 0) {
                // Every frame: once a frame.
                _timers[i].elapsed = 0;
                break;
            }
        }
        Timer& t = _timers[i];
        if (t.interval > 0 && t.elapsed >= t.interval) t.elapsed = 0;
    }
    _inUpdate = false;
    purgeDead();
}

} // namespace engine
