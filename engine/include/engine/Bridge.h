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
// the call. Signatures may use Z (bool), I (int), J (long) and
// Ljava/lang/String; for arguments, and V for no result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class BridgeValue {
public:
    enum Type { VOID, BOOL, INT, LONG, STRING };

    BridgeValue() = default;
    BridgeValue(bool v) : _type(BOOL), _number(v ? 1 : 0) {}
    BridgeValue(int32_t v) : _type(INT), _number(v) {}
    BridgeValue(int64_t v) : _type(LONG), _number(v) {}
    BridgeValue(std::string v) : _type(STRING), _text(std::move(v)) {}
    BridgeValue(const char* v) : _type(STRING), _text(v ? v : "") {}

    Type type() const { return _type; }
    // Each gives its type's zero (false, 0, "") for a value of another type.
    bool asBool() const { return _type == BOOL && _number != 0; }
    int32_t asInt() const { return _type == INT ? int32_t(_number) : 0; }
    int64_t asLong() const { return _type == LONG || _type == INT ? _number : 0; }
    const std::string& asString() const;

    bool operator==(const BridgeValue& o) const {
        return _type == o._type && _number == o._number && _text == o._text;
    }

private:
    Type _type = VOID;
    int64_t _number = 0;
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

} // namespace engine
