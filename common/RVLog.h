#pragma once

#include <cstdarg>

// Diagnostic log: one line per message on standard output, filtered by the program's gate.
// Formats are printf formats (checked by the compiler); "%s" stands where a text goes. When
// standard output is the journal, each line carries its priority (Alert: error, Warn: warning,
// Debug: debug, other levels: info); the texts stay the same.

namespace moorline {

enum RVLogLevel : unsigned { RVLogLevelDebug = 0, RVLogLevelWarn = 1, RVLogLevelAlert = 2 };

// Area tags (bit flags) used across the suite.
inline constexpr unsigned kRVLogTagUsbProbe = 2;
inline constexpr unsigned kRVLogTagMonitor = 4;   // arrival watching, dock naming, settings, files
inline constexpr unsigned kRVLogTagSocket = 8;    // log upload
inline constexpr unsigned kRVLogTagMacClone = 16; // MAC clone steps, event log writing

class RVLogConfig {
public:
    RVLogConfig(unsigned tagMask, unsigned logLevel) : tagMask_(tagMask), logLevel_(logLevel) {}

    // The gate of this program, fixed when it was linked (see ProgramProfile).
    static const RVLogConfig& sharedInstance();

    unsigned tagMask() const { return tagMask_; }
    unsigned logLevel() const { return logLevel_; }
    bool canLog(unsigned tag, unsigned level) const {
        return (tag & tagMask_) != 0 && level >= logLevel_;
    }

private:
    unsigned tagMask_;
    unsigned logLevel_;
};

// "Debug", "Warn", "Alert", or nullptr for any other level.
const char* RVLogLevelName(unsigned level);

#define ML_PRINTF(f, a) __attribute__((format(printf, f, a)))
void RVLogMessagev(unsigned level, const char* format, va_list args) ML_PRINTF(2, 0);
void RVLogMessage(unsigned level, const char* format, ...) ML_PRINTF(2, 3);
void RVLogDebug(const char* format, ...) ML_PRINTF(1, 2);
void RVLogWarn(const char* format, ...) ML_PRINTF(1, 2);
void RVLogAlert(const char* format, ...) ML_PRINTF(1, 2);
void RVLogTagMessagev(unsigned tag, unsigned level, const char* format, va_list args)
    ML_PRINTF(3, 0);
void RVLogTagMessage(unsigned tag, unsigned level, const char* format, ...) ML_PRINTF(3, 4);
void RVLogTagDebug(unsigned tag, const char* format, ...) ML_PRINTF(2, 3);
void RVLogTagWarn(unsigned tag, const char* format, ...) ML_PRINTF(2, 3);
void RVLogTagAlert(unsigned tag, const char* format, ...) ML_PRINTF(2, 3);

// Lines for the administrator beside the diagnostic log: a program's start and the changes of
// its state that belong in the journal's history (a dock recognised, Wi-Fi taken down, the log
// host unreachable). They are not subject to the diagnostic gate, so every program that writes
// them prints them, as plain lines on standard output at the journal priority given.
enum class RVNotice { Info, Warning };
void RVLogNoticev(RVNotice priority, const char* format, va_list args) ML_PRINTF(2, 0);
void RVLogNotice(RVNotice priority, const char* format, ...) ML_PRINTF(2, 3);
#undef ML_PRINTF

} // namespace moorline
