// The collected values of one scanner (DeviceValueSet): each a text,
// "Unknown" until it is collected, and an availability flag; their controls
// on the four tab pages and their elements in the report, as one table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace devinfoc {

inline constexpr char kUnknown[] = "Unknown";
inline constexpr char kNotAvailable[] = "Not Available";

// The values, in the order of the tab pages.
enum class V : int {
    Model, Serial, AdapterAddress, Firmware, Imprinter, FirstScan, AdapterName, KqvMode, KqvFirmware, EmlMode,
    EmlOriginal, Physical, Destination, AssistRoller, BrakeRoller, FeedRoller, InkBack, InkFront, InkPost, InkPre, Pad,
    PickRoller, SeparatorRoller, FeederPages, FlatbedPages, SinceCleaning, CleaningAlert, LifeAssist, CyclesSinceCleaning,
    LifeBrake, LifeFeed, LifePad, LifePick, LifeSeparator, WarnAssist, WarnBrake, WarnFeed, WarnPad, WarnPick,
    WarnSeparator, WarnInk, WarnVertical, Package, MiniDriver, AdapterSoftware, PanelVersion, IsisDriver, GenTwain,
    GenTwainX64, GenIsis,
    kCount
};
inline constexpr int kValueCount = static_cast<int>(V::kCount);

// Dialog numbers of the tab pages.
inline constexpr int kPageDeviceInfo = 132;
inline constexpr int kPageDeviceSetting = 133;
inline constexpr int kPageAlarmInfo = 134;
inline constexpr int kPageDriverVersion = 135;

struct ValueRow {
    V id;
    int page;         // tab page, 0 for a value shown on none
    const char* label;
    int textControl;  // 0: none
    int flagControl;  // 0: none shown
    const char* element;  // report element
};

// Every value, in the order of V (the tab pages give their lines an order
// of their own).
extern const std::array<ValueRow, kValueCount> kValueRows;

inline const ValueRow& RowOf(V v) { return kValueRows[static_cast<int>(v)]; }

struct DeviceValueSet {
    std::array<std::string, kValueCount> text;
    std::array<int, kValueCount> flag{};

    DeviceValueSet() { Reset(); }
    // Every text "Unknown", every flag 0.
    void Reset();

    std::string& operator[](V v) { return text[static_cast<int>(v)]; }
    const std::string& operator[](V v) const { return text[static_cast<int>(v)]; }
    int& Flag(V v) { return flag[static_cast<int>(v)]; }
    int Flag(V v) const { return flag[static_cast<int>(v)]; }
    // A value that was collected (flag 1) or is not available ("Not
    // Available", flag 0).
    void Set(V v, const std::string& value) {
        (*this)[v] = value;
        Flag(v) = 1;
    }
    void NotAvailable(V v) {
        (*this)[v] = kNotAvailable;
        Flag(v) = 0;
    }
};

inline constexpr std::size_t kLifeLogCopyBytes = 256;

// What the main dialog holds besides its controls: the values, the three
// status lines, the output paths and options, the life log and the markers
// of a collection run.
struct MainDialogData {
    DeviceValueSet values;
    std::string devStatus = kUnknown;
    std::string cmdStatus = kUnknown;
    std::string logStatus = kUnknown;
    std::string reportPath = kUnknown;
    std::string logPath = kUnknown;
    int outputFlag = 1;
    int historyOption = 0;
    int overwriteFlag = 0;
    std::uint16_t lifeLogSize = 256;
    std::string lifeLogText = "256";
    std::array<std::uint8_t, kLifeLogCopyBytes> lifeLog{};
    int firstMarker = 1;
    int lastMarker = 0;
    int currentMarker = 0;

    // Every value and status "Unknown" again (the life log keeps its size).
    void ResetValues() {
        values.Reset();
        devStatus = cmdStatus = logStatus = kUnknown;
    }
};

}  // namespace devinfoc
