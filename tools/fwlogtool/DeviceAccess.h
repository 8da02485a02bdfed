// Device access of the collector: the exclusion of other programs, scanner
// detection over the still-image service, the found-scanner table and the
// selection of the current scanner.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
class IStiDevice;
class IStillImage;
}

namespace fwlogtool {

inline constexpr int kMaxScanners = 8;
inline constexpr const char* kTwainRunningMutexName = "KvrtwainMutexObeject";
inline constexpr const char* kCommandMutexPrefix = "Global\\KvrtwCommandMutex";

struct FoundScanner {
    char productName[32];
    char localName[32];
    char16_t deviceName[128];
    std::uint8_t inquiry[96];
    std::uint8_t pageF0[256];
    std::uint8_t pageE0[64];
};

struct FoundScannerTable {
    FoundScanner rows[kMaxScanners];
    int count = 0;
    int selected = 0;
};

// The records of the selected scanner (SelectScanner, SelectScannerData).
struct CurrentScanner {
    std::uint8_t inquiry[96];
    std::uint8_t pageF0[144];
    std::uint8_t pageE0[64];
    char realModelName[32];
    char productName[32];
    char modelEntry[32];
};

FoundScannerTable& ScannerTable();
CurrentScanner& Current();
// The scanner-name buffer filled by GetScannerLocalName.
std::string& ScannerNameBuffer();

// Model list from [SCANNER] of the INI file (three defaults without a file);
// always 1.
int ReadModelList();
int ModelCount();
// 1 when a model entry occurs in name (without regard to case), else 0.
int MatchModelName(const char* name);

// The two 512 KiB transfer buffers of the 64-bit command form.
inline constexpr std::size_t kTransferBufferSize = 0x80000;
int AllocBuffer();
void FreeBuffer();
std::uint8_t* TransferBuffer(int which);

// 0 when no data source runs (and the still-image instance is open), else an
// error code after an error box (5011 or 5010).
std::int32_t CheckTwainNotRunning();
std::int32_t OpenStillImage();
void CloseStillImage();

// Finds the connected scanners; 1 when the collector may go on.
int DetectScanners();
int GetScannerCount();
void SelectScanner(int index);
void GetScannerLocalName(int index);
void SelectScannerData(int index);

// Takes the command mutexes of scanner index: 0 with busy = 0 when all are
// held, 0 with busy = 1 when another program holds one, else a system error.
std::uint32_t LockCommandMutex(int* busy, int index);
void ReleaseCommandMutexes();

// 1 when the scanner can be opened and locked (or is reached over ASPI), -10
// otherwise.
int COM_DeviceCheck(int index);

// The ASPI libraries: unloaded at exit.
void UnloadAspi();

// Mode flags.
bool AspiMode();
bool BridgeMode();

// Whether a scanner was seen busy by the last detection.
bool BusyScannerSeen();
// The still-image instance (null before CheckTwainNotRunning opened it).
plat::IStillImage* StillImage();

}  // namespace fwlogtool
