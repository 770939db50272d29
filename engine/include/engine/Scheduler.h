// Per-frame updates and timers. Targets are nodes (or any object pointer);
// a paused target's callbacks do not run. Update callbacks run in priority order
// (lower first), then timers in the order they were scheduled.
#pragma once

#include <functional>
#include <string>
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

    // Runs one frame's worth of updates and timers.
    void update(float dt);

    void setTimeScale(float s) { _timeScale = s; }
    float getTimeScale() const { return _timeScale; }

private:
    struct UpdateEntry {
        void* target;
        int priority;
        bool paused;
        bool dead;
        Callback callback;
    };
    struct Timer {
        void* target;
        std::string key;
        float interval, delay, elapsed;
        unsigned repeat, runs;
        bool paused, dead, started;
        Callback callback;
    };
    std::vector<UpdateEntry> _updates;
    std::vector<Timer> _timers;
    float _timeScale = 1.0f;
    bool _inUpdate = false;
    void purgeDead();
};

} // namespace engine
