package odenhost;

import vostrel.KivroMainActivity;

/**
 * The game library's platform glue, as an activity's renderer declares it:
 * start the app with a frame size and a data directory, run its frames, and
 * hand it touches, the back key, pause and resume. The thread that starts the
 * app and runs its frames is the engine's. Touches, the back key, pause,
 * resume and the save question may come from any other thread (an activity's
 * UI thread): touches and the key are taken in at the next frame and reach
 * the game in the one after, as input queued during a frame does; pause and
 * resume have run when they return, whether frames are running or stopped.
 */
public final class HostRenderer {
    public static final int TOUCH_BEGAN = 0, TOUCH_MOVED = 1, TOUCH_ENDED = 2, TOUCH_CANCELLED = 3;

    private HostRenderer() {}

    public static native boolean nativeInit(KivroMainActivity activity, int width, int height, String dataDir);
    /** Runs frames of 1/60 s; false once the app has ended. */
    public static native boolean nativeRender(int frames);
    /** x, y in frame pixels from the top-left. */
    public static native void nativeTouch(int phase, int id, float x, float y);
    public static native void nativeKeyBack();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    /**
     * False while the app's last save did not reach the disk (a full disk, a
     * folder it may not write): the game goes on from memory and tries again
     * at the next save. Ask after nativeOnPause; an activity can warn the
     * player before it lets the process go.
     */
    public static native boolean nativeLastSaveReachedDisk();
}
