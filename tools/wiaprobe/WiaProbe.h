// wiaprobe: keeps the WIA service answering on the one Windows version that
// needs it. A hidden window probes at start and then on a timer: it creates
// the WIA device manager once and releases it at once, unless another
// program holds the exclusive WIA mutex. Settings "wiaprobe.ini" and the log
// "wiaprobe.log" lie beside the program.
#pragma once

#include <cstdint>
#include <string>

namespace wiaprobe {

inline constexpr char kClassName[] = "wiaprobe";
inline constexpr char kWindowTitle[] = "qel-Ext WIA Checker";
inline constexpr char kExclusiveMutex[] = "Global\\BvWiaExclusive";

// [Env] of wiaprobe.ini.
struct Settings {
    std::uint32_t pollingMs = 10000;  // below 10: no periodic probe
    bool log = false;
    bool Periodic() const { return pollingMs >= 10; }
};
Settings ReadSettings(const std::string& folder);

// One line of the log, when logging is on: the local time, the source's
// name and line, the message; a log past 102400 bytes starts over.
void WriteLog(const Settings& settings, const std::string& folder, int line, const char* message);

// One probe (COM started on the calling thread).
void Probe(const Settings& settings, const std::string& folder);

struct StartOptions {
    std::string folder;          // the program's folder
    std::uint32_t osMajor = 10;  // the Windows version it runs on
    std::uint32_t osMinor = 0;
};

// The program: on Windows 6.1 only, a single instance; returns once its
// window is destroyed (WM_CLOSE or WM_DESTROY sent or posted to it). Returns
// the exit code, 0.
int RunWiaProbe(const StartOptions& options);

}  // namespace wiaprobe
