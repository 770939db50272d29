// The desktop's local notifications for "kivrobase/adaptors/LocalNotification":
// each request is logged; one falling due while the runner's window is
// minimised becomes a desktop notification through notify-send where the
// desktop has a notification service, and one log line where it has not.
// A due reminder while the game is in front is not shown (the player is there).
//
//   oden::DesktopNotifications notifications;   // registers the platform methods
//   notifications.pending();                     // {tag, text} not yet due
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oden {

class DesktopNotifications {
public:
    // Shows (title, text); false when it could not. The default runs notify-send.
    using Notifier = std::function<bool(const std::string& title, const std::string& text)>;

    DesktopNotifications();
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void show(const std::string& message, int interval, int tag);
    void cancel(int tag);
    std::vector<std::pair<int, std::string>> pending() const;

    // For tests and for a desktop without a window-event source.
    void setNotifier(Notifier notifier);
    void setMinimised(bool minimised);
    bool isMinimised() const;

    // notify-send on PATH and a session bus to reach a notification service.
    static bool hasNotificationService();
    static bool notifySend(const std::string& title, const std::string& text);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Reminder {
        std::string text;
        TimePoint due;
    };
    void watch();
    void fire(int tag, const std::string& text);

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::map<int, Reminder> _pending;
    Notifier _notifier;
    bool _minimised = false;
    bool _stopping = false;
    std::thread _watcher;
};

} // namespace oden
