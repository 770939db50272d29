package odentest;

/** Natives of the test's probe library: framework calls made as game code makes them, and what the game did. */
final class Probe {
    private Probe() {}

    static native void captureLog();
    static native boolean logged(String fragment);
    static native int countLogged(String fragment);
    static native void clearLog();

    static native boolean isEnableUseNetwork();
    static native boolean isInstalled(String appId);
    static native int getAdBannerHeight();
    static native int getAdIconHeight();
    /** The name's UTF-8 bytes in hex, as native code holds them. */
    static native String getAppNameHex();
    /** Every UtilImpl action; imageHex is sent as raw bytes, so it may be invalid UTF-8. */
    static native void execAll(String message, String url, String imageHex);

    static native void showConfirm(String title, String message, boolean longForm);
    static native void showProgress(boolean show);
    /** Positions the delegate got; -1 at the end if it ever ran off the engine's thread. */
    static native int[] delegateCalls();
    static native void dropDelegate();

    static native void showAds();
    static native int interstitialClosedTimes();
    static native void showNotification(String message, int interval, int tag);
    static native void cancelNotification(int tag);

    /** "splash", "title" or "game". */
    static native String scene();
    static native boolean tapTapShown();
    static native boolean tapTapOffer();
    static native boolean ownQuitWindow();
    static native boolean platformFlag();
    static native boolean rewardBonus();
    static native int bonusOwed();
    static native void fillPot();
    /** The pot's whole seconds left. */
    static native int potSeconds();
    /** A clock that moves 1/60 s a frame and by advanceClock only. */
    static native void clockByFrames();
    static native void advanceClock(double seconds);
    static native int balloons();
    static native int seated();
    static native int savedRecordSize();
}
