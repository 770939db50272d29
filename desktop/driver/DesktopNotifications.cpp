/*
 * Holds reminders by tag and shows each when due, provided the window is minimised at that moment.
 * Bridge calls reach show() and cancel(), which change _pending under _mutex and wake the watcher
 * thread; SDL window events set the minimised flag under the same lock. The watcher sleeps until
 * the earliest due time, takes that reminder out and hands it to the notifier with the lock
 * released. In a web page there is no watcher, and the page's own timers are called instead.
 */
#include "DesktopNotifications.h"

#include "engine/Bridge.h"
#include "engine/Log.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

// Handed to the spawned program, which needs the session bus address from it.
extern char** environ;

namespace oden {

namespace {

const char* const CLASS = "kivrobase/adaptors/LocalNotification";
const char* const TAG = "Platform";
const char* const TITLE = "关东煮小摊";

// Window events arrive on the thread that pumps SDL's queue; the flag is the watcher's to read.
int onWindowEvent(void* self, SDL_Event* e) {
    if (e->type != SDL_WINDOWEVENT) return 0;
    auto* n = static_cast<DesktopNotifications*>(self);
    if (e->window.event == SDL_WINDOWEVENT_MINIMIZED)
        n->setMinimised(true);
    else if (e->window.event == SDL_WINDOWEVENT_RESTORED || e->window.event == SDL_WINDOWEVENT_MAXIMIZED)
        n->setMinimised(false);
    // SDL ignores the result of an event watch, so the event goes on to the queue either way.
    return 0;
}

} // namespace

DesktopNotifications::DesktopNotifications() : _notifier(&DesktopNotifications::notifySend) {
    using engine::BridgeArgs;
    using engine::BridgeValue;
    // The signature stands for a string and two ints returning nothing: message, seconds from now,
    // tag. The destructor must repeat name and signature exactly to unregister.
    engine::Bridge::registerStatic(CLASS, "showLocalNotification", "(Ljava/lang/String;II)V",
                                   [this](const BridgeArgs& a) {
                                       show(a[0].asString(), a[1].asInt(), a[2].asInt());
                                       return BridgeValue();
                                   });
    engine::Bridge::registerStatic(CLASS, "cancelLocalNotification", "(I)V", [this](const BridgeArgs& a) {
        cancel(a[0].asInt());
        return BridgeValue();
    });
    SDL_AddEventWatch(onWindowEvent, this);
#ifndef __EMSCRIPTEN__
    // Started last, once the members it uses are set up.
    _watcher = std::thread([this] { watch(); });
#endif
}

DesktopNotifications::~DesktopNotifications() {
    // The sources of outside calls are detached first, as their callbacks hold this object's
    // pointer.
    SDL_DelEventWatch(onWindowEvent, this);
    engine::Bridge::unregisterStatic(CLASS, "showLocalNotification", "(Ljava/lang/String;II)V");
    engine::Bridge::unregisterStatic(CLASS, "cancelLocalNotification", "(I)V");
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the lock so the watcher cannot miss it between testing the flag and starting
        // to wait. Reminders still pending are dropped.
        _stopping = true;
    }
    _wake.notify_all();
    if (_watcher.joinable()) _watcher.join();
}

void DesktopNotifications::show(const std::string& message, int interval, int tag) {
    engine::logTagged(TAG, "reminder in %d s (tag %d): %s", interval, tag, message.c_str());
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A tag holds one reminder, so showing it again replaces both text and time. A negative
        // interval counts as zero, due at once. The steady clock keeps the delay right when the
        // system time is changed.
        _pending[tag] = {message, std::chrono::steady_clock::now() +
                                      std::chrono::seconds(interval < 0 ? 0 : interval)};
    }
    // The watcher may be sleeping towards a later reminder: with one due in 60 seconds, a new one
    // due in 10 has to shorten the wait.
    _wake.notify_all();
#ifdef __EMSCRIPTEN__
    // A page has no threads: its own timer shows it (a notification if the player allowed them).
    EM_ASM(
        {
            if (Module.odenReminder) Module.odenReminder($0, $1, UTF8ToString($2), UTF8ToString($3));
        },
        tag, interval < 0 ? 0 : interval, TITLE, message.c_str());
#endif
}

void DesktopNotifications::cancel(int tag) {
    bool had;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // False also when the watcher has already taken the reminder out; its notification is then
        // no longer stopped.
        had = _pending.erase(tag) > 0;
    }
    engine::logTagged(TAG, "reminder (tag %d) cancelled%s", tag, had ? "" : "; none was pending");
    _wake.notify_all();
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (Module.odenCancelReminder) Module.odenCancelReminder($0);
        },
        tag);
#endif
}

std::vector<std::pair<int, std::string>> DesktopNotifications::pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Copied under the lock, so the caller can read the list while the watcher goes on.
    std::vector<std::pair<int, std::string>> out;
    for (auto& [tag, r] : _pending)
        out.emplace_back(tag, r.text);
    return out;
}

void DesktopNotifications::setNotifier(Notifier notifier) {
    std::lock_guard<std::mutex> lock(_mutex);
    _notifier = std::move(notifier);
}

void DesktopNotifications::setMinimised(bool minimised) {
    std::lock_guard<std::mutex> lock(_mutex);
    // No wake is needed, because the watcher reads the flag only when a reminder falls due.
    _minimised = minimised;
}

bool DesktopNotifications::isMinimised() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _minimised;
}

// Runs on the watcher thread until _stopping is set. Each pass searches for the earliest reminder
// afresh, so an early or stray wake-up does no harm.
void DesktopNotifications::watch() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        auto next = _pending.end();
        for (auto it = _pending.begin(); it != _pending.end(); ++it)
            if (next == _pending.end() || it->second.due < next->second.due) next = it;
        if (next == _pending.end()) {
            // Waiting gives up the lock, which lets show() and cancel() in.
            _wake.wait(lock);
            continue;
        }
        // A copy: the map may change while this waits.
        const TimePoint due = next->second.due;
        if (std::chrono::steady_clock::now() < due) {
            _wake.wait_until(lock, due);
            continue;
        }
        // All that is needed is copied and the entry erased before unlocking. The reminder thus
        // fires once, and a new one set under the same tag meanwhile is not erased with it.
        int tag = next->first;
        std::string text = next->second.text;
        bool minimised = _minimised;
        Notifier notifier = _notifier;
        _pending.erase(next);
        // The notifier may take long, as notifySend() waits for a process; holding the lock would
        // block the game's calls.
        lock.unlock();
        // A reminder that comes due with the window open is dropped, not put off until it is
        // minimised.
        if (!minimised)
            engine::logTagged(TAG, "reminder (tag %d) due with the game in front; not shown", tag);
        else if (!notifier || !notifier(TITLE, text))
            engine::logTagged(TAG, "reminder (tag %d) due, but no desktop notification service: %s", tag,
                              text.c_str());
        else
            engine::logTagged(TAG, "reminder (tag %d) shown: %s", tag, text.c_str());
        lock.lock();
    }
}

// True when a session bus address is set and an executable notify-send lies in some PATH
// directory. Empty PATH entries are skipped.
bool DesktopNotifications::hasNotificationService() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return false;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/notify-send").c_str(), X_OK) == 0) return true;
    return false;
}

bool DesktopNotifications::notifySend(const std::string& title, const std::string& text) {
#ifdef __EMSCRIPTEN__
    // No processes in a page: its own timer shows reminders (see show()).
    (void)title;
    (void)text;
    return false;
#else
    if (!hasNotificationService()) return false;
    // Arguments go straight to the program, never through a shell.
    std::string t = title, m = text;
    char* argv[] = {const_cast<char*>("notify-send"), const_cast<char*>("--"), t.data(), m.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "notify-send", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // Waiting also reaps the child, which would otherwise stay behind as a zombie. A non-zero exit
    // or death by a signal counts as not shown.
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

} // namespace oden
