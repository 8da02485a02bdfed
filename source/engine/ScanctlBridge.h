// The device bridge: loads the device-control source scanctl from the
// scanctl folder of the installation and drives it as a TWAIN application.
// Every call into scanctl is serialised by the bridge's lock; the condition
// code of the last failed call is kept for the caller.
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>

class CTWAINDS_Vondra;

class CScanctlBridge {
public:
    explicit CScanctlBridge(CTWAINDS_Vondra* owner);
    ~CScanctlBridge();
    CScanctlBridge(const CScanctlBridge&) = delete;
    CScanctlBridge& operator=(const CScanctlBridge&) = delete;

    bool Load();
    int Unload();
    void Close();
    bool IsLoaded() const { return dsEntry != nullptr; }

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);
    TW_UINT16 CallDSEntry(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);
    bool SetOneValueCap(TW_UINT16 cap, TW_UINT16 itemType, uint32_t value);
    bool SetOneValueFix32(TW_UINT16 cap, TW_UINT16 itemType, float value);
    int GetDefaultCap(TW_UINT16 cap, TW_UINT16 itemType, void* out);
    int GetCurrentCap(TW_UINT16 cap, TW_UINT16 itemType, void* out);
    bool ResetCap(TW_UINT16 cap);
    TW_UINT16 GetLastConditionCode(TW_UINT16* out);

    // The identity the bridge gave scanctl when it opened it.
    const TW_IDENTITY& GetDsIdentity() const { return dsIdentity; }

private:
    void Lock();
    void Unlock();
    TW_IDENTITY BuildOrigin(const TW_IDENTITY* origin) const;
    TW_UINT16 CallLocked(const TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data,
                         bool takeLock);
    int GetCapItem(TW_UINT16 MSG, TW_UINT16 cap, TW_UINT16 itemType, void* out);

    TW_STATUS lastStatus;
    void* library;
    DSENTRYPROC dsEntry;
    TW_IDENTITY appIdentity;
    TW_IDENTITY dsIdentity;
    void* callLock;  // unnamed mutex
    CTWAINDS_Vondra* owner;
};
