package vostrel;

import java.util.ArrayList;
import java.util.List;

/**
 * The activity's two-way channel with the game: the game's messages ("start",
 * "ShowSplash", "TapTap", "Quit", "ShowVideo") arrive in KexCallJava, and the
 * activity answers with codes through the native KexCallC.
 */
public class KivroMainActivity {
    private static final List<String> messages = new ArrayList<>();

    public static void KexCallJava(String message) {
        synchronized (messages) {
            messages.add(message);
            messages.notifyAll();
        }
    }

    public static native void KexCallC(int code);

    /** Every message received so far, in order. */
    public static List<String> messages() {
        synchronized (messages) {
            return new ArrayList<>(messages);
        }
    }
}
