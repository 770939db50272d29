// Per-frame updates and timers. Targets are nodes (or any object pointer);
// a paused target's callbacks do not run. Update callbacks run in priority order
// (lower first), then timers in the order they were scheduled.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);
    // repeat: extra runs after the first; REPEAT_FOREVER for no end. interval 0 = every frame.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Runs one frame's worth of queued functions, updates and timers.
    void update(float dt);

    // Safe from any thread: `fn` runs on the engine's thread at the start of the
    // next update, in the order queued.
    void performInEngineThread(std::function<void()> fn);
    // Drops queued functions without running them (tests, teardown).
    void discardQueuedFunctions();

    void setTimeScale(float s) { _timeScale = s; }
    float getTimeScale() const { return _timeScale; }

private:
    struct UpdateEntry {
        void* target;
        int priority;
        bool paused;
        bool dead;
        Callback callback;
        // A callback replaced while it runs takes effect once it returns.
        Callback pending;
        bool hasPending = false;
        int running = 0;
    };
    struct Timer {
        void* target;
        std::string key;
        float interval, delay, elapsed;
        unsigned repeat, runs;
        bool paused, dead, started;
        Callback callback;
    };
    // What one target has scheduled: its live update and its live timers in the order scheduled.
    struct TargetEntries {
        UpdateEntry* update = nullptr;
        std::vector<Timer*> timers;
    };
    // Entries are heap-held so callbacks run in place while the lists grow. Dead
    // ones stay until the end of the next frame, then go in one sweep.
    std::vector<std::unique_ptr<UpdateEntry>> _updates;
    std::vector<std::unique_ptr<Timer>> _timers;
    std::unordered_map<const void*, TargetEntries> _byTarget;
    // Callbacks of entries removed outside a frame, destroyed once the lists are settled.
    std::vector<Callback> _dying;
    size_t _deadUpdates = 0, _deadTimers = 0;
    bool _unsorted = false;
    float _timeScale = 1.0f;
    std::mutex _queueMutex;
    std::vector<std::function<void()>> _queued;
    int _updateDepth = 0; // above 1 only if a callback runs a frame itself

    TargetEntries* entriesOf(const void* target);
    const TargetEntries* entriesOf(const void* target) const;
    void dropIfEmpty(const void* target);
    void killUpdate(UpdateEntry* u);
    void killTimer(Timer* t);
    void bury();
    void purgeDead();
};

} // namespace engine
