#ifndef LOCALNOTIFICATION_H
#define LOCALNOTIFICATION_H

// Local notifications of the platform class "kivrobase/adaptors/LocalNotification":
// a message shown `interval` seconds from now under a tag, and cancelling by tag.

#include <string>

class LocalNotification {
public:
    LocalNotification() = delete;

    static void show(std::string message, int interval, int tag);
    static void cancel(int tag);
};

#endif
