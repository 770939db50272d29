package kivrobase;

/**
 * Native confirm and progress dialogs. The native dialog and delegate arrive
 * as identities and go back unchanged with the chosen button's position.
 */
public class Dialog {
    /** The identities of the confirmation shown last. */
    public static volatile int lastSelf, lastDelegate;

    public static void showConfirm(String title, String message, int self, int delegate) {
        PlatformCalls.add("showConfirm", title, message, self, delegate);
        lastSelf = self;
        lastDelegate = delegate;
    }

    public static void showConfirm(String title, String message, String text3, String text4, String text5,
                                   int self, int delegate) {
        PlatformCalls.add("showConfirm", title, message, text3, text4, text5, self, delegate);
        lastSelf = self;
        lastDelegate = delegate;
    }

    public static void showProgress() {
        PlatformCalls.add("showProgress");
    }

    public static void hideProgress() {
        PlatformCalls.add("hideProgress");
    }

    /** The player chose the button at `pos`. */
    public static native void onConfirmClickListener(int pos, int self, int delegate);
}
