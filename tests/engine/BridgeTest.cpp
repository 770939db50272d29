/*
 * Checks the bridge that calls static methods by class, name and JNI signature, first against
 * handlers registered in C++ and then against a real Java VM. Most tests register lambdas, call
 * them through Bridge::callStatic or a looked-up Bridge::Method, and compare the typed result and
 * the captured log lines. Text conversion and object identities are checked on their own. The
 * registrations are shared by the whole process, so the fixture empties them after each test. The
 * VM part is built only with ODEN_HAVE_JNI and runs in a forked child, which reports its failures
 * as text through a pipe.
 */
#include "EngineFixture.h"

#include "engine/Bridge.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef ODEN_HAVE_JNI
#include <jni.h>
#endif

using namespace engine;
namespace fs = std::filesystem;

namespace {

class BridgeTest : public EngineFixture {
protected:
    // Some handlers capture a test's locals by reference, and those locals are gone once the test
    // body returns. Dropping the registrations here keeps a later test from reaching such a
    // handler.
    void TearDown() override {
        Bridge::unregisterAll();
        EngineFixture::TearDown();
    }
};

const char* const UTIL = "kivrobase/UtilImpl";

} // namespace

TEST_F(BridgeTest, RegisteredMethodsAreFoundAndCalledWithTheirTypes) {
    std::vector<std::string> seen;
    Bridge::registerStatic("vostrel/KivroMainActivity", "KexCallJava", "(Ljava/lang/String;)V",
                           [&](const BridgeArgs& a) {
                               seen.push_back(a[0].asString());
                               return BridgeValue();
                           });
    Bridge::registerStatic(UTIL, "getAppName", "()Ljava/lang/String;",
                           [](const BridgeArgs&) { return BridgeValue("关东煮"); });
    Bridge::registerStatic(UTIL, "isInstalled", "(Ljava/lang/String;)Z",
                           [](const BridgeArgs& a) { return BridgeValue(a[0].asString() == "jp.line"); });
    Bridge::registerStatic("kivrobase/adaptors/LocalNotification", "showLocalNotification",
                           "(Ljava/lang/String;II)V", [&](const BridgeArgs& a) {
                               seen.push_back(a[0].asString() + "/" + std::to_string(a[1].asInt()) + "/" +
                                              std::to_string(a[2].asInt()));
                               return BridgeValue();
                           });
    // An int given for a long arrives as a long; an int result of a long method widens.
    Bridge::registerStatic("t/T", "mix", "(JZ)J", [](const BridgeArgs& a) {
        EXPECT_EQ(a[0].type(), BridgeValue::LONG);
        // The handler returns a 32-bit 42 (41 plus 1 for true), while the case below wants an
        // int64_t 42. The two compare equal only because the result takes the type the signature
        // declares.
        return BridgeValue(int32_t(a[0].asLong() + (a[1].asBool() ? 1 : 0)));
    });

    struct Case {
        const char* cls;
        const char* method;
        const char* sig;
        BridgeArgs args;
        BridgeValue want;
    } cases[] = {
        {"vostrel/KivroMainActivity", "KexCallJava", "(Ljava/lang/String;)V", {"start"}, BridgeValue()},
        {UTIL, "getAppName", "()Ljava/lang/String;", {}, BridgeValue("关东煮")},
        {UTIL, "isInstalled", "(Ljava/lang/String;)Z", {"jp.line"}, BridgeValue(true)},
        {UTIL, "isInstalled", "(Ljava/lang/String;)Z", {"other"}, BridgeValue(false)},
        {"kivrobase/adaptors/LocalNotification",
         "showLocalNotification",
         "(Ljava/lang/String;II)V",
         {"明天见", 3600, 7},
         BridgeValue()},
        {"t/T", "mix", "(JZ)J", {int32_t(41), true}, BridgeValue(int64_t(42))},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.method);
        // The preset -99 proves that the call writes the result. Even a void method must replace
        // it, with an empty BridgeValue.
        BridgeValue got(int32_t(-99));
        ASSERT_TRUE(Bridge::callStatic(c.cls, c.method, c.sig, c.args, &got));
        EXPECT_TRUE(got == c.want) << got.type() << " " << got.asString();
    }
    // Only the two void handlers record anything, so this checks both their arguments and that
    // each ran exactly once, in case order.
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "明天见/3600/7"}));
    EXPECT_TRUE(logLines().empty());

    Bridge::Method m;
    // The lookup can be separated from the call: m keeps what was found and is then called without
    // naming the method again.
    ASSERT_TRUE(Bridge::getStaticMethodInfo(m, UTIL, "getAppName", "()Ljava/lang/String;"));
    EXPECT_TRUE(bool(m));
    EXPECT_EQ(m.call().asString(), "关东煮");
}

TEST_F(BridgeTest, MissingMethodIsNotFoundWithOneLogLine) {
    // The one entry that the cases below narrowly miss, by name, by signature or by class.
    Bridge::registerStatic(UTIL, "getAdBannerHeight", "()I",
                           [](const BridgeArgs&) { return BridgeValue(130); });
    struct Case {
        const char* cls;
        const char* method;
        const char* sig;
    } cases[] = {
        {UTIL, "getAdIconHeight", "()I"},   // no such method
        {UTIL, "getAdBannerHeight", "()J"}, // same name, other signature
        {"kivrobase/Other", "getAdBannerHeight", "()I"},
        {UTIL, "getAdBannerHeight", "()F"}, // a type the bridge cannot carry
        {UTIL, "getAdBannerHeight", "garbage"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.sig);
        // Cleared for each case so that the count of one belongs to this lookup alone. The
        // callStatic further down comes after the count, so its own logging doesn't matter here.
        _lines.clear();
        Bridge::Method m;
        EXPECT_FALSE(Bridge::getStaticMethodInfo(m, c.cls, c.method, c.sig));
        EXPECT_FALSE(bool(m));
        EXPECT_EQ(logLines().size(), 1u);
        EXPECT_TRUE(logged("not found"));
        // A method that isn't found leaves the caller's result alone, so the 5 survives. That
        // differs from a method that is found but called with misfit arguments, which gives zero.
        BridgeValue untouched(int32_t(5));
        EXPECT_FALSE(Bridge::callStatic(c.cls, c.method, c.sig, {}, &untouched));
        EXPECT_EQ(untouched.asInt(), 5);
    }
    // The same name and signature that registered the entry remove it, after which the exact call
    // fails too.
    Bridge::unregisterStatic(UTIL, "getAdBannerHeight", "()I");
    EXPECT_FALSE(Bridge::callStatic(UTIL, "getAdBannerHeight", "()I"));
}

TEST_F(BridgeTest, MisfitArgumentsAndResultsGiveZero) {
    int calls = 0;
    // The handler deliberately returns a string although its signature promises an int, so even a
    // well-formed call ends in a misfit.
    Bridge::registerStatic("t/T", "f", "(Ljava/lang/String;I)I", [&](const BridgeArgs&) {
        ++calls;
        return BridgeValue("not an int");
    });
    Bridge::Method m;
    ASSERT_TRUE(Bridge::getStaticMethodInfo(m, "t/T", "f", "(Ljava/lang/String;I)I"));
    struct Case {
        const char* name;
        BridgeArgs args;
        // The running total of handler calls after the case, not the calls of that case. It stays
        // at 0 while arguments are refused before the handler runs, and reaches 1 only when they
        // fit.
        int callsAfter;
    } cases[] = {
        {"too few", {"a"}, 0},
        {"wrong type", {1, 2}, 0},
        {"long for an int", {"a", int64_t(1)}, 0},
        {"fits, bad result", {"a", 1}, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        _lines.clear();
        BridgeValue r = m.call(c.args);
        // The zero carries the declared return type, even when the handler itself returned a
        // string.
        EXPECT_EQ(r.type(), BridgeValue::INT);
        EXPECT_EQ(r.asInt(), 0);
        EXPECT_EQ(calls, c.callsAfter);
        EXPECT_EQ(logLines().size(), 1u);
    }
    _lines.clear();
    // An array parameter is refused at registration, with false and a log line, rather than at the
    // first call.
    EXPECT_FALSE(
        Bridge::registerStatic("t/T", "g", "([I)V", [](const BridgeArgs&) { return BridgeValue(); }));
    EXPECT_TRUE(logged("unsupported signature"));
}

TEST_F(BridgeTest, Utf8AndUtf16ConvertBothWaysWithReplacements) {
    // The number of replacements is part of the contract. A sequence cut short gives one U+FFFD
    // for each stray byte, so E5 85 becomes two, while the two-byte overlong form and the
    // three-byte encoded surrogate each become a single one. Some literals are split because a
    // following "b" would be read as another hex digit of the escape.
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
        std::string back; // UTF-8 of utf16
    } cases[] = {
        {"astral and CJK", "\xF0\x9F\x8D\xA2 oden", u"\U0001F362 oden", "\xF0\x9F\x8D\xA2 oden"},
        {"CJK", "关东煮", u"关东煮", "关东煮"},
        {"empty", "", u"", ""},
        {"stray continuation",
         "a\x80"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut short", "a\xE5\x85", u"a\uFFFD\uFFFD", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong", "\xC0\xAF", u"\uFFFD", "\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD", "\xEF\xBF\xBD"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.back);
    }
    // Lone surrogates from the Java side.
    const char16_t lone[] = {u'a', char16_t(0xD83C), u'b', char16_t(0xDF62)};
    // The high surrogate is followed by a plain letter and the low one has nothing before it, so
    // neither forms a pair. Each becomes U+FFFD and the letters around them are kept.
    EXPECT_EQ(utf16ToUtf8(lone, 4), "a\xEF\xBF\xBD"
                                    "b\xEF\xBF\xBD");
    // A null pointer gives an empty string even when the length claims three units.
    EXPECT_EQ(utf16ToUtf8(nullptr, 3), "");
}

TEST_F(BridgeTest, FloatArgumentsAndResults) {
    Bridge::registerStatic("net/nend/NendModule/NendIconModule", "createNADIconViewMulti", "(FI)V",
                           [](const BridgeArgs& a) {
                               EXPECT_EQ(a[0].type(), BridgeValue::FLOAT);
                               EXPECT_FLOAT_EQ(a[0].asFloat(), 960.5f);
                               EXPECT_EQ(a[1].asInt(), 4);
                               return BridgeValue();
                           });
    Bridge::registerStatic("t/T", "half", "(F)F",
                           [](const BridgeArgs& a) { return BridgeValue(a[0].asFloat() / 2); });
    EXPECT_TRUE(Bridge::callStatic("net/nend/NendModule/NendIconModule", "createNADIconViewMulti", "(FI)V",
                                   {960.5f, 4}));
    BridgeValue r;
    ASSERT_TRUE(Bridge::callStatic("t/T", "half", "(F)F", {3.0f}, &r));
    EXPECT_FLOAT_EQ(r.asFloat(), 1.5f);
    // An int is no float.
    _lines.clear();
    // The call still returns true because the method was found; only the argument is refused. The
    // 1.5 left in r from the call before shows that the zero was really written.
    ASSERT_TRUE(Bridge::callStatic("t/T", "half", "(F)F", {3}, &r));
    EXPECT_EQ(r.asFloat(), 0.0f);
    EXPECT_EQ(logLines().size(), 1u);
}

namespace {
struct Thing {
    // Identities are tied to addresses, so an object must give its own up when it dies. Otherwise
    // a later object at the same address would inherit it.
    virtual ~Thing() { BridgeIdentity::forget(this); }
};
struct Other {};
} // namespace

TEST_F(BridgeTest, IdentitiesAreSmallNeverZeroAndForgottenWithTheirObject) {
    // Compared as a difference, since identities taken elsewhere in the process may still be live.
    size_t before = BridgeIdentity::liveCount();
    EXPECT_EQ(BridgeIdentity::of<Thing>(nullptr), 0);
    EXPECT_EQ(BridgeIdentity::find<Thing>(0), nullptr);
    // Declared outside the block so that the numbers outlive their objects and can be looked up
    // once those are dead.
    int32_t a, b;
    {
        Thing one, two;
        a = BridgeIdentity::of(&one);
        b = BridgeIdentity::of(&two);
        EXPECT_GT(a, 0);
        EXPECT_GT(b, 0);
        EXPECT_NE(a, b);
        EXPECT_EQ(BridgeIdentity::of(&one), a); // the same object keeps its identity
        EXPECT_EQ(BridgeIdentity::find<Thing>(a), &one);
        EXPECT_EQ(BridgeIdentity::find<Thing>(b), &two);
        // Asked for as another type, an identity finds nothing.
        EXPECT_EQ(BridgeIdentity::find<Other>(a), nullptr);
        // Flipping one high bit or the sign gives a number close to a real identity. The lookup
        // must match the whole value, not just part of it.
        EXPECT_EQ(BridgeIdentity::find<Thing>(a ^ 0x40000000), nullptr);
        EXPECT_EQ(BridgeIdentity::find<Thing>(-a), nullptr);
    }
    EXPECT_EQ(BridgeIdentity::find<Thing>(a), nullptr);
    EXPECT_EQ(BridgeIdentity::find<Thing>(b), nullptr);
    EXPECT_EQ(BridgeIdentity::liveCount(), before);
    // A new object at the same address gets a new identity; the old one stays dead.
    Thing again;
    // Whether or not this object lands on a freed address, its identity must differ from both
    // earlier ones, so a stale number held elsewhere can't come to mean it.
    int32_t c = BridgeIdentity::of(&again);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(BridgeIdentity::find<Thing>(a), nullptr);
}

#ifdef ODEN_HAVE_JNI

namespace {

// The JDK whose javac is on PATH, or "".
std::string jdkHome() {
    const char* path = std::getenv("PATH");
    // An unset PATH counts as empty, since building a stream from a null pointer is undefined.
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string javac = dir + "/javac";
        char real[PATH_MAX];
        // The javac on PATH is often a symbolic link, so it is resolved first. Removing the file
        // name and then bin leaves the home: /opt/jdk/bin/javac gives /opt/jdk.
        if (access(javac.c_str(), X_OK) == 0 && realpath(javac.c_str(), real))
            return fs::path(real).parent_path().parent_path().string();
    }
    return "";
}

const char* const JAVA_SOURCE = R"(package odentest;
public class Platform {
    static String last = "";
    public static void note(String s) { last = s; }
    public static String last() { return last; }
    public static String join(String a, String b) { return a + "|" + b; }
    public static int add(int a, int b) { return a + b; }
    public static boolean not(boolean z) { return !z; }
    public static long twice(long j) { return j * 2; }
    public static int boom() { throw new IllegalStateException("boom"); }
    public static String units(String s) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < s.length(); ++i) b.append(Integer.toHexString(s.charAt(i))).append(' ');
        return b.toString().trim();
    }
    public static String oden() { return "\uD83C\uDF62\u5173\u4E1C\u716E"; }
    public static String lone() { return "a\uD83Cb"; }
    public static String none() { return null; }
    public static float half(float f) { return f / 2; }
}
)";

// Runs in a child, so the VM's threads and signal handlers never touch the test process.
std::string exerciseJavaVM(const std::string& home, const std::string& classes) {
    // The VM library is loaded at run time from the JDK that was found, so the test binary needn't
    // link to it.
    std::string lib = home + "/lib/server/libjvm.so";
    void* jvm = dlopen(lib.c_str(), RTLD_NOW);
    if (!jvm) return std::string("cannot load ") + lib;
    using Create = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(dlsym(jvm, "JNI_CreateJavaVM"));
    if (!create) return "no JNI_CreateJavaVM";
    std::string cp = "-Djava.class.path=" + classes;
    // The options point into cp, which must stay alive until the VM is created. -Xrs reduces the
    // VM's own use of signals.
    JavaVMOption options[] = {{const_cast<char*>(cp.c_str()), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_6;
    init.nOptions = 2;
    init.options = options;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &init) != JNI_OK) return "the VM did not start";
    // From here on, names absent from the registered table are looked up in the VM.
    Bridge::setJavaVM(vm);

    std::string errors;
    // Failures are gathered as text rather than asserted, because a test assertion in the child
    // wouldn't count in the parent. Later checks still run after one fails.
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) errors += what + "\n";
    };
    const char* P = "odentest/Platform";
    BridgeValue r;
    expect(Bridge::callStatic(P, "note", "(Ljava/lang/String;)V", {"你好，老板"}), "note not found");
    expect(Bridge::callStatic(P, "last", "()Ljava/lang/String;", {}, &r) && r.asString() == "你好，老板",
           "string did not round-trip: " + r.asString());
    expect(Bridge::callStatic(P, "join", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                              {"a", "b"}, &r) &&
               r.asString() == "a|b",
           "arguments out of order: " + r.asString());
    expect(Bridge::callStatic(P, "add", "(II)I", {40, 2}, &r) && r.asInt() == 42, "add");
    expect(Bridge::callStatic(P, "not", "(Z)Z", {false}, &r) && r.asBool(), "not");
    // 1 << 40 doesn't fit in 32 bits, so a long cut down to an int on either crossing would show.
    expect(Bridge::callStatic(P, "twice", "(J)J", {int64_t(1) << 40}, &r) && r.asLong() == int64_t(1) << 41,
           "twice");
    expect(Bridge::callStatic(P, "boom", "()I", {}, &r) && r.type() == BridgeValue::INT && r.asInt() == 0,
           "a throwing method should give 0");
    // Most JNI calls are not allowed while an exception is pending, so the throw from boom() must
    // be cleared before the next call.
    expect(!env->ExceptionCheck(), "exception left pending");
    // Texts cross as UTF-16 both ways; bad bytes and lone surrogates become U+FFFD, null becomes "".
    const char* UNITS = "(Ljava/lang/String;)Ljava/lang/String;";
    expect(Bridge::callStatic(P, "units", UNITS, {"🍢关东煮"}, &r) &&
               r.asString() == "d83c df62 5173 4e1c 716e",
           "emoji and CJK arrived as " + r.asString());
    expect(Bridge::callStatic(P, "units", UNITS,
                              {"o\xFF"
                               "den"},
                              &r) &&
               r.asString() == "6f fffd 64 65 6e",
           "an invalid byte arrived as " + r.asString());
    expect(Bridge::callStatic(P, "oden", "()Ljava/lang/String;", {}, &r) && r.asString() == "🍢关东煮",
           "emoji and CJK came back as " + r.asString());
    expect(Bridge::callStatic(P, "lone", "()Ljava/lang/String;", {}, &r) && r.asString() == "a\xEF\xBF\xBD"
                                                                                            "b",
           "a lone surrogate came back as " + r.asString());
    expect(Bridge::callStatic(P, "none", "()Ljava/lang/String;", {}, &r) && r.type() == BridgeValue::STRING &&
               r.asString().empty(),
           "null did not come back empty");
    expect(Bridge::callStatic(P, "half", "(F)F", {5.0f}, &r) && r.asFloat() == 2.5f, "float");
    Bridge::Method m;
    expect(!Bridge::getStaticMethodInfo(m, P, "add", "(JJ)J"), "wrong signature found");
    expect(!Bridge::getStaticMethodInfo(m, "odentest/Missing", "add", "(II)I"), "missing class found");
    expect(!env->ExceptionCheck(), "lookup left an exception pending");
    // The table still answers first.
    Bridge::registerStatic(P, "add", "(II)I", [](const BridgeArgs&) { return BridgeValue(7); });
    expect(Bridge::callStatic(P, "add", "(II)I", {1, 1}, &r) && r.asInt() == 7, "table not asked first");
    return errors;
}

} // namespace

TEST_F(BridgeTest, JavaVMEndCallsRealStaticMethods) {
    std::string home = jdkHome();
    if (home.empty() || !fs::exists(home + "/lib/server/libjvm.so")) GTEST_SKIP() << "no JDK on PATH";
    std::string src = tempDir() + "/src/odentest";
    std::string classes = tempDir() + "/classes";
    fs::create_directories(src);
    std::ofstream(src + "/Platform.java") << JAVA_SOURCE;
    // The source holds only ASCII and escapes, but the encoding is fixed so that the locale has no
    // say. The quotes keep paths with spaces in one piece.
    std::string cmd =
        "'" + home + "/bin/javac' -encoding UTF-8 -d '" + classes + "' '" + src + "/Platform.java'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        std::string errors = exerciseJavaVM(home, classes);
        // The report goes out before the exit. The status is 0 for success, 1 for failed checks
        // and 3 when the report couldn't be written.
        if (!errors.empty() && write(fds[1], errors.data(), errors.size()) < 0) _exit(3);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed a second time.
        _exit(errors.empty() ? 0 : 1);
    }
    // The parent must close its copy of the write end, or the read loop would never see the end of
    // the pipe.
    close(fds[1]);
    std::string report;
    char buf[512];
    // Reading to the end comes before waitpid. A child with a report larger than the pipe holds
    // would block in write, and the parent would wait for it forever.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Checked ahead of the status so that the child's own messages are shown even when it crashed
    // or exited with an error.
    EXPECT_EQ(report, "");
    ASSERT_TRUE(WIFEXITED(status)) << "the child died, status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

#endif
