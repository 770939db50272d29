// Formatted log lines with a tag, written to stderr. Tests install a sink to
// read what was logged.
#pragma once

#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& tag, const std::string& line)>;

// printf-style; the line gets no trailing newline of its own.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces the sink (empty function: back to stderr only). Lines still go to
// stderr unless `quiet` is set.
void setLogSink(LogSink sink, bool quiet = false);

} // namespace engine
