// Shared by the bridge's JNI end and the platform glue; JNI builds only.
#pragma once

#include <jni.h>

#include <string>

namespace engine::bridge {

// A new local Java string from UTF-8 (null when the VM cannot make one).
jstring newJavaString(JNIEnv* env, const std::string& text);
// UTF-8 of a Java string; "" for null.
std::string fromJavaString(JNIEnv* env, jstring s);

} // namespace engine::bridge
