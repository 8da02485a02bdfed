// The frame of the carrier-sheet engine: its process-wide state (folder,
// settings file, job file, detection settings read at load), the settings
// and job-file reads, the text log, and the small routines the engine's
// steps share.
#pragma once

#include <cstdint>
#include <string>

struct BitmapHolder;
struct CABitmapInfo;
struct controlInf;

// The engine's results.
inline constexpr int32_t kCsOk = 0;
inline constexpr int32_t kCsNoModule = -1001;
inline constexpr int32_t kCsNoMemory = -1002;
inline constexpr int32_t kCsPrimitiveFailed = -1003;
inline constexpr int32_t kCsMarkInconsistent = 1001;
inline constexpr int32_t kCsBadInput = 1002;
inline constexpr int32_t kCsBadProcKind = 1003;
inline constexpr int32_t kCsBadParameter = 1004;
inline constexpr int32_t kCsStepFailed = 1005;

// A job-file key that is missing.
inline constexpr int32_t kJobValueMissing = 2147483647;

// The detection settings, read once at load (all 0 when the engine's own
// module could not be found).
struct DetectionSettings {
    int32_t searchLength;  // ICS_SEARCH_LENGTH, mm
    int32_t reverseOkNum;
    int32_t reverseMaxNum;
    int32_t okLengthNum;
    int32_t markStartPos;  // mm
    int32_t markLength;    // mm
    int32_t threshold;     // ICS_SIKII
    int32_t reduceWidth;   // mm
    double whiteRectWidth;  // mm
    double admitErrorW;     // mm
    double blackRectWidth;  // mm
    double admitErrorB;     // mm
};

struct EngineState {
    std::string folder;        // with a trailing separator
    std::string settingsPath;  // the folder + "tz4unite.ini", or the bare name before set-up
    std::string jobFilePath;
    DetectionSettings detection;
    int32_t logMode;  // the detection log level
    // The option flags of the processing call in progress (bit 0: A6 as
    // postcard; bit 1: B4 (ISO) a double-size candidate).
    int32_t optionFlags;
};

// The engine's state (process-wide; callers serialise every call).
EngineState& Engine();

// Load-time set-up from the path of the engine's own module ("" when it
// cannot be found: nothing is read then).
void EngineAttach(const std::string& modulePath);

// The settings file path in buf (at least 260 characters): 0, or -1001
// when the engine's own module is not known.
int32_t getIniPath(char* buf);
// Builds the job-file path into buf (at least 260 characters): beside the
// engine on the old 16-bit-shell systems, else in the temporary folder.
void getJobFilePath(char* buf);
// The job file's integer, or kJobValueMissing.
int32_t readJobInt(const char* section, const char* key);
// The settings file's integer with the caller's default; with a null path
// from "TZ4UNITE.INI" in the Windows folder.
int32_t readIniInt(const char* section, const char* key, int32_t defaultValue, const char* path);
// The engine's settings file's integer (LOG_MODE and the others re-read per call).
int32_t readEngineInt(const char* section, const char* key, int32_t defaultValue);

// Appends "text\n" to the engine's log file; dropped when it cannot be opened.
void logLine(const char* text);
// Appends a formatted line.
void logFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends "text  <milliseconds>\n".
void logTime(const char* text);
// Appends the whole analysis record.
void dumpControlInf(controlInf record);

// The native path of a file the engine names by its Windows path
// ("C:\\WINDOWS\\TEMP\\x.bmp").
std::string EngineFilePath(const char* windowsPath);
// Writes a bitmap dump (dropped when it cannot be written).
class CABitmap;
void dumpBitmap(CABitmap& bitmap, const char* windowsPath);

// Creates the holder's bitmap. 0.
int32_t newBitmapHolder(BitmapHolder* holder);
// Releases and deletes the bitmap when the holder owns it.
void releaseBitmapHolder(BitmapHolder* holder);

// Prepares an analysis record (all 0, the kind set, both arrays allocated
// zeroed): 0 or -1002.
int32_t initControlInf(controlInf* record, int32_t kindOfProc);

// A white canvas large enough for the source turned by angle degrees: 0
// or -1002.
int32_t makeRotatedCanvas(CABitmapInfo* canvas, const CABitmapInfo& source, double angle);
// Turns the 8- or 24-bit source about its centre into the canvas's centre
// (bilinear, smoothed edges): 0 or -1003.
int32_t rotateIntoCanvas(CABitmapInfo* canvas, const CABitmapInfo& source, double angle);
// Frees the canvas's pixels. 0.
int32_t freeCanvas(CABitmapInfo* canvas);
