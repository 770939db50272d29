package kivrobase.adaptors;

import kivrobase.PlatformCalls;

/** i-mobile banners, icons and the interstitial, by publisher, media and spot. */
public class AdIMobileAdaptor {
    public static void prepareAdIMobileBannerTop(int pub, int media, int spot) { PlatformCalls.add("prepareAdIMobileBannerTop", pub, media, spot); }
    public static void showAdIMobileBannerTop(int pub, int media, int spot) { PlatformCalls.add("showAdIMobileBannerTop", pub, media, spot); }
    public static void hideAdIMobileBannerTop(int pub, int media, int spot) { PlatformCalls.add("hideAdIMobileBannerTop", pub, media, spot); }
    public static void prepareAdIMobileBannerBottom(int pub, int media, int spot) { PlatformCalls.add("prepareAdIMobileBannerBottom", pub, media, spot); }
    public static void showAdIMobileBannerBottom(int pub, int media, int spot) { PlatformCalls.add("showAdIMobileBannerBottom", pub, media, spot); }
    public static void hideAdIMobileBannerBottom(int pub, int media, int spot) { PlatformCalls.add("hideAdIMobileBannerBottom", pub, media, spot); }

    public static void prepareAdIMobileIconMulti(int pub, int media, int spot, int y, int count) {
        PlatformCalls.add("prepareAdIMobileIconMulti", pub, media, spot, y, count);
    }

    public static void showAdIMobileIconMulti(int pub, int media, int spot) { PlatformCalls.add("showAdIMobileIconMulti", pub, media, spot); }
    public static void hideAdIMobileIconMulti(int pub, int media, int spot) { PlatformCalls.add("hideAdIMobileIconMulti", pub, media, spot); }
    public static void prepareAdIMobileInterstitial(int pub, int media, int spot) { PlatformCalls.add("prepareAdIMobileInterstitial", pub, media, spot); }

    public static void showAdIMobileInterstitial(int spot, int self, int delegate) {
        PlatformCalls.add("showAdIMobileInterstitial", spot, self, delegate);
    }

    public static void pause() { PlatformCalls.add("pause"); }
    public static void resume() { PlatformCalls.add("resume"); }

    public static native void onClosedInterstitial(int self, int delegate);
}
