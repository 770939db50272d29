package odentest;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.List;
import kivrobase.Dialog;
import kivrobase.PlatformCalls;
import kivrobase.UtilImpl;
import kivrobase.adaptors.AdAdMobAdaptor;
import kivrobase.adaptors.AdAppliPromotionWallAdaptor;
import kivrobase.adaptors.AdIMobileAdaptor;
import odenhost.Host;
import odenhost.HostRenderer;
import vostrel.KivroMainActivity;

/**
 * The platform contract from the JVM's side: the game library is loaded and
 * started through the glue as a phone's activity would, answered through its
 * real exported natives, and its framework calls land in the platform classes.
 *
 *   java -cp CLASSES odentest.HostTest --lib liboden-game.so --probe libprobe.so --data DIR [--missing]
 */
public class HostTest {
    private static int failures = 0;
    private static Host host;

    static void check(boolean ok, String what) {
        if (!ok) {
            ++failures;
            System.err.println("FAILED: " + what);
        }
    }

    static void checkEq(Object got, Object want, String what) {
        check(want == null ? got == null : want.equals(got), what + ": got <" + got + ">, want <" + want + ">");
    }

    static String hex(String s) {
        StringBuilder b = new StringBuilder();
        for (byte c : s.getBytes(StandardCharsets.UTF_8)) b.append(String.format("%02x", c & 0xff));
        return b.toString();
    }

    static String lastCall() {
        List<String> all = PlatformCalls.all();
        return all.isEmpty() ? "" : all.get(all.size() - 1);
    }

    static void frame() {
        host.frames(1);
    }

    /** Runs `r` on a Java thread of its own, as a phone's UI thread would call in. */
    static void onOtherThread(Runnable r) {
        Thread t = new Thread(r, "platform-ui");
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            throw new RuntimeException(e);
        }
    }

    /**
     * Runs `r` on a thread of its own while this one runs frames, until it is
     * done: a phone's UI thread calling in while the renderer's draws.
     */
    static void whileFramesRun(Runnable r) {
        Thread t = new Thread(r, "platform-ui");
        t.start();
        while (t.isAlive()) frame();
        try {
            t.join();
        } catch (InterruptedException e) {
            throw new RuntimeException(e);
        }
    }

    static int count(List<String> all, String what) {
        int n = 0;
        for (String s : all) if (s.equals(what)) ++n;
        return n;
    }

    static void utilImpl() {
        check(Probe.isEnableUseNetwork(), "isEnableUseNetwork");
        check(Probe.isInstalled("jp.naver.line"), "isInstalled jp.naver.line");
        check(!Probe.isInstalled("com.example"), "isInstalled com.example");
        checkEq(Probe.getAdBannerHeight(), 130, "getAdBannerHeight");
        checkEq(Probe.getAdIconHeight(), 96, "getAdIconHeight");
        // Texts come back as real UTF-8: astral characters whole, a lone surrogate as U+FFFD, null as "".
        UtilImpl.appName = "\uD83C\uDF62关东煮";
        checkEq(Probe.getAppNameHex(), "f09f8da2e585b3e4b89ce785ae", "getAppName with an emoji");
        UtilImpl.appName = "a\uD83Cb";
        checkEq(Probe.getAppNameHex(), "61efbfbd62", "getAppName with a lone surrogate");
        UtilImpl.appName = null;
        checkEq(Probe.getAppNameHex(), "", "getAppName giving null");
        UtilImpl.appName = "关东煮小摊";

        PlatformCalls.clear();
        String m = "\uD83C\uDF62关东煮", u = "https://example.org/?q=1";
        // "o", an invalid byte, "den": the invalid byte arrives as U+FFFD and nothing after it is lost.
        Probe.execAll(m, u, "6fff64656e");
        String img = "o\uFFFDden";
        checkEq(PlatformCalls.all(),
                Arrays.asList("execByURL " + u, "execTweet " + m + " " + u, "execTweetWithImage " + m + " " + u + " " + img,
                              "execFacebook " + m + " " + u, "execFacebookWithImage " + m + " " + u + " " + img,
                              "execLine " + m + " " + u, "execLineWithImage " + m + " " + u + " " + img,
                              "removeFile " + img),
                "UtilImpl actions");
        check(Probe.logged("UtilImpl::execLineWithImage in message=🍢关东煮"), "execLineWithImage entry line");
    }

    static void dialogs() {
        PlatformCalls.clear();
        Probe.showConfirm("打烊", "要打烊吗？", false);
        int self = Dialog.lastSelf, delegate = Dialog.lastDelegate;
        check(self != 0 && delegate != 0 && self != delegate, "identities " + self + " " + delegate);
        checkEq(lastCall(), "showConfirm 打烊 要打烊吗？ " + self + " " + delegate, "short showConfirm");
        Probe.showConfirm("打烊", "要打烊吗？", true);
        checkEq(lastCall(), "showConfirm 打烊 要打烊吗？ 是 否 稍后 " + self + " " + delegate, "long showConfirm");
        Probe.showProgress(true);
        Probe.showProgress(false);
        checkEq(PlatformCalls.all().subList(2, 4), Arrays.asList("showProgress", "hideProgress"), "progress");

        // On the engine's thread the answer acts at once.
        Dialog.onConfirmClickListener(1, self, delegate);
        checkEq(Arrays.toString(Probe.delegateCalls()), "[1]", "answer on the engine's thread");
        // From the platform's own thread it waits for the next frame, and runs on the engine's thread.
        onOtherThread(() -> Dialog.onConfirmClickListener(2, self, delegate));
        checkEq(Arrays.toString(Probe.delegateCalls()), "[1]", "answer from another thread before a frame");
        frame();
        checkEq(Arrays.toString(Probe.delegateCalls()), "[1, 2]", "answer from another thread after a frame");
        // Made-up, the dialog's own and a dead delegate's identities call nothing.
        Probe.clearLog();
        Dialog.onConfirmClickListener(3, self, 0x5eed);
        Dialog.onConfirmClickListener(3, self, self);
        Probe.dropDelegate();
        Dialog.onConfirmClickListener(3, self, delegate);
        checkEq(Probe.countLogged("no live delegate"), 3, "unknown identities logged");
        checkEq(Probe.countLogged("Java_kivrobase_Dialog_onConfirmClickListener out"), 3, "out lines");
    }

    static void notificationsAndAds() {
        PlatformCalls.clear();
        Probe.showNotification("关东煮要冷掉了！", 3600, 1);
        Probe.cancelNotification(1);
        checkEq(PlatformCalls.all(),
                Arrays.asList("showLocalNotification 关东煮要冷掉了！ 3600 1", "cancelLocalNotification 1"),
                "local notifications");
        // An interstitial's identities go out with show and come back with its close.
        PlatformCalls.clear();
        Probe.showAds();
        List<String> ads = PlatformCalls.all();
        checkEq(ads.size(), 5, "ad calls " + ads);
        if (ads.size() == 5) {
            checkEq(ads.subList(0, 3), Arrays.asList("prepareAdMobBannerBottom banner-unit", "showBottom",
                                                     "prepareInterstitial interstitial-unit"), "AdMob calls");
            String[] shown = ads.get(3).split(" ");
            check(shown.length == 3 && shown[0].equals("showInterstitial"), "showInterstitial: " + ads.get(3));
            // 284 of 1136 up from the bottom is three quarters of the frame down: 852 px, as a float.
            checkEq(ads.get(4), "createNADIconViewMulti 852.0 4", "nend icon row");
            if (shown.length == 3) {
                int self = Integer.parseInt(shown[1]), delegate = Integer.parseInt(shown[2]);
                check(self != 0 && delegate != 0, "interstitial identities");
                onOtherThread(() -> AdAdMobAdaptor.onClosedInterstitial(self, delegate));
                checkEq(Probe.interstitialClosedTimes(), 0, "close before a frame");
                frame();
                checkEq(Probe.interstitialClosedTimes(), 1, "close after a frame");
            }
        }
        Probe.clearLog();
        AdAdMobAdaptor.onClosedInterstitial(5, 0);
        AdIMobileAdaptor.onClosedInterstitial(6, 0);
        AdAppliPromotionWallAdaptor.onClosedAdAppliPromotionWall(7, 0x5eed);
        check(Probe.logged("Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial in self=0x00000005 delegate=0x00000000"),
              "AdMob close");
        check(Probe.logged("Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial out"), "i-mobile close");
        check(Probe.logged("Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall in self=0x00000007 delegate=0x00005eed"),
              "wall close");
        checkEq(Probe.countLogged("no live delegate"), 1, "wall close with a made-up delegate");
    }

    static void waitFor(String scene, int maxFrames) {
        for (int i = 0; i < maxFrames && !Probe.scene().equals(scene); ++i) frame();
        checkEq(Probe.scene(), scene, "scene after up to " + maxFrames + " frames");
    }

    /** From the splash into the game, answering the codes a phone's activity sends. */
    static void play() {
        checkEq(KivroMainActivity.messages().isEmpty() ? "" : KivroMainActivity.messages().get(0), "start", "first message");
        checkEq(Probe.scene(), "splash", "the first scene");

        // Codes from the platform's own thread take effect on the engine's thread at the next frame.
        onOtherThread(() -> {
            KivroMainActivity.KexCallC(98);
            KivroMainActivity.KexCallC(100);
        });
        check(!Probe.tapTapOffer() && !Probe.platformFlag(), "codes acted before a frame ran");
        frame();
        check(Probe.tapTapOffer(), "code 98 sets the tap-tap offer");
        check(Probe.platformFlag(), "code 100 sets the platform flag");

        waitFor("title", 240);
        check(KivroMainActivity.messages().contains("ShowSplash"), "ShowSplash: " + KivroMainActivity.messages());
        check(Probe.tapTapShown(), "the tap-tap picture is on the title");

        // Code 99: the back key is the platform's, which gets "Quit".
        KivroMainActivity.KexCallC(99);
        check(!Probe.ownQuitWindow(), "code 99 hands the quit to the platform");
        host.back();
        check(KivroMainActivity.messages().contains("Quit"), "Quit on the back key: " + KivroMainActivity.messages());

        // Touches count once the title has been up for 1.5 s; a tap in the middle starts the game.
        host.seconds(2);
        // From the UI thread while frames run: a finger's moves and the back key, then the tap.
        int quits = count(KivroMainActivity.messages(), "Quit");
        final int backs = 20;
        whileFramesRun(() -> {
            HostRenderer.nativeTouch(HostRenderer.TOUCH_BEGAN, 1, 10, 10);
            for (int i = 0; i < 2000; ++i) {
                HostRenderer.nativeTouch(HostRenderer.TOUCH_MOVED, 1, 10 + i % 50, 10);
                if (i % 100 == 0) HostRenderer.nativeKeyBack();
            }
            HostRenderer.nativeTouch(HostRenderer.TOUCH_CANCELLED, 1, 10, 10);
        });
        // The next frame takes what the thread queued, and the one after delivers it.
        frame();
        frame();
        checkEq(count(KivroMainActivity.messages(), "Quit") - quits, backs, "Quit for each back key from another thread");
        checkEq(Probe.scene(), "title", "the scene after a cancelled finger");
        whileFramesRun(() -> {
            HostRenderer.nativeTouch(HostRenderer.TOUCH_BEGAN, 0, host.width / 2f, host.height / 2f);
            HostRenderer.nativeTouch(HostRenderer.TOUCH_ENDED, 0, host.width / 2f, host.height / 2f);
        });
        waitFor("game", 240);

        // Guests come to a full pot; then the reward makes the seated ones talk twenty times more.
        Probe.fillPot();
        for (int i = 0; i < 30 && Probe.balloons() <= 0; ++i) {
            Probe.advanceClock(5);
            frame();
        }
        check(Probe.seated() > 0 && Probe.balloons() > 0, "a guest sat down and talks");
        int before = Probe.balloons();
        KivroMainActivity.KexCallC(1);
        check(Probe.rewardBonus(), "code 1 raises the reward");
        frame();
        int after = Probe.balloons();
        // Each bonus pass is one more balloon; any the guests had nothing left to say for stay owed.
        int owed = Probe.bonusOwed();
        check(after - before >= 10 && after - before + owed == 20,
              "the reward's balloons: " + before + " then " + after + ", " + owed + " passes owed");
        check(Probe.rewardBonus() == (owed > 0), "the reward flag with " + owed + " passes owed");

        // Going to the background saves and stops the frames; coming back takes the reminder back.
        Probe.advanceClock(30);
        frame();
        PlatformCalls.clear();
        host.pause();
        check(HostRenderer.nativeLastSaveReachedDisk(), "the save on going to the background reached the disk");
        int balloonsAway = Probe.balloons();
        Probe.advanceClock(30);
        frame();
        checkEq(Probe.balloons(), balloonsAway, "no frame runs in the background");
        List<String> away = PlatformCalls.all();
        check(away.size() == 1 && away.get(0).startsWith("showLocalNotification ")
                  && away.get(0).endsWith(" " + Probe.potSeconds() + " 1"),
              "the save's reminder with the pot's seconds and the tag: " + away);
        host.resume();
        checkEq(lastCall(), "cancelLocalNotification 1", "the reminder taken back on return");

        // The same from the UI thread: pause has saved by the time it returns, whether
        // frames are running or have stopped, and resume has started them again.
        for (boolean framesRun : new boolean[] {true, false}) {
            String how = framesRun ? " while frames run" : " with frames stopped";
            Probe.advanceClock(30);
            frame();
            PlatformCalls.clear();
            final List<String> atReturn = new java.util.ArrayList<>();
            final boolean[] reached = {false};
            Runnable pause = () -> {
                HostRenderer.nativeOnPause();
                atReturn.addAll(PlatformCalls.all());
                reached[0] = HostRenderer.nativeLastSaveReachedDisk();
            };
            if (framesRun)
                whileFramesRun(pause);
            else
                onOtherThread(pause);
            check(atReturn.size() == 1 && atReturn.get(0).startsWith("showLocalNotification "),
                  "the save's reminder when pause returns" + how + ": " + atReturn);
            check(reached[0], "the save reached the disk" + how);
            int still = Probe.balloons();
            Probe.advanceClock(30);
            frame();
            checkEq(Probe.balloons(), still, "no frame runs in the background" + how);
            onOtherThread(HostRenderer::nativeOnResume);
            checkEq(lastCall(), "cancelLocalNotification 1", "the reminder taken back when resume returns" + how);
        }

        // Code 50: the game saves, then the app ends.
        KivroMainActivity.KexCallC(50);
        check(!host.frames(1), "code 50 ends the app");
        checkEq(Probe.savedRecordSize(), 2424, "the record saved before closing");
    }

    static void missing() {
        // This run's UtilImpl has no methods at all: every query gives its default.
        check(!Probe.isEnableUseNetwork(), "missing isEnableUseNetwork");
        check(!Probe.isInstalled("jp.naver.line"), "missing isInstalled");
        checkEq(Probe.getAdBannerHeight(), 0, "missing getAdBannerHeight");
        checkEq(Probe.getAdIconHeight(), 0, "missing getAdIconHeight");
        checkEq(Probe.getAppNameHex(), "", "missing getAppName empties out");
        check(Probe.logged("UtilImpl::getAppName out"), "exit line without the method");
        check(Probe.logged("UtilImpl::getAdIconHeight out ret=0"), "exit line with the default");
        // This activity has no KexCallJava: the game says so and goes on.
        check(Probe.logged("Kex ------ C++ call java start faild!"), "start without KexCallJava");
        host.frames(120);
        check(Probe.logged("Kex ------ C++ call java ShowSplash faild!"), "ShowSplash without KexCallJava");
    }

    /** The run's own data directory starts empty. */
    static void wipe(java.io.File f) {
        java.io.File[] inside = f.listFiles();
        if (inside != null)
            for (java.io.File g : inside) wipe(g);
        f.delete();
    }

    public static void main(String[] args) {
        String lib = null, probe = null, data = null;
        boolean missingRun = false;
        for (int i = 0; i < args.length; ++i) {
            switch (args[i]) {
            case "--lib": lib = args[++i]; break;
            case "--probe": probe = args[++i]; break;
            case "--data": data = args[++i]; break;
            case "--missing": missingRun = true; break;
            default: System.err.println("unknown argument " + args[i]); System.exit(2);
            }
        }
        if (lib == null || probe == null || data == null) {
            System.err.println("usage: odentest.HostTest --lib LIB --probe PROBE --data DIR [--missing]");
            System.exit(2);
        }
        wipe(new java.io.File(data));
        new java.io.File(data).mkdirs();
        // The probe library needs the game library's engine, so the game loads first.
        System.load(new java.io.File(lib).getAbsolutePath());
        System.load(new java.io.File(probe).getAbsolutePath());
        Probe.captureLog();

        // A code before the game has set up its bridge is refused with one line.
        KivroMainActivity.KexCallC(1);
        check(Probe.logged("Kex ------ Java call C 1 faild!"), "a code before start-up");
        check(!Probe.rewardBonus(), "a code before start-up had an effect");

        // Frames on the clock the game measures them by, however slow the machine.
        Probe.clockByFrames();
        host = new Host(lib, 640, 1136, data);
        if (missingRun) {
            missing();
        } else {
            utilImpl();
            dialogs();
            notificationsAndAds();
            play();
        }
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
        System.exit(0);
    }
}
