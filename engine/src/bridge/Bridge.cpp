/*
 * Calls static methods named by class path, method and JNI-style signature, answered by handlers
 * registered in this process or by a Java VM. getStaticMethodInfo parses the signature, looks in
 * the handler table and then asks the JNI end, and leaves a Method that holds the target it found.
 * Method::call checks the arguments against the parsed types before it runs the handler or passes
 * them to jniCall. callStatic does the lookup and the call in one step. Failures are logged, and a
 * call that cannot be made gives a zero value, not an exception.
 */
#include "bridge/BridgeDetail.h"

#include "engine/Log.h"

#include <map>
#include <tuple>

namespace engine {

namespace {

const char* const TAG = "Bridge";

struct Entry {
    std::vector<BridgeValue::Type> params;
    BridgeValue::Type result = BridgeValue::VOID;
    // Shared with each Method looked up from this entry, so such a Method still works after the
    // entry is replaced or unregistered.
    std::shared_ptr<Bridge::Method::Target> target;
};

using Key = std::tuple<std::string, std::string, std::string>;

// Built on first use, so handlers can be registered during static initialisation. The signature is
// part of the key, which lets overloads of one method stand side by side.
std::map<Key, Entry>& table() {
    static std::map<Key, Entry> entries;
    return entries;
}

const char* typeName(BridgeValue::Type t) {
    switch (t) {
    case BridgeValue::VOID:
        return "void";
    case BridgeValue::BOOL:
        return "bool";
    case BridgeValue::INT:
        return "int";
    case BridgeValue::LONG:
        return "long";
    case BridgeValue::FLOAT:
        return "float";
    case BridgeValue::STRING:
        return "string";
    }
    return "?";
}

} // namespace

// Other types give a reference to one static empty string, so the reference is valid whatever the
// value holds.
const std::string& BridgeValue::asString() const {
    static const std::string empty;
    return _type == STRING ? _text : empty;
}

// Runs when the last Method or table entry sharing the target goes. Handler targets have no
// javaClass and never reach the JNI end.
Bridge::Method::Target::~Target() {
    if (javaClass) bridge::jniRelease(*this);
}

namespace bridge {

// Used for failed calls, so that the caller still gets a value of the type the signature promises.
BridgeValue zeroOf(BridgeValue::Type t) {
    switch (t) {
    case BridgeValue::BOOL:
        return BridgeValue(false);
    case BridgeValue::INT:
        return BridgeValue(int32_t(0));
    case BridgeValue::LONG:
        return BridgeValue(int64_t(0));
    case BridgeValue::FLOAT:
        return BridgeValue(0.0f);
    case BridgeValue::STRING:
        return BridgeValue(std::string());
    case BridgeValue::VOID:
        break;
    }
    return BridgeValue();
}

bool parseSignature(const std::string& sig, std::vector<BridgeValue::Type>& params,
                    BridgeValue::Type& result) {
    params.clear();
    // The shortest valid signature is "()V", three characters.
    if (sig.size() < 3 || sig[0] != '(') return false;
    static const std::string STRING_TYPE = "Ljava/lang/String;";
    size_t i = 1;
    // Reads one type at i and moves i past it. Arrays, classes other than String and the remaining
    // primitive types are refused.
    auto one = [&](BridgeValue::Type& t, bool allowVoid) {
        if (i >= sig.size()) return false;
        switch (sig[i]) {
        case 'Z':
            t = BridgeValue::BOOL;
            ++i;
            return true;
        case 'I':
            t = BridgeValue::INT;
            ++i;
            return true;
        case 'J':
            t = BridgeValue::LONG;
            ++i;
            return true;
        case 'F':
            t = BridgeValue::FLOAT;
            ++i;
            return true;
        case 'V':
            if (!allowVoid) return false;
            t = BridgeValue::VOID;
            ++i;
            return true;
        case 'L':
            if (sig.compare(i, STRING_TYPE.size(), STRING_TYPE) != 0) return false;
            t = BridgeValue::STRING;
            i += STRING_TYPE.size();
            return true;
        default:
            return false;
        }
    };
    while (i < sig.size() && sig[i] != ')') {
        BridgeValue::Type t;
        if (!one(t, false)) return false;
        params.push_back(t);
    }
    // The text ended without a closing parenthesis.
    if (i >= sig.size()) return false;
    ++i;
    // Void is allowed only as a result, and nothing may follow it: "()VI" is refused.
    return one(result, true) && i == sig.size();
}

} // namespace bridge

// Adds a handler, replacing one under the same three names. A signature that does not parse
// changes nothing.
bool Bridge::registerStatic(const std::string& classPath, const std::string& method,
                            const std::string& signature, BridgeHandler handler) {
    Entry e;
    if (!bridge::parseSignature(signature, e.params, e.result)) {
        logTagged(TAG, "cannot register %s.%s: unsupported signature %s", classPath.c_str(), method.c_str(),
                  signature.c_str());
        return false;
    }
    // A new Target is made even on replacement, so Methods looked up earlier keep calling the old
    // handler.
    e.target = std::make_shared<Method::Target>();
    e.target->handler = std::move(handler);
    table()[Key(classPath, method, signature)] = std::move(e);
    return true;
}

void Bridge::unregisterStatic(const std::string& classPath, const std::string& method,
                              const std::string& signature) {
    table().erase(Key(classPath, method, signature));
}

void Bridge::unregisterAll() {
    table().clear();
}

// Fills out only on success; it is reset first, so after a failure it has no target and calling it
// gives a void value.
bool Bridge::getStaticMethodInfo(Method& out, const std::string& classPath, const std::string& method,
                                 const std::string& signature) {
    out = Method();
    std::vector<BridgeValue::Type> params;
    BridgeValue::Type result;
    if (!bridge::parseSignature(signature, params, result)) {
        logTagged(TAG, "static method %s.%s not found: unsupported signature %s", classPath.c_str(),
                  method.c_str(), signature.c_str());
        return false;
    }
    std::shared_ptr<Method::Target> target;
    // The table comes first, so a registered handler takes the place of a Java method with the
    // same names and signature.
    if (auto it = table().find(Key(classPath, method, signature)); it != table().end())
        target = it->second.target;
    else if (bridge::jniAvailable())
        target = bridge::jniLookup(classPath, method, signature);
    if (!target) {
        logTagged(TAG, "static method %s.%s%s not found", classPath.c_str(), method.c_str(),
                  signature.c_str());
        return false;
    }
    out._classPath = classPath;
    out._name = method;
    out._signature = signature;
    out._params = std::move(params);
    out._result = result;
    out._target = std::move(target);
    return true;
}

// True means that the method was found. Arguments that do not fit or a Java exception still give
// true, with a zero value in result, which may be null if the caller does not want it.
bool Bridge::callStatic(const std::string& classPath, const std::string& method, const std::string& signature,
                        const BridgeArgs& args, BridgeValue* result) {
    Method m;
    if (!getStaticMethodInfo(m, classPath, method, signature)) return false;
    BridgeValue r = m.call(args);
    if (result) *result = std::move(r);
    return true;
}

BridgeValue Bridge::Method::call(const BridgeArgs& args) const {
    if (!_target) return BridgeValue();
    bool fits = args.size() == _params.size();
    for (size_t i = 0; fits && i < args.size(); ++i) {
        auto t = args[i].type();
        // Types must match exactly, except that an INT may fill a LONG, since that loses nothing.
        // A LONG for an INT or an INT for a FLOAT is refused.
        fits = t == _params[i] || (t == BridgeValue::INT && _params[i] == BridgeValue::LONG);
    }
    if (!fits) {
        logTagged(TAG, "%s.%s%s called with arguments that do not fit; not called", _classPath.c_str(),
                  _name.c_str(), _signature.c_str());
        return bridge::zeroOf(_result);
    }
    // jniCall indexes args by parameter, so it relies on the count and type checks above.
    if (!_target->handler) return bridge::jniCall(*_target, _params, _result, args);

    // Handlers see each argument in the type the signature names.
    BridgeArgs typed = args;
    for (size_t i = 0; i < typed.size(); ++i)
        if (_params[i] == BridgeValue::LONG && typed[i].type() == BridgeValue::INT)
            typed[i] = BridgeValue(typed[i].asLong());
    BridgeValue r = _target->handler(typed);
    if (r.type() == _result) return r;
    // The result gets the same widening as the arguments.
    if (_result == BridgeValue::LONG && r.type() == BridgeValue::INT) return BridgeValue(r.asLong());
    // A handler for a void method may return something; it is dropped without a message.
    if (_result != BridgeValue::VOID)
        logTagged(TAG, "%s.%s%s gave a %s, not a %s", _classPath.c_str(), _name.c_str(), _signature.c_str(),
                  typeName(r.type()), typeName(_result));
    return bridge::zeroOf(_result);
}

} // namespace engine
