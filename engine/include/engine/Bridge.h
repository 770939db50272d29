// Static method calls to the platform side, named as the platform's native
// interface names them: a class path, a method name and a JNI signature.
//
//   Bridge::Method m;
//   if (Bridge::getStaticMethodInfo(m, "vostrel/KivroMainActivity", "KexCallJava",
//                                   "(Ljava/lang/String;)V"))
//       m.call({"start"});
//
// Two ends answer a lookup, in this order: an in-process table that the
// desktop runner and tests fill with registerStatic(), and a Java VM handed
// over with setJavaVM() (where the engine was built with the JDK's headers).
// A method found in neither is "not found": one log line, and the caller skips
// the call. Signatures may use Z (bool), I (int), J (long), F (float) and
// Ljava/lang/String; for arguments, and V for no result.
//
// Texts cross as UTF-8 on this side and UTF-16 on the Java side, converted
// explicitly: malformed bytes or lone surrogates become U+FFFD, a null Java
// string arrives as "".
//
// Native objects handed to the platform side travel as small int identities
// from BridgeIdentity, never as pointers: an identity that comes back after
// its object died, or one that was never handed out, finds nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class BridgeValue {
public:
    enum Type { VOID, BOOL, INT, LONG, FLOAT, STRING };

    BridgeValue() = default;
    BridgeValue(bool v) : _type(BOOL), _number(v ? 1 : 0) {}
    BridgeValue(int32_t v) : _type(INT), _number(v) {}
    BridgeValue(int64_t v) : _type(LONG), _number(v) {}
    BridgeValue(float v) : _type(FLOAT), _real(v) {}
    BridgeValue(std::string v) : _type(STRING), _text(std::move(v)) {}
    BridgeValue(const char* v) : _type(STRING), _text(v ? v : "") {}

    Type type() const { return _type; }
    // Each gives its type's zero (false, 0, "") for a value of another type.
    bool asBool() const { return _type == BOOL && _number != 0; }
    int32_t asInt() const { return _type == INT ? int32_t(_number) : 0; }
    int64_t asLong() const { return _type == LONG || _type == INT ? _number : 0; }
    float asFloat() const { return _type == FLOAT ? _real : 0.0f; }
    const std::string& asString() const;

    bool operator==(const BridgeValue& o) const {
        return _type == o._type && _number == o._number && _real == o._real && _text == o._text;
    }

private:
    Type _type = VOID;
    int64_t _number = 0;
    float _real = 0.0f;
    std::string _text;
};

using BridgeArgs = std::vector<BridgeValue>;
using BridgeHandler = std::function<BridgeValue(const BridgeArgs& args)>;

class Bridge {
public:
    // A looked-up static method. Empty (false) until a lookup succeeds.
    class Method {
    public:
        explicit operator bool() const { return bool(_target); }
        const std::string& getClassPath() const { return _classPath; }
        const std::string& getName() const { return _name; }
        const std::string& getSignature() const { return _signature; }
        // Arguments must match the signature (an int may stand for a long);
        // otherwise one log line and the result type's zero, with no call.
        BridgeValue call(const BridgeArgs& args = {}) const;

        struct Target;

    private:
        friend class Bridge;
        std::string _classPath, _name, _signature;
        std::vector<BridgeValue::Type> _params;
        BridgeValue::Type _result = BridgeValue::VOID;
        std::shared_ptr<Target> _target;
    };

    // Replaces an entry of the same class path, name and signature. A
    // signature with types the bridge cannot carry is refused with a log line.
    static bool registerStatic(const std::string& classPath, const std::string& method,
                               const std::string& signature, BridgeHandler handler);
    static void unregisterStatic(const std::string& classPath, const std::string& method,
                                 const std::string& signature);
    static void unregisterAll();

    // True and fills `out` when found; otherwise logs one line and leaves `out` empty.
    static bool getStaticMethodInfo(Method& out, const std::string& classPath, const std::string& method,
                                    const std::string& signature);
    // Lookup and call in one; false (and `result` untouched) when not found.
    static bool callStatic(const std::string& classPath, const std::string& method,
                           const std::string& signature, const BridgeArgs& args = {},
                           BridgeValue* result = nullptr);

    // The process's Java VM (a JavaVM*), or null to use the table only.
    // Returns false when this build has no JNI end.
    static bool setJavaVM(void* vm);
    static void* getJavaVM();
};

// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD, never dropped.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text, size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) {
    return utf16ToUtf8(text.data(), text.size());
}

// Small int identities for native objects that the platform side hands back in
// callbacks. 0 means none; identities are not reused while the process runs
// (until the counter wraps, past 2^31 of them), so a stale one finds nothing.
// Safe from any thread.
//
//   int32_t id = BridgeIdentity::of(delegate);        // in the object's class
//   auto* d = BridgeIdentity::find<Delegate>(id);      // null: unknown, stale or another type
//   BridgeIdentity::forget(delegate);                  // in its destructor
class BridgeIdentity {
public:
    // The object's identity, handed out on first use (0 for null).
    template <class T> static int32_t of(T* object) { return acquire(object, typeid(T)); }
    // The live object registered under `id` as a T, or null.
    template <class T> static T* find(int32_t id) { return static_cast<T*>(lookup(id, typeid(T))); }
    // The object dies: its identity finds nothing from now on.
    static void forget(const void* object);
    static size_t liveCount();

private:
    static int32_t acquire(void* object, const std::type_info& type);
    static void* lookup(int32_t id, const std::type_info& type);
};

} // namespace engine
