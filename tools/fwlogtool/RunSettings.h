// The process-wide run settings of fwlogtool: written at start-up, read by
// every part of the collector (the worker of a user-level run shares them
// with the main thread without a lock).
#pragma once

#include "platform/base/Time.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace fwlogtool {

// Command-line flag bits (ParseCommandLine).
inline constexpr unsigned kFlagSilent = 0x01;
inline constexpr unsigned kFlagLogHandled = 0x02;
inline constexpr unsigned kFlagLogName = 0x04;
inline constexpr unsigned kFlagOutputFolder = 0x08;
inline constexpr unsigned kFlagToolMode = 0x10;
inline constexpr unsigned kFlagError = 0x80;

inline constexpr const char* kDefaultLogName = "ScannerLog.log";

// A flag one thread sets and another polls (the worker of a user-level run
// and the progress window); copied by value when the settings are reset.
struct SharedFlag {
    std::atomic<bool> value{false};
    SharedFlag() = default;
    SharedFlag(const SharedFlag& other) : value(other.value.load()) {}
    SharedFlag& operator=(const SharedFlag& other) {
        value = other.value.load();
        return *this;
    }
    SharedFlag& operator=(bool on) {
        value = on;
        return *this;
    }
    operator bool() const { return value.load(); }
};

struct RunSettings {
    plat::SYSTEMTIME startTime{};
    std::string programFolder;  // without trailing separator
    std::string programBaseName;
    std::string iniPath;
    std::string outputLogName;
    std::string outputFolder;
    std::string outputLogPath;
    std::string resultFilePath;
    std::string commandLineText;
    unsigned commandLineFlags = 0;
    std::int32_t codeDisplayValue = 0;
    bool interactive = false;
    bool toolMode = false;
    bool developer = false;
    bool errorsToResultFile = false;
    bool traceEnabled = false;
    bool analyzerStart = false;
    bool noPacking = false;
    bool forcedReleaseAllowed = false;
    bool forcedReleaseUsed = false;
    std::int32_t exitCode = -1;
    std::int32_t runResult = 0;
    int currentScanner = 0;
    std::string executionScannerName = "ScannerLog";
    std::string lastErrorText;  // kept by the collection run for the final box
    std::string detailText;     // the run's failure and notice text
    std::uint64_t memoryDumpSteps = 0;  // memory-read steps of the run, for the progress bars
    SharedFlag workerFinished;
    SharedFlag progressWindowShown;
    bool oldSystem = false;
    bool wow64 = false;
};

// The one set of run settings of the process.
RunSettings& Settings();

// Puts every value back to its start-up state.
void ResetSettings();

}  // namespace fwlogtool
