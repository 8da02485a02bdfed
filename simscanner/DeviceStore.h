// Where the device state lives: one file per device,
// <root>/simscanner/<folder>/state.bin, mapped shared into every process
// that uses the device. A command reads and changes the state in place, so
// every process sees it at once and no file is read or written per command;
// the file keeps EEPROM and counters across runs.
//
// A named cross-process mutex of the kernel layer guards the record. A
// process that dies inside a command leaves the mutex abandoned; the next
// one takes it over and checks the record as it always does.
//
// The file is a format and is trusted for nothing: its header (magic,
// version, size) and every length and count of the state are checked each
// time the device is locked. A record that fails is replaced by a fresh
// device state and the event is written to the event log; the committed
// setting memories are kept when the header is sound, as a device keeps its
// EEPROM across a reset.
#pragma once

#include "simscanner/Device.h"

#include <cstdint>
#include <string>

namespace simscanner {

// The record of state.bin. Fixed-width fields only.
struct StoredDevice {
    uint32_t magic;     // kStoreMagic
    uint32_t version;   // kStoreVersion
    uint32_t size;      // sizeof(StoredDevice)
    uint32_t reserved;  // 0
    uint8_t committedEeprom[kEepromSize];  // the setting memories as last committed
    uint8_t committedH3t[kH3tSize];
    DeviceState state;
};
static_assert(sizeof(StoredDevice) == 16 + kEepromSize + kH3tSize + sizeof(DeviceState),
              "StoredDevice is a file record");

// Event ids of the simulated scanner's lines in the event log.
inline constexpr uint32_t kEventStateReplaced = 1;
inline constexpr uint32_t kEventSettingRefused = 2;

// Writes a warning line of the simulated scanner to the event log.
void LogSimulatorWarning(uint32_t eventId, const std::string& text);

inline constexpr uint32_t kStoreMagic = 0x44534D53;  // "SMSD"
inline constexpr uint32_t kStoreVersion = 3;

// Why a state record cannot be used, or null when every field holds a value
// the device can have.
const char* CheckState(const DeviceState& st);

// The stored state of one device as this process maps it.
class DeviceStore {
public:
    // stateFolder: <root>/simscanner/<folder>; lockName: the named mutex.
    DeviceStore(std::string stateFolder, std::string lockName);
    ~DeviceStore();
    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    const std::string& folder() const { return folder_; }

    // Locks the device across processes (waiting at most timeoutMs) and
    // gives its record, checked and made sound. Null, with nothing held,
    // when the lock cannot be had in time or the file cannot be mapped;
    // Unusable() then tells the second (a state that is no regular file,
    // such as a folder, a link or a pipe, or one that cannot be made).
    StoredDevice* Acquire(const DeviceConfig& config, uint32_t timeoutMs);
    bool Unusable() const { return unusable_; }
    // Unlocks after Acquire.
    void Release();

    // The file may have been replaced or written from outside: map it
    // afresh at the next Acquire.
    void Remap() { remap_ = true; }

private:
    bool Map(const DeviceConfig& config);
    void Unmap();
    void MakeSound(const DeviceConfig& config, bool quiet);

    std::string folder_;
    std::string lockName_;
    void* lock_ = nullptr;  // plat::HANDLE of the named mutex
    StoredDevice* record_ = nullptr;
    bool remap_ = false;
    bool unusable_ = false;
    bool unusableTold_ = false;  // the log has the state's refusal already
};

}  // namespace simscanner
