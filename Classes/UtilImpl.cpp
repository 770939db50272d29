/*
 * Forwards platform requests to static Java methods of one class through the engine's bridge.
 * Methods that need an answer go through call, which supplies a fallback value, and the rest go
 * through act, which expects none. Most are wrapped in an "in" and an "out" log line, so an "in"
 * without its "out" points to a bridge call that did not return. The WeChat and Weibo methods have
 * empty bodies and do not reach the bridge.
 */
#include "UtilImpl.h"

#include "engine/Bridge.h"
#include "engine/Log.h"

namespace kivro {

namespace {

// The class name is written with slashes, as JNI expects, not with dots.
const char* const CLASS = "kivrobase/UtilImpl";
// S1, S2 and S3 are JNI descriptors for methods that take one, two or three Strings and return
// nothing. The descriptor has to agree with the Java method exactly, or the lookup fails.
const char* const S1 = "(Ljava/lang/String;)V";
const char* const S2 = "(Ljava/lang/String;Ljava/lang/String;)V";
const char* const S3 = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// The result starts as the fallback and is handed to the bridge to be overwritten. The outcome of
// callStatic is not examined, so if the bridge writes nothing the caller receives the fallback.
engine::BridgeValue call(const char* method, const char* signature, const engine::BridgeArgs& args,
                         engine::BridgeValue fallback) {
    engine::BridgeValue result = std::move(fallback);
    engine::Bridge::callStatic(CLASS, method, signature, args, &result);
    return result;
}

// For void methods: there is no result to read, and a failed call is not reported to the caller.
void act(const char* method, const char* signature, const engine::BridgeArgs& args) {
    engine::Bridge::callStatic(CLASS, method, signature, args);
}

} // namespace

bool UtilImpl::isEnableUseNetwork() {
    engine::log("UtilImpl::isEnableUseNetwork in");
    // "()Z" means no arguments and a boolean result. The fallback is a bool too, so asBool suits
    // both outcomes; the type letter, the fallback and the accessor have to be changed together.
    bool ret = call("isEnableUseNetwork", "()Z", {}, false).asBool();
    engine::log("UtilImpl::isEnableUseNetwork out ret=%d", ret ? 1 : 0);
    return ret;
}

bool UtilImpl::isInstalled(std::string appId) {
    engine::log("UtilImpl::isInstalled in appid=%s", appId.c_str());
    bool ret = call("isInstalled", "(Ljava/lang/String;)Z", {appId}, false).asBool();
    engine::log("UtilImpl::isInstalled out ret=%d", ret ? 1 : 0);
    return ret;
}

void UtilImpl::execByUrl(std::string url) {
    engine::log("UtilImpl::execByUrl in url=%s", url.c_str());
    // The Java name ends in "URL" while the C++ name ends in "Url"; the string has to keep the
    // Java spelling for the lookup to work.
    act("execByURL", S1, {url});
    engine::log("UtilImpl::execByUrl out");
}

void UtilImpl::execTweet(std::string message, std::string url) {
    engine::log("UtilImpl::execTweet in message=%s url=%s", message.c_str(), url.c_str());
    act("execTweet", S2, {message, url});
    engine::log("UtilImpl::execTweet out");
}

void UtilImpl::execTweetWithImage(std::string message, std::string url, std::string imagePath) {
    engine::log("UtilImpl::execTweetWithImage in message=%s url=%s imagepath=%s", message.c_str(),
                url.c_str(), imagePath.c_str());
    // All three arguments are Strings, so a swapped pair would still match S3 and go unnoticed;
    // the order has to be kept by hand.
    act("execTweetWithImage", S3, {message, url, imagePath});
    engine::log("UtilImpl::execTweetWithImage out");
}

void UtilImpl::execFacebook(std::string message, std::string url) {
    engine::log("UtilImpl::execFacebook in message=%s url=%s", message.c_str(), url.c_str());
    act("execFacebook", S2, {message, url});
    engine::log("UtilImpl::execFacebook out");
}

void UtilImpl::execFacebookWithImage(std::string message, std::string url, std::string imagePath) {
    engine::log("UtilImpl::execFacebookWithImage in message=%s url=%s imagepath=%s", message.c_str(),
                url.c_str(), imagePath.c_str());
    act("execFacebookWithImage", S3, {message, url, imagePath});
    engine::log("UtilImpl::execFacebookWithImage out");
}

void UtilImpl::execLine(std::string message, std::string url) {
    engine::log("UtilImpl::execLine in message=%s url=%s", message.c_str(), url.c_str());
    act("execLine", S2, {message, url});
    engine::log("UtilImpl::execLine out");
}

void UtilImpl::execLineWithImage(std::string message, std::string url, std::string imagePath) {
    engine::log("UtilImpl::execLineWithImage in message=%s url=%s imagepath=%s", message.c_str(), url.c_str(),
                imagePath.c_str());
    act("execLineWithImage", S3, {message, url, imagePath});
    engine::log("UtilImpl::execLineWithImage out");
}

void UtilImpl::execWeChat(std::string, std::string) {}
void UtilImpl::execWeChatWithImage(std::string, std::string, std::string) {}
void UtilImpl::execWeibo(std::string, std::string) {}
void UtilImpl::execWeiboWithImage(std::string, std::string, std::string) {}

int UtilImpl::getAdBannerHeight() {
    engine::log("UtilImpl::getAdBannerHeight in");
    // The int32_t cast makes the fallback a 32-bit integer, matching the "I" in the descriptor and
    // the asInt that reads it. With no answer the height is 0.
    int ret = call("getAdBannerHeight", "()I", {}, int32_t(0)).asInt();
    engine::log("UtilImpl::getAdBannerHeight out ret=%d", ret);
    return ret;
}

int UtilImpl::getAdIconHeight() {
    engine::log("UtilImpl::getAdIconHeight in");
    int ret = call("getAdIconHeight", "()I", {}, int32_t(0)).asInt();
    engine::log("UtilImpl::getAdIconHeight out ret=%d", ret);
    return ret;
}

void UtilImpl::getAppName(std::string& out) {
    engine::log("UtilImpl::getAppName in");
    // The caller's string is assigned in either case, so its earlier content is lost even when the
    // platform gives no answer. Util::getAppName, by contrast, leaves it alone.
    out = call("getAppName", "()Ljava/lang/String;", {}, std::string()).asString();
    engine::log("UtilImpl::getAppName out");
}

void UtilImpl::removeFile(std::string filename) {
    engine::log("UtilImpl::removeFile in filename=%s", filename.c_str());
    // Whether the file was really removed is not passed back; the "out" line below is logged
    // either way.
    act("removeFile", S1, {filename});
    engine::log("UtilImpl::removeFile out");
}

} // namespace kivro
