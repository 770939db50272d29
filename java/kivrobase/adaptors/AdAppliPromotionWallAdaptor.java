package kivrobase.adaptors;

import kivrobase.PlatformCalls;

/** The AppliPromotion wall and its triggers (rectangles in frame pixels). */
public class AdAppliPromotionWallAdaptor {
    public static void prepare(String mediaId) { PlatformCalls.add("prepare", mediaId); }

    public static void disp(String mediaId, int self, int delegate) {
        PlatformCalls.add("disp", mediaId, self, delegate);
    }

    public static void dispTrigger(String mediaId, String triggerId, int x, int y, int w, int h) {
        PlatformCalls.add("dispTrigger", mediaId, triggerId, x, y, w, h);
    }

    public static void showTrigger(String mediaId, String triggerId) { PlatformCalls.add("showTrigger", mediaId, triggerId); }
    public static void hideTrigger(String mediaId, String triggerId) { PlatformCalls.add("hideTrigger", mediaId, triggerId); }

    public static native void onClosedAdAppliPromotionWall(int self, int delegate);
}
