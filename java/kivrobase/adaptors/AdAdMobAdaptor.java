package kivrobase.adaptors;

import kivrobase.PlatformCalls;

/** AdMob banners and the interstitial. */
public class AdAdMobAdaptor {
    public static void prepareAdMobBannerTop(String id) { PlatformCalls.add("prepareAdMobBannerTop", id); }
    public static void prepareAdMobBannerBottom(String id) { PlatformCalls.add("prepareAdMobBannerBottom", id); }
    public static void showTop() { PlatformCalls.add("showTop"); }
    public static void showBottom() { PlatformCalls.add("showBottom"); }
    public static void hideTop() { PlatformCalls.add("hideTop"); }
    public static void hideBottom() { PlatformCalls.add("hideBottom"); }
    public static void prepareInterstitial(String id) { PlatformCalls.add("prepareInterstitial", id); }

    public static void showInterstitial(int self, int delegate) {
        PlatformCalls.add("showInterstitial", self, delegate);
    }

    /** The interstitial shown with these identities was closed. */
    public static native void onClosedInterstitial(int self, int delegate);
}
