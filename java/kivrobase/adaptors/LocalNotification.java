package kivrobase.adaptors;

import kivrobase.PlatformCalls;

/** Local notifications: a message `interval` seconds from now under a tag. */
public class LocalNotification {
    public static void showLocalNotification(String message, int interval, int tag) {
        PlatformCalls.add("showLocalNotification", message, interval, tag);
    }

    public static void cancelLocalNotification(int tag) {
        PlatformCalls.add("cancelLocalNotification", tag);
    }
}
