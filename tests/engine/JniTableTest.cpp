// The bridge's JNI end against a stand-in VM: a function table with the few
// entries the end uses, which records what arrives. It runs wherever the JDK's
// headers are, 32-bit builds included, where a pointer is four bytes and only
// jlong is eight: a long must cross whole both ways, and object handles (here
// with the top bit set) must come back unchanged.
#include "EngineFixture.h"

#include "engine/Bridge.h"

#ifdef ODEN_HAVE_JNI

#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Handles no real VM would give, high enough that a sign or a cut shows.
const uintptr_t CLASS_HANDLE = 0x80000010u;
const uintptr_t GLOBAL_HANDLE = 0xF0000020u;
const uintptr_t STRING_HANDLES = 0xC0000000u;

template <class T> T handle(uintptr_t value) {
    return reinterpret_cast<T>(value);
}

struct StandIn {
    JNINativeInterface_ functions;
    JNIInvokeInterface_ invoke;
    JNIEnv_ env;
    JavaVM_ vm;
    std::vector<jvalue> args;
    jclass calledClass = nullptr;
    jlong longResult = 0;
    std::map<uintptr_t, std::u16string> strings;
    uintptr_t nextString = STRING_HANDLES;
    std::vector<uintptr_t> deletedLocal, deletedGlobal;
};

StandIn* g_standIn = nullptr;

void record(jclass cls, const jvalue* args, size_t count) {
    g_standIn->calledClass = cls;
    g_standIn->args.assign(args, args + count);
}

jstring newString(JNIEnv*, const jchar* units, jsize length) {
    uintptr_t h = g_standIn->nextString += 0x10;
    g_standIn->strings[h] = std::u16string(reinterpret_cast<const char16_t*>(units), size_t(length));
    return handle<jstring>(h);
}

void fill(StandIn& s) {
    std::memset(&s.functions, 0, sizeof s.functions);
    std::memset(&s.invoke, 0, sizeof s.invoke);
    s.invoke.GetEnv = [](JavaVM*, void** env, jint) -> jint {
        *env = &g_standIn->env;
        return JNI_OK;
    };
    s.functions.FindClass = [](JNIEnv*, const char* name) -> jclass {
        return std::strcmp(name, "odentest/Platform") == 0 ? handle<jclass>(CLASS_HANDLE) : nullptr;
    };
    s.functions.GetStaticMethodID = [](JNIEnv*, jclass cls, const char*, const char*) -> jmethodID {
        return cls == handle<jclass>(CLASS_HANDLE) ? handle<jmethodID>(0x9000u) : nullptr;
    };
    s.functions.NewGlobalRef = [](JNIEnv*, jobject) -> jobject { return handle<jobject>(GLOBAL_HANDLE); };
    s.functions.DeleteGlobalRef = [](JNIEnv*, jobject o) {
        g_standIn->deletedGlobal.push_back(reinterpret_cast<uintptr_t>(o));
    };
    s.functions.DeleteLocalRef = [](JNIEnv*, jobject o) {
        g_standIn->deletedLocal.push_back(reinterpret_cast<uintptr_t>(o));
    };
    s.functions.ExceptionCheck = [](JNIEnv*) -> jboolean { return JNI_FALSE; };
    s.functions.ExceptionClear = [](JNIEnv*) {};
    s.functions.CallStaticLongMethodA = [](JNIEnv*, jclass cls, jmethodID, const jvalue* args) -> jlong {
        record(cls, args, 3);
        return g_standIn->longResult;
    };
    s.functions.CallStaticObjectMethodA = [](JNIEnv* env, jclass cls, jmethodID,
                                             const jvalue* args) -> jobject {
        record(cls, args, 1);
        std::u16string text = g_standIn->strings.at(reinterpret_cast<uintptr_t>(args[0].l)) + u"汁";
        return newString(env, reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
    };
    s.functions.NewString = newString;
    s.functions.GetStringLength = [](JNIEnv*, jstring h) -> jsize {
        return jsize(g_standIn->strings.at(reinterpret_cast<uintptr_t>(h)).size());
    };
    s.functions.GetStringRegion = [](JNIEnv*, jstring h, jsize start, jsize length, jchar* out) {
        const std::u16string& text = g_standIn->strings.at(reinterpret_cast<uintptr_t>(h));
        std::memcpy(out, text.data() + start, size_t(length) * sizeof(jchar));
    };
    s.env.functions = &s.functions;
    s.vm.functions = &s.invoke;
}

class JniTableTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        fill(standIn);
        g_standIn = &standIn;
        ASSERT_TRUE(Bridge::setJavaVM(&standIn.vm));
    }
    void TearDown() override {
        Bridge::setJavaVM(nullptr);
        g_standIn = nullptr;
        EngineFixture::TearDown();
    }
    StandIn standIn;
};

} // namespace

TEST_F(JniTableTest, LongsIntsAndFloatsCrossWholeAndTheClassHandleIsKept) {
    const int64_t wide = INT64_C(0x123456789ABCDEF0);
    standIn.longResult = INT64_C(-0x7EDCBA9876543210);
    {
        Bridge::Method m;
        ASSERT_TRUE(Bridge::getStaticMethodInfo(m, "odentest/Platform", "mix", "(IJF)J"));
        BridgeValue r = m.call({int32_t(-7), wide, 1.5f});
        ASSERT_EQ(standIn.args.size(), 3u);
        EXPECT_EQ(standIn.args[0].i, -7);
        EXPECT_EQ(standIn.args[1].j, wide);
        EXPECT_EQ(standIn.args[2].f, 1.5f);
        EXPECT_EQ(r.type(), BridgeValue::LONG);
        EXPECT_EQ(r.asLong(), INT64_C(-0x7EDCBA9876543210));
        // The call went to the global reference, not to the local one it came from.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(standIn.calledClass), GLOBAL_HANDLE);
        // An int stands for a long, sign and all.
        m.call({int32_t(-7), int32_t(-2), 1.5f});
        EXPECT_EQ(standIn.args[1].j, -2);
        EXPECT_TRUE(standIn.deletedGlobal.empty());
    }
    // The looked-up method gone, its global reference is given back as it was handed out.
    EXPECT_EQ(standIn.deletedGlobal, std::vector<uintptr_t>{GLOBAL_HANDLE});
    EXPECT_EQ(standIn.deletedLocal, std::vector<uintptr_t>{CLASS_HANDLE});
}

TEST_F(JniTableTest, StringsCrossAsUtf16AndEveryLocalReferenceIsDeleted) {
    BridgeValue r;
    ASSERT_TRUE(Bridge::callStatic("odentest/Platform", "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                                   {"关东煮 🍢"}, &r));
    EXPECT_EQ(r.asString(), "关东煮 🍢汁");
    // The argument and the result, each a handle of its own, both deleted.
    ASSERT_EQ(standIn.strings.size(), 2u);
    std::vector<uintptr_t> made;
    for (const auto& s : standIn.strings)
        made.push_back(s.first);
    std::vector<uintptr_t> deleted;
    for (uintptr_t h : standIn.deletedLocal)
        if (h != CLASS_HANDLE) deleted.push_back(h);
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, made);
}

#endif
