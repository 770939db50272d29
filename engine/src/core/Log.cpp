#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {
LogSink g_sink;
bool g_quiet = false;
// Lines come from helper threads too (the desktop reminder watcher); a sink is
// called by one thread at a time, and not at all once it has been replaced.
// Recursive, so a sink may itself log.
std::recursive_mutex g_mutex;

void emit(const char* tag, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(size_t(n) + 1);
        vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), size_t(n));
    }
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_quiet) {
        if (tag && *tag)
            fprintf(stderr, "%s: %s\n", tag, line.c_str());
        else
            fprintf(stderr, "%s\n", line.c_str());
    }
    if (g_sink) g_sink(tag ? tag : "", line);
}
} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit("", format, args);
    va_end(args);
}

void logTagged(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(tag, format, args);
    va_end(args);
}

void setLogSink(LogSink sink, bool quiet) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_sink = std::move(sink);
    g_quiet = g_sink ? quiet : false;
}

} // namespace engine
