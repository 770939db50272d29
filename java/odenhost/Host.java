package odenhost;

import java.io.File;
import vostrel.KivroMainActivity;

/**
 * Loads the game library into this JVM and runs it headless, as a phone's
 * activity would: the library's JNI_OnLoad keeps the VM, the start native runs
 * the game's start entry with this activity, and frames follow.
 *
 *   java -cp classes odenhost.Host --lib liboden-game.so [--size 640x1136] [--data DIR] [--frames N]
 */
public class Host {
    public final KivroMainActivity activity = new KivroMainActivity();
    public final int width, height;
    private boolean running;

    public Host(String library, int width, int height, String dataDir) {
        this.width = width;
        this.height = height;
        System.load(new File(library).getAbsolutePath());
        if (!HostRenderer.nativeInit(activity, width, height, dataDir))
            throw new IllegalStateException("the game did not start");
        running = true;
    }

    public boolean isRunning() { return running; }

    /** Runs n frames; false once the app has ended. */
    public boolean frames(int n) {
        if (running) running = HostRenderer.nativeRender(n);
        return running;
    }

    public void seconds(double s) { frames((int) Math.round(s * 60)); }

    /** A tap at frame pixels (x, y): down, a frame, up, a frame. */
    public void tap(float x, float y) {
        HostRenderer.nativeTouch(HostRenderer.TOUCH_BEGAN, 0, x, y);
        frames(1);
        HostRenderer.nativeTouch(HostRenderer.TOUCH_ENDED, 0, x, y);
        frames(1);
    }

    public void back() {
        HostRenderer.nativeKeyBack();
        frames(1);
    }

    public void pause() { HostRenderer.nativeOnPause(); }
    public void resume() { HostRenderer.nativeOnResume(); }

    public static void main(String[] args) {
        String lib = null, data = "";
        int w = 640, h = 1136, frames = 600;
        for (int i = 0; i < args.length; ++i) {
            String a = args[i];
            String v = i + 1 < args.length ? args[i + 1] : null;
            if (a.equals("--lib") && v != null) { lib = v; ++i; }
            else if (a.equals("--data") && v != null) { data = v; ++i; }
            else if (a.equals("--frames") && v != null) { frames = Integer.parseInt(v); ++i; }
            else if (a.equals("--size") && v != null && v.matches("\\d+x\\d+")) {
                String[] p = v.split("x");
                w = Integer.parseInt(p[0]);
                h = Integer.parseInt(p[1]);
                ++i;
            } else {
                System.err.println("usage: odenhost.Host --lib LIBRARY [--size WxH] [--data DIR] [--frames N]");
                System.exit(2);
            }
        }
        if (lib == null) {
            System.err.println("usage: odenhost.Host --lib LIBRARY [--size WxH] [--data DIR] [--frames N]");
            System.exit(2);
        }
        Host host = new Host(lib, w, h, data);
        host.frames(frames);
        System.out.println("messages: " + KivroMainActivity.messages());
        if (host.isRunning()) host.pause();
    }
}
