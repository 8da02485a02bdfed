// The interfaces through which the panel reaches its scanners: the frame's
// scanner table and current scanner, and the settings-phase locker of the
// current scanner. Also the panel's one exception class.
#pragma once

#include "panel/devaccess/DevAccess.h"

#include <cstdint>

// Thrown by the lockers and the setting-page host; code -1 device failure,
// -2 declined. It carries no message text.
class panelappException {
public:
    explicit panelappException(int code) : m_nCode(code) {}
    virtual ~panelappException() = default;
    int m_nCode;
};

// The settings phase of the current scanner.
class IDeviceLocker {
public:
    virtual ~IDeviceLocker() = default;
    // 1 entered, 0 failed; may throw panelappException.
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    // The four-character firmware version the locker was given ("0000").
    virtual const char* GetFirmwareVersion() const = 0;
    // 1 when the settings commands take their KQV pass-through form.
    virtual int IsBehindKqv() const = 0;
};

// The current scanner. Lock to IsBehindKqv need a locker, the rest a
// current entry; callers ask only then.
class ICurrentDeviceInfo {
public:
    virtual ~ICurrentDeviceInfo() = default;
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    virtual const char* GetFirmwareVersion() = 0;
    virtual int IsBehindKqv() = 0;
    virtual int HasDevice() = 0;
    virtual const char* GetProductName() = 0;
    virtual uint16_t GetScannerHandle() = 0;
    virtual uint8_t GetHostAdapterId() = 0;
    virtual uint8_t GetTargetId() = 0;
};

// The frame's scanner table.
class IDeviceCollection {
public:
    virtual ~IDeviceCollection() = default;
    virtual ICurrentDeviceInfo* GetCurrent() = 0;
    virtual int Refresh() = 0;
    virtual IDeviceLocker* Select(int index) = 0;
    virtual int SelectByAddress(uint8_t& hostId, uint8_t& targetId) = 0;
    virtual void ClearSelection() = 0;
    virtual int GetCount() = 0;
    virtual const ScannerRecord* GetDeviceRecord(int index) = 0;
};

// The running panel's device collection (null before the frame exists).
IDeviceCollection* PanelDeviceCollection();
