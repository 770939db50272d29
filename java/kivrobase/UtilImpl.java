package kivrobase;

/** The platform's services behind the framework's UtilImpl. */
public class UtilImpl {
    /** What the queries answer; a host may change them. */
    public static boolean networkUp = true;
    public static String appName = "关东煮小摊";
    public static int bannerHeight = 130;
    public static int iconHeight = 96;

    public static boolean isEnableUseNetwork() {
        PlatformCalls.add("isEnableUseNetwork");
        return networkUp;
    }

    public static boolean isInstalled(String appId) {
        PlatformCalls.add("isInstalled", appId);
        return appId != null && appId.startsWith("jp.");
    }

    public static void execByURL(String url) {
        PlatformCalls.add("execByURL", url);
    }

    public static void execTweet(String message, String url) {
        PlatformCalls.add("execTweet", message, url);
    }

    public static void execTweetWithImage(String message, String url, String imagePath) {
        PlatformCalls.add("execTweetWithImage", message, url, imagePath);
    }

    public static void execFacebook(String message, String url) {
        PlatformCalls.add("execFacebook", message, url);
    }

    public static void execFacebookWithImage(String message, String url, String imagePath) {
        PlatformCalls.add("execFacebookWithImage", message, url, imagePath);
    }

    public static void execLine(String message, String url) {
        PlatformCalls.add("execLine", message, url);
    }

    public static void execLineWithImage(String message, String url, String imagePath) {
        PlatformCalls.add("execLineWithImage", message, url, imagePath);
    }

    public static int getAdBannerHeight() {
        PlatformCalls.add("getAdBannerHeight");
        return bannerHeight;
    }

    public static int getAdIconHeight() {
        PlatformCalls.add("getAdIconHeight");
        return iconHeight;
    }

    public static String getAppName() {
        PlatformCalls.add("getAppName");
        return appName;
    }

    public static void removeFile(String filename) {
        PlatformCalls.add("removeFile", filename);
    }
}
