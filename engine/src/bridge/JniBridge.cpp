// The bridge's JNI end: looks static methods up in the Java VM handed over by
// the platform glue and calls them with converted arguments. Built only where
// the JDK's headers are present; elsewhere the bridge has its table alone.
#include "bridge/BridgeDetail.h"

#include "engine/Log.h"

#ifdef ODEN_HAVE_JNI
#include "bridge/JniDetail.h"
#endif

namespace engine {

#ifdef ODEN_HAVE_JNI

namespace {

const char* const TAG = "Bridge";
// Null until the platform glue hands over a VM; until then jniAvailable is false and only
// registered handlers are found.
JavaVM* g_vm = nullptr;

// The engine's thread is attached by the platform; any other thread is attached here.
JNIEnv* currentEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    // GetEnv leaves env null on an error other than a detached thread, so callers must check for
    // null.
    jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED && g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return nullptr;
    return env;
}

// Tells whether a Java exception was pending and clears it. Most JNI functions must not be called
// while one is pending, so this follows calls that can throw.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

} // namespace

namespace bridge {

// Goes through UTF-16 because NewStringUTF expects Java's modified UTF-8, which differs for
// characters beyond U+FFFF. The result is a local reference for the caller to delete, or null with
// an exception pending.
jstring newJavaString(JNIEnv* env, const std::string& text) {
    std::u16string units = utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 unit");
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
}

std::string fromJavaString(JNIEnv* env, jstring s) {
    // A Java null becomes an empty string, so callers cannot tell the two apart.
    if (!s) return std::string();
    jsize n = env->GetStringLength(s);
    std::u16string units(size_t(n), u'\0');
    // The region call copies the characters into units, so there is nothing to release afterwards.
    if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(&units[0]));
    if (clearException(env)) return std::string();
    return utf16ToUtf8(units);
}

} // namespace bridge

bool Bridge::setJavaVM(void* vm) {
    g_vm = static_cast<JavaVM*>(vm);
    return true;
}

void* Bridge::getJavaVM() {
    return g_vm;
}

namespace bridge {

bool jniAvailable() {
    return g_vm != nullptr;
}

// Gives a target holding the class and method id, or null if either is missing. The Java exception
// for a missing one is cleared here, and the caller does the logging.
std::shared_ptr<Bridge::Method::Target> jniLookup(const std::string& classPath, const std::string& method,
                                                  const std::string& signature) {
    JNIEnv* env = currentEnv();
    if (!env) return nullptr;
    jclass cls = env->FindClass(classPath.c_str());
    if (clearException(env) || !cls) return nullptr;
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (clearException(env) || !id) {
        env->DeleteLocalRef(cls);
        return nullptr;
    }
    auto target = std::make_shared<Bridge::Method::Target>();
    // A local reference would be valid only on this thread and for a limited time. The global one
    // can be kept, and it also holds the class loaded, without which the method id would become
    // invalid.
    target->javaClass = env->NewGlobalRef(cls);
    target->javaMethod = id;
    env->DeleteLocalRef(cls);
    return target;
}

// Converts the arguments, makes the call that matches the result type and converts the result
// back. Method::call has already matched args to params, so both are indexed together.
BridgeValue jniCall(const Bridge::Method::Target& target, const std::vector<BridgeValue::Type>& params,
                    BridgeValue::Type result, const BridgeArgs& args) {
    JNIEnv* env = currentEnv();
    if (!env || !target.javaClass) return BridgeValue();
    auto cls = static_cast<jclass>(target.javaClass);
    auto id = static_cast<jmethodID>(target.javaMethod);

    std::vector<jvalue> values(params.size());
    // Local references to the strings made for this call. They are deleted on each way out, since
    // a native thread that does not return to Java would otherwise pile them up.
    std::vector<jstring> strings;
    for (size_t i = 0; i < params.size(); ++i) {
        switch (params[i]) {
        case BridgeValue::BOOL:
            values[i].z = args[i].asBool() ? JNI_TRUE : JNI_FALSE;
            break;
        case BridgeValue::INT:
            values[i].i = args[i].asInt();
            break;
        case BridgeValue::LONG:
            values[i].j = args[i].asLong();
            break;
        case BridgeValue::FLOAT:
            values[i].f = args[i].asFloat();
            break;
        case BridgeValue::STRING:
            values[i].l = newJavaString(env, args[i].asString());
            if (clearException(env) || !values[i].l) {
                // The call is given up, so the strings made for earlier parameters are released
                // first.
                for (jstring made : strings)
                    env->DeleteLocalRef(made);
                logTagged(TAG, "cannot make a Java string; not called");
                return zeroOf(result);
            }
            strings.push_back(static_cast<jstring>(values[i].l));
            break;
        case BridgeValue::VOID:
            break;
        }
    }

    BridgeValue out;
    // With no parameters there is no array to point at, and null is passed.
    const jvalue* a = values.empty() ? nullptr : values.data();
    switch (result) {
    case BridgeValue::VOID:
        env->CallStaticVoidMethodA(cls, id, a);
        break;
    case BridgeValue::BOOL:
        out = BridgeValue(env->CallStaticBooleanMethodA(cls, id, a) == JNI_TRUE);
        break;
    case BridgeValue::INT:
        out = BridgeValue(int32_t(env->CallStaticIntMethodA(cls, id, a)));
        break;
    case BridgeValue::LONG:
        out = BridgeValue(int64_t(env->CallStaticLongMethodA(cls, id, a)));
        break;
    case BridgeValue::FLOAT:
        out = BridgeValue(float(env->CallStaticFloatMethodA(cls, id, a)));
        break;
    case BridgeValue::STRING: {
        auto s = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, a));
        std::string text;
        // If the method threw, the string must not be read while the exception is pending; it is
        // cleared below. Deleting a local reference is allowed even then.
        if (s && !env->ExceptionCheck()) text = fromJavaString(env, s);
        if (s) env->DeleteLocalRef(s);
        out = BridgeValue(std::move(text));
        break;
    }
    }
    // Checked once for all result types. After an exception the returned value means nothing, so a
    // zero of the declared type takes its place.
    if (clearException(env)) {
        logTagged(TAG, "a Java exception was thrown by a static method; result dropped");
        out = zeroOf(result);
    }
    for (jstring s : strings)
        env->DeleteLocalRef(s);
    return out;
}

// Called from the Target destructor, which may run on any thread that drops the last Method;
// currentEnv attaches that thread if needed.
void jniRelease(Bridge::Method::Target& target) {
    if (JNIEnv* env = currentEnv()) env->DeleteGlobalRef(static_cast<jobject>(target.javaClass));
    target.javaClass = nullptr;
}

} // namespace bridge

#else

// False tells the platform glue that the VM will not be used. Handlers in the table work as
// before.
bool Bridge::setJavaVM(void* vm) {
    if (vm) logTagged("Bridge", "this build has no JNI end; the Java VM is ignored");
    return false;
}

void* Bridge::getJavaVM() {
    return nullptr;
}

namespace bridge {
// Makes getStaticMethodInfo skip jniLookup, so a method missing from the table is reported as not
// found.
bool jniAvailable() {
    return false;
}
std::shared_ptr<Bridge::Method::Target> jniLookup(const std::string&, const std::string&,
                                                  const std::string&) {
    return nullptr;
}
BridgeValue jniCall(const Bridge::Method::Target&, const std::vector<BridgeValue::Type>&, BridgeValue::Type,
                    const BridgeArgs&) {
    return BridgeValue();
}
void jniRelease(Bridge::Method::Target& target) {
    target.javaClass = nullptr;
}
} // namespace bridge

#endif

} // namespace engine
