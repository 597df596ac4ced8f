#include "common/RVLog.h"

#include "common/LogOutput.h"
#include "common/ProgramProfile.h"

#include <cstdio>
#include <string>

namespace moorline {

const RVLogConfig& RVLogConfig::sharedInstance() {
    static const RVLogConfig config(programProfile().logTagMask, programProfile().logLevel);
    return config;
}

const char* RVLogLevelName(unsigned level) {
    switch (level) {
    case RVLogLevelDebug:
        return "Debug";
    case RVLogLevelWarn:
        return "Warn";
    case RVLogLevelAlert:
        return "Alert";
    default:
        return nullptr;
    }
}

namespace {

int lowestSetBit(unsigned tag) {
    for (int bit = 0; bit < 32; ++bit)
        if (tag & (1u << bit))
            return bit;
    return -1;
}

// The journal's priority of a diagnostic level: the faults (Warn, Alert) apart from the rest.
LogPriority priorityOfLevel(unsigned level) {
    switch (level) {
    case RVLogLevelDebug:
        return LogPriority::Debug;
    case RVLogLevelWarn:
        return LogPriority::Warning;
    case RVLogLevelAlert:
        return LogPriority::Error;
    default:
        return LogPriority::Info;
    }
}

// Formats the message after the prefix and writes the whole line at once (LogOutput), so lines
// from different threads never interleave.
void emit(LogPriority priority, std::string line, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        const size_t start = line.size();
        line.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data() + start, static_cast<size_t>(length) + 1, format, args);
        line.resize(start + static_cast<size_t>(length));
    }
    std::fflush(stdout);
    LogOutput::sharedInstance().writeLine(priority, line);
}

} // namespace

void RVLogMessagev(unsigned level, const char* format, va_list args) {
    if (!RVLogConfig::sharedInstance().canLog(0xFFFFFFFFu, level))
        return;
    std::string prefix;
    if (const char* name = RVLogLevelName(level))
        prefix = std::string("[") + name + "] ";
    emit(priorityOfLevel(level), std::move(prefix), format, args);
}

void RVLogTagMessagev(unsigned tag, unsigned level, const char* format, va_list args) {
    if (!RVLogConfig::sharedInstance().canLog(tag, level))
        return;
    const char* name = RVLogLevelName(level);
    std::string prefix = "[";
    prefix += name ? name : "";
    prefix += ' ';
    prefix += std::to_string(lowestSetBit(tag));
    prefix += "] ";
    emit(priorityOfLevel(level), std::move(prefix), format, args);
}

#define ML_FORWARD(call)                                                                           \
    va_list args;                                                                                  \
    va_start(args, format);                                                                        \
    call;                                                                                          \
    va_end(args)

void RVLogNoticev(RVNotice priority, const char* format, va_list args) {
    emit(priority == RVNotice::Warning ? LogPriority::Warning : LogPriority::Info, std::string(),
         format, args);
}

void RVLogMessage(unsigned level, const char* format, ...) {
    ML_FORWARD(RVLogMessagev(level, format, args));
}
void RVLogDebug(const char* format, ...) {
    ML_FORWARD(RVLogMessagev(RVLogLevelDebug, format, args));
}
void RVLogWarn(const char* format, ...) {
    ML_FORWARD(RVLogMessagev(RVLogLevelWarn, format, args));
}
void RVLogAlert(const char* format, ...) {
    ML_FORWARD(RVLogMessagev(RVLogLevelAlert, format, args));
}
void RVLogTagMessage(unsigned tag, unsigned level, const char* format, ...) {
    ML_FORWARD(RVLogTagMessagev(tag, level, format, args));
}
void RVLogTagDebug(unsigned tag, const char* format, ...) {
    ML_FORWARD(RVLogTagMessagev(tag, RVLogLevelDebug, format, args));
}
void RVLogTagWarn(unsigned tag, const char* format, ...) {
    ML_FORWARD(RVLogTagMessagev(tag, RVLogLevelWarn, format, args));
}
void RVLogTagAlert(unsigned tag, const char* format, ...) {
    ML_FORWARD(RVLogTagMessagev(tag, RVLogLevelAlert, format, args));
}
void RVLogNotice(RVNotice priority, const char* format, ...) {
    ML_FORWARD(RVLogNoticev(priority, format, args));
}

#undef ML_FORWARD

} // namespace moorline
