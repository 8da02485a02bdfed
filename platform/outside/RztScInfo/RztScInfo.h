// The family's device-information library RztScInfo: the records it fills
// for the device information collector, its entry points and the files of
// the network adapter software ("Quillon") that both read. The records are
// the library's wire format (little-endian, 32-bit integers signed, texts
// NUL-terminated single-byte characters); offsets not named are reserved.
//
// This layer answers from the simulated scanner:
//  - a local call reads the first simulated device; after a successful
//    NetworkScannerStartUp the device behind the opened adapter: adapter n of
//    the adapter settings file stands for simulated device n - 1;
//  - model name and counter model: the INQUIRY product identification
//    without its trailing blanks;
//  - serial: "GET DEVICE ID   ": the number as the serial argument, the
//    answer of kind 2 with the serial text "<characters><number><suffix>"
//    (bytes 6-8, 0-3 in decimal, 9), no destination code (0xFF);
//  - counters: "READ COUNT      ": feeder pages its 16-bit sheet total
//    (bytes 8-9), pick roller its 32-bit roller sheets (0-3), pad its pad
//    sheets (14-15), pages since cleaning its 32-bit count (4-7), cleaning
//    alert configuration 0 (no alert); no flatbed, brake, separator or
//    offset-40 roller counter (-1); ink levels
//    100 - (ink used / 10000) percent, not below 0, of the first imprinter
//    when one is fitted (INQUIRY page F0h byte 92 bit 7), else -1, the
//    second always -1; the first-scan date from "GET FIRST DATE  ";
//  - firmware: "GET FIRMVERSION ": bytes 0-11 as the firmware text (so the
//    further versions join the main one), bytes 12-15 as the imprinter's
//    when one is fitted, else 0xFF;
//  - no KQV unit and no emulation (0xFF);
//  - physical connection from INQUIRY page F0h byte 98: 1 SCSI (0), 2 USB
//    2.0 (2), 16 USB (16), anything else 0xFF;
//  - life counters: pick roller its roller sheets / 10000, cycles since
//    cleaning its count since cleaning / 1000, the others -1; life warnings 0 for the
//    pick roller and the vertical-line detection, the ink's 0 when an
//    imprinter is fitted, the others 255;
//  - the life-time log from "LIFE TIME LOG   " (256 bytes).
// Status codes: 4 for a null record; 1 when no device answers (none
// configured, disconnected, busy or held by another process); 3, 8, 20
// when the serial, counter or firmware read fails; 0 otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rzt {

struct CounterInfo {
    char model[16];
    int32_t feederPages;
    int32_t flatbedPages;
    int32_t brakeRoller;
    int32_t pickRoller;
    int32_t separatorRoller;
    int32_t pad;
    int32_t assistOrFeedRoller;  // assist roller on Vemor models, feed roller on all others
    int32_t sinceCleaning;       // -1 also makes the cleaning-alert configuration not available
    int32_t cleaningAlert;
    int32_t inkFrontOrPost;  // percent: front imprinter on Vemor models, post imprinter on others
    int32_t inkBackOrPre;    // percent: back imprinter on Vemor models, pre imprinter on others
    uint8_t reserved[33];
    uint8_t firstYear;  // within the century
    uint8_t firstMonth;
    uint8_t firstDay;
};
static_assert(sizeof(CounterInfo) == 96 && offsetof(CounterInfo, firstYear) == 93);

struct FirmRevInfo {
    uint8_t reserved[16];
    char firmware[16];   // bytes 4 and 8 (offsets 20 and 24) non-zero: the text goes on
    char imprinter[32];  // first byte 0xFF: no imprinter
};
static_assert(sizeof(FirmRevInfo) == 64);

struct KqvInfo {
    uint8_t reserved[16];
    uint8_t mode;  // 0xFF: not available
    uint8_t reserved2[3];
    char firmware[20];
};
static_assert(sizeof(KqvInfo) == 40);

struct EmulationInfo {
    uint8_t mode;  // 0xFF: not available
    uint8_t reserved[31];
    char originalModel[16];
};
static_assert(sizeof(EmulationInfo) == 48);

struct PhysicalInfo {
    uint8_t reserved[16];
    uint8_t kind;  // 0 SCSI, 1 USB1.1, 2 USB2.0, 3 USB3.0, 16 USB
    uint8_t reserved2[15];
};
static_assert(sizeof(PhysicalInfo) == 32);

// Roller counters in units of 10,000 sheets, cycles in units of 1,000; -1
// not available.
struct LifeCounterInfo {
    uint8_t reserved[16];
    int32_t brakeRoller;
    int32_t pickRoller;
    int32_t separatorRoller;
    int32_t pad;
    int32_t feedRoller;
    int32_t assistRoller;
    int32_t cyclesSinceCleaning;
    uint8_t reserved2[36];
};
static_assert(sizeof(LifeCounterInfo) == 80 && offsetof(LifeCounterInfo, cyclesSinceCleaning) == 40);

// Warning levels; 255 not available.
struct LifeWarningInfo {
    uint8_t reserved[16];
    uint8_t brakeRoller;
    uint8_t pickRoller;
    uint8_t separatorRoller;
    uint8_t pad;
    uint8_t feedRoller;
    uint8_t assistRoller;
    uint8_t ink;
    uint8_t verticalLine;
    uint8_t reserved2[8];
};
static_assert(sizeof(LifeWarningInfo) == 32);

inline constexpr int32_t kSerialKindShort = 1;  // 24-byte answer; the number is the serial argument
inline constexpr int32_t kSerialKindText = 2;   // 40-byte answer with the serial text
inline constexpr std::size_t kSerialAnswerBytes = 40;

// The request the collector hands over; the library may answer in the other
// kind and then changes `kind`. Holds a pointer: it stays inside the process.
struct SerialRequest {
    int32_t kind;
    uint8_t* answer;  // kSerialAnswerBytes, zeroed
};
// The answer's fields.
inline constexpr std::size_t kSerialDestinationAt = 20;  // 4 bytes of text; 0xFF first: not available
inline constexpr std::size_t kSerialTextAt = 24;         // 16 bytes of text (kind 2)

struct AdapterInfo {
    char address[256];
    char name[32];
};
static_assert(sizeof(AdapterInfo) == 288);

inline constexpr std::size_t kLifeLogBytes = 256;
inline constexpr std::size_t kModelNameBytes = 24;

// The status codes the collector interprets (the others are errors too).
inline constexpr int32_t kStatusSuccess = 0;
inline constexpr int32_t kStatusNotFound = 1;
inline constexpr int32_t kStatusSerialFailed = 3;
inline constexpr int32_t kStatusParameterError = 4;
inline constexpr int32_t kStatusCounterFailed = 8;
inline constexpr int32_t kStatusAdapterNotFound = 9;
inline constexpr int32_t kStatusBadAddress = 10;
inline constexpr int32_t kStatusNoAdapterConnection = 13;
inline constexpr int32_t kStatusFirmwareFailed = 20;
inline constexpr int32_t kStatusSuccessWithoutLifeLog = 26;

// Entry points.
using GetDevInfoAllProc = int32_t (*)(int32_t* serial, char* modelName, CounterInfo* counters, FirmRevInfo* firmware,
                                      KqvInfo* kqv, EmulationInfo* emulation, PhysicalInfo* physical,
                                      LifeCounterInfo* lifeCounters, LifeWarningInfo* lifeWarnings,
                                      SerialRequest* serialRequest, uint8_t* lifeLog);
using NetworkScannerStartUpProc = int32_t (*)(const char* target);  // null: the selected adapter
using NetworkScannerGetInfoProc = int32_t (*)(AdapterInfo* adapter);
using NetworkScannerCleanUpProc = int32_t (*)();

// The adapter software's files. The sharing file lies in the Windows folder;
// the settings file in the adapter settings folder, which is below the common
// application-data folder ("Korvane/Kvrtwain/Quillon/") when the sharing file
// says [Common] SharedSetting=1, else below the user's application-data
// folder ("Korvane/Kvrtwain/"). Its [Common] holds "Total", "Current" and
// "Select"; section "<n>" holds the "IP" of adapter n.
inline constexpr char kAdapterSharingFile[] = "QuillonShare.ini";
inline constexpr char kAdapterSettingsFile[] = "Quillon.ini";
// The adapter software's start entry under HKEY_LOCAL_MACHINE's Run key and
// the file name of its user-manager program beside the command it names.
inline constexpr char kAdapterRunValue[] = "QuillonUserManager";
inline constexpr char kAdapterUserManager[] = "QuillonUM.exe";

}  // namespace rzt
