// One scanner's collection run and the run state that its steps share: the
// object selection, the 21 object texts, the EEPROM values the summary uses,
// the boot check's module presence values and the progress counter.
#pragma once

#include <cstdint>
#include <string>

namespace fwlogtool {

inline constexpr int kObjectFlagCount = 26;
inline constexpr int kMemoryRangeCount = 5;

// Which objects a run collects (filled by the settings dialog or the
// user-level run).
struct ObjectSelection {
    std::int32_t flags[kObjectFlagCount];
    std::uint32_t start[kMemoryRangeCount];
    std::uint32_t size[kMemoryRangeCount];
};
ObjectSelection& Selection();
void ClearSelection();

// The object texts, in this order.
enum ObjectText {
    kTextInquiry, kTextHwStatus, kTextFirmVL, kTextEeprom, kTextExEeprom, kTextBackup, kTextImpEeprom,
    kTextLifetime, kTextErrorLog, kTextFlashInfo, kTextScfLog, kTextScfDump, kTextAcfLog, kTextAcfDump,
    kTextCalibration, kTextShading, kTextPrnu, kTextEvent, kTextMemDump, kTextLinuxLog, kTextLastError,
    kObjectTextCount
};

// Module presence values of the boot check, in record order.
enum Module { kModuleMain, kModuleMdc, kModuleImp, kModuleImp2, kModulePuc, kModuleCount };

struct RunState {
    std::string texts[kObjectTextCount];
    bool eepromRead = false;
    bool imprinterReady = false;
    std::uint32_t presence[kModuleCount] = {};
    std::uint32_t stepCounter = 0;
    std::uint8_t serialChars[3] = {};
    std::uint8_t serialSuffix = 0;
    std::uint8_t serialHigh[4] = {};
    bool serialHighSet = false;
    std::uint8_t shipment[3] = {};
    std::uint8_t useStart[3] = {};
    std::uint8_t lastError = 0;
    std::uint8_t deviceId[32] = {};
};
RunState& Run();
// The detail text of the run (failures and notices); not emptied by a run.
std::string& DetailText();

// Runs the collection of the selected scanner: the caller has selected it,
// set the output log path, the selection and the developer flag. runResult
// receives the outcome (1 normal, negative codes as the readers give).
void RunCollection(const char* productName, std::int32_t* runResult);

// One progress report: the step counter, the trace line, the progress bars.
void ReportProgress();
// The progress bars ReportProgress moves (null when absent); each is
// advanced by (upper - lower) / divisor.
struct ProgressTarget {
    virtual ~ProgressTarget() = default;
    virtual void Range(int& lower, int& upper) = 0;
    virtual void Advance(int delta) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
};
void SetDialogProgress(ProgressTarget* target);
void SetWindowProgress(ProgressTarget* target);

// The after-run sequence of a scanner's run (never in tool mode).
void GatherLogFiles();
void PackLogFolder();
void DeleteLogFolder();
// The serial-number text of a device-identity record ("??????", digits, or
// serial characters, suffix and digits).
std::string SerialNumberText(const std::uint8_t* record);

}  // namespace fwlogtool
