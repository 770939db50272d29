package kivrobase;

import java.util.ArrayList;
import java.util.List;

/** What the native side asked of the platform classes, one line a call, in order. */
public final class PlatformCalls {
    private static final List<String> calls = new ArrayList<>();

    private PlatformCalls() {}

    public static synchronized void add(String call) {
        calls.add(call);
    }

    public static synchronized List<String> all() {
        return new ArrayList<>(calls);
    }

    public static synchronized void clear() {
        calls.clear();
    }

    /** "name a b c" for a call and its arguments. */
    public static void add(String name, Object... args) {
        StringBuilder b = new StringBuilder(name);
        for (Object a : args) b.append(' ').append(a);
        add(b.toString());
    }
}
