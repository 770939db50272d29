package vostrel;

/** An activity whose platform side lacks KexCallJava: the game logs "faild!" and goes on. */
public class KivroMainActivity {
    public static native void KexCallC(int code);
}
