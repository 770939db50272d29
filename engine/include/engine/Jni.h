// The platform's native-interface types for exported entries. With the JDK's
// headers they are JNI's own; without, stand-ins of the same size, so the
// exported names and their calling convention do not depend on the build.
#pragma once

#ifdef ODEN_HAVE_JNI
#include <jni.h>
#else
#include <cstdint>
struct JNIEnv_;
using JNIEnv = JNIEnv_;
class _jobject;
using jobject = _jobject*;
using jclass = jobject;
using jstring = jobject;
using jint = int32_t;
using jfloat = float;
using jboolean = uint8_t;
#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
#endif
