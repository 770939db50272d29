#include "engine/Scheduler.h"

#include "engine/Node.h"

#include <algorithm>

namespace engine {

Scheduler::TargetEntries* Scheduler::entriesOf(const void* target) {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : &it->second;
}

const Scheduler::TargetEntries* Scheduler::entriesOf(const void* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : &it->second;
}

void Scheduler::dropIfEmpty(const void* target) {
    auto it = _byTarget.find(target);
    if (it != _byTarget.end() && !it->second.update && it->second.timers.empty()) _byTarget.erase(it);
}

// Inside a frame the callback stays until the frame's sweep (it may be the one running).
void Scheduler::killUpdate(UpdateEntry* u) {
    u->dead = true;
    ++_deadUpdates;
    if (_updateDepth > 0) return;
    _dying.push_back(std::move(u->callback));
    u->callback = nullptr;
    if (u->hasPending) {
        _dying.push_back(std::move(u->pending));
        u->pending = nullptr;
        u->hasPending = false;
    }
}

void Scheduler::killTimer(Timer* t) {
    t->dead = true;
    ++_deadTimers;
    if (_updateDepth > 0) return;
    _dying.push_back(std::move(t->callback));
    t->callback = nullptr;
}

void Scheduler::bury() {
    // A destroyed callback may reach back into the scheduler; by now it is consistent.
    std::vector<Callback> gone;
    gone.swap(_dying);
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback cb) {
    if (TargetEntries* te = entriesOf(target); te && te->update) {
        UpdateEntry* u = te->update;
        if (u->priority != priority) {
            u->priority = priority;
            _unsorted = true;
        }
        if (u->running) {
            u->pending = std::move(cb);
            u->hasPending = true;
        } else {
            u->callback = std::move(cb);
        }
        return;
    }
    auto e = std::make_unique<UpdateEntry>();
    e->target = target;
    e->priority = priority;
    e->paused = paused || isTargetPaused(target);
    e->dead = false;
    e->callback = std::move(cb);
    // Appended; sorted (stably, so after equal priorities) before the next frame runs.
    // Added inside a frame, it first runs in the next one.
    if (!_updates.empty() && _updates.back()->priority > priority) _unsorted = true;
    _byTarget[target].update = e.get();
    _updates.push_back(std::move(e));
}

void Scheduler::unscheduleUpdate(void* target) {
    TargetEntries* te = entriesOf(target);
    if (!te || !te->update) return;
    killUpdate(te->update);
    te->update = nullptr;
    dropIfEmpty(target);
    bury();
}

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (TargetEntries* te = entriesOf(target)) {
        for (Timer* t : te->timers) {
            if (t->key == key) {
                // Rescheduling an existing key changes its interval only.
                t->interval = interval;
                return;
            }
        }
    }
    auto t =
        std::make_unique<Timer>(Timer{target, key, interval, delay, 0, repeat, 0,
                                      paused || isTargetPaused(target), false, delay <= 0, std::move(cb)});
    _byTarget[target].timers.push_back(t.get());
    _timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    TargetEntries* te = entriesOf(target);
    if (!te) return;
    auto& ts = te->timers;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer* t) { return t->key == key; });
    if (it == ts.end()) return;
    killTimer(*it);
    ts.erase(it);
    dropIfEmpty(target);
    bury();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    const TargetEntries* te = entriesOf(target);
    if (!te) return false;
    for (const Timer* t : te->timers)
        if (t->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) return;
    if (it->second.update) killUpdate(it->second.update);
    for (Timer* t : it->second.timers)
        killTimer(t);
    _byTarget.erase(it);
    bury();
}

void Scheduler::unscheduleAll() {
    for (auto& u : _updates)
        if (!u->dead) killUpdate(u.get());
    for (auto& t : _timers)
        if (!t->dead) killTimer(t.get());
    _byTarget.clear();
    bury();
}

void Scheduler::pauseTarget(void* target) {
    TargetEntries* te = entriesOf(target);
    if (!te) return;
    if (te->update) te->update->paused = true;
    for (Timer* t : te->timers)
        t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    TargetEntries* te = entriesOf(target);
    if (!te) return;
    if (te->update) te->update->paused = false;
    for (Timer* t : te->timers)
        t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    const TargetEntries* te = entriesOf(target);
    if (!te) return false;
    if (te->update) return te->update->paused;
    if (!te->timers.empty()) return te->timers.front()->paused;
    return false;
}

namespace {

// Moves the dead entries of `v` to `out`, keeping the order of the rest.
template <typename T> void sweep(std::vector<std::unique_ptr<T>>& v, std::vector<std::unique_ptr<T>>& out) {
    size_t keep = 0;
    for (auto& e : v) {
        if (e->dead)
            out.push_back(std::move(e));
        else
            v[keep++] = std::move(e);
    }
    v.resize(keep);
}

} // namespace

void Scheduler::purgeDead() {
    // Swept out first, destroyed last: a callback's destructor may reach back in.
    std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::unique_ptr<Timer>> deadTimers;
    if (_deadUpdates) sweep(_updates, deadUpdates);
    if (_deadTimers) sweep(_timers, deadTimers);
    _deadUpdates = _deadTimers = 0;
}

void Scheduler::performInEngineThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queued.push_back(std::move(fn));
}

void Scheduler::discardQueuedFunctions() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(_queueMutex);
    dropped.swap(_queued);
}

void Scheduler::update(float dt) {
    // Taken out under the lock and run without it, so queued work may queue more (for the next frame).
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        queued.swap(_queued);
    }
    for (auto& fn : queued)
        fn();
    dt *= _timeScale;
    if (_unsorted && _updateDepth == 0) {
        std::stable_sort(_updates.begin(), _updates.end(),
                         [](const auto& a, const auto& b) { return a->priority < b->priority; });
        _unsorted = false;
    }
    ++_updateDepth;
    // Entries are only appended during the frame (never moved or freed), so an
    // entry's callback is called where it lives; those added now wait a frame.
    const size_t nUpdates = _updates.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        UpdateEntry* u = _updates[i].get();
        if (u->dead || u->paused) continue;
        ++u->running;
        u->callback(dt);
        if (--u->running == 0 && u->hasPending) {
            u->hasPending = false;
            Callback old = std::move(u->callback);
            u->callback = std::move(u->pending);
            u->pending = nullptr;
        }
    }
    const size_t nTimers = _timers.size();
    for (size_t i = 0; i < nTimers; ++i) {
        Timer* t = _timers[i].get();
        if (t->dead || t->paused) continue;
        t->elapsed += dt;
        // A long frame may owe several runs; the time left over counts towards the
        // next. Beyond a few runs in one frame the rest is dropped, so a long pause
        // cannot stall the frame.
        for (int fired = 0; fired < 8; ++fired) {
            if (t->dead || t->paused) break;
            float due = t->started ? t->interval : t->delay;
            if (t->elapsed < due) break;
            t->elapsed -= due;
            t->started = true;
            ++t->runs;
            if (t->repeat != REPEAT_FOREVER && t->runs > t->repeat) {
                // Its last run: it leaves its target's list now, like an unschedule.
                t->dead = true;
                ++_deadTimers;
                if (TargetEntries* te = entriesOf(t->target)) {
                    auto& ts = te->timers;
                    ts.erase(std::remove(ts.begin(), ts.end(), t), ts.end());
                    dropIfEmpty(t->target);
                }
            }
            t->callback(due > 0 ? due : dt);
            if (due <= 0) {
                // Every frame: once a frame.
                t->elapsed = 0;
                break;
            }
        }
        if (t->interval > 0 && t->elapsed >= t->interval) t->elapsed = 0;
    }
    if (--_updateDepth == 0 && (_deadUpdates || _deadTimers)) purgeDead();
}

} // namespace engine
