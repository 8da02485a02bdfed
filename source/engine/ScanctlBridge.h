// The device bridge: loads the device-control source scanctl from the
// scanctl folder of the installation and drives it as a TWAIN application,
// calling its DS_Entry directly. Every call into scanctl is serialised by the
// bridge's lock (its waiters keep pumping their messages); after a failed
// call the bridge fetches DAT_STATUS and keeps the condition code for the
// caller. One bridge belongs to each data-source instance.
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>

class CTWAINDS_Vondra;

class TWSOURCE_API CScanctlBridge {
public:
    // Stores owner; nothing is loaded yet.
    explicit CScanctlBridge(CTWAINDS_Vondra* owner);
    ~CScanctlBridge();
    CScanctlBridge(const CScanctlBridge&) = delete;
    CScanctlBridge& operator=(const CScanctlBridge&) = delete;

    // Loads scanctl from "<installation folder>/scanctl/scanctl.dll" (the
    // folder comes from onxDCmn) and resolves its DS_Entry. False when the
    // folder cannot be had, the library is missing or has no DS_Entry (the
    // library is freed again).
    bool Load();
    // Frees scanctl when it is loaded; 1.
    int Unload();
    // Frees the lock and the library; the last step of the instance's life.
    void Close();
    bool IsLoaded() const { return dsEntry != nullptr; }

    // Copies the condition code of the calling thread's last call into *out
    // (when not null) and returns it: the read thread and the application's
    // thread call at the same time, and each asks about its own call.
    TW_UINT16 GetLastConditionCode(TW_UINT16* out);

    // Waits for the call lock, pumping the caller's messages; false when the
    // lock could not be had within the bound (the call then fails).
    bool Lock();
    void Unlock();

    // One triplet to scanctl from origin. A capability's containers are
    // the caller's TWAIN memory (_DSM_Alloc) both ways: the bridge moves
    // them to and from scanctl's memory. MSG_OPENDS makes origin the
    // application identity of the bridge and opens scanctl with the caller's
    // record rewritten ("Korvane Vondra", "Dummy"); the caller's record is
    // left as it was. The read cancel passes without the lock. Returns
    // scanctl's result (TWRC_FAILURE with TWCC_BUMMER when nothing is loaded
    // or the lock cannot be had).
    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);
    // Entry from the bridge's application identity; MSG_OPENDS and
    // MSG_CLOSEDS always carry the bridge's own scanctl identity.
    TW_UINT16 CallDSEntry(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

    // MSG_SET of a one-value capability (item type 1-byte to 4-byte
    // integers, BOOL or FIX32); false when memory fails or scanctl refuses.
    bool SetOneValueCap(TW_UINT16 cap, TW_UINT16 itemType, uint32_t value);
    // The same with a float sent as TW_FIX32 (value x 65536 + 0.5, truncated).
    bool SetOneValueFix32(TW_UINT16 cap, TW_UINT16 itemType, float value);
    // The current / default item of a capability copied into out at the
    // size of itemType; false when scanctl fails, the reply is not a one
    // value or an enumeration with a valid index, or its item type does not
    // fit (same type, or integer types of the same size).
    bool GetCurrentCap(TW_UINT16 cap, TW_UINT16 itemType, void* out);
    bool GetDefaultCap(TW_UINT16 cap, TW_UINT16 itemType, void* out);
    // MSG_RESET of a capability; true on success.
    bool ResetCap(TW_UINT16 cap);
    // The MSG_QUERYSUPPORT answer of a capability; false when scanctl
    // refuses it (the condition code tells why).
    bool QuerySupport(TW_UINT16 cap, TW_INT32* support) {
        return GetCapItem(MSG_QUERYSUPPORT, cap, TWTY_INT32, support);
    }

    // A page image that scanctl handed over (TakePageOrStrip): the caller
    // owns `data` and gives it back by release(context, data), once, from
    // any thread, also after the bridge unloaded scanctl (the library stays
    // loaded until every page handed over is back).
    struct HandedPage {
        void* data = nullptr;
        uint32_t bytes = 0;
        void (*release)(void* context, void* data) = nullptr;
        void* context = nullptr;
    };
    // Whether the loaded scanctl can hand pages over.
    bool CanHandPagesOver() const { return takePage != nullptr; }
    // DAT_IMAGEMEMXFER / MSG_GET as CallDSEntry sends it, through scanctl's
    // in-process entry where it has one: a strip read as through DS_Entry,
    // or, at the start of a page that scanctl can hand over whole, the
    // answer of the page's last strip with every row in page->data (nothing
    // is then written to the strip's memory; page->data null otherwise).
    TW_UINT16 TakePageOrStrip(TW_IMAGEMEMXFER* strip, HandedPage* page);

    // The identity the bridge gave scanctl when it opened it.
    const TW_IDENTITY& GetDsIdentity() const { return dsIdentity; }
    // The application identity the bridge presents to scanctl.
    const TW_IDENTITY& GetAppIdentity() const { return appIdentity; }

private:
    TW_IDENTITY BuildOrigin(const TW_IDENTITY* origin) const;
    TW_UINT16 CallLocked(const TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data,
                         bool takeLock, void* handedPage = nullptr);
    bool GetCapItem(TW_UINT16 MSG, TW_UINT16 cap, TW_UINT16 itemType, void* out);
    // DAT_CAPABILITY across the two memories: the caller's container goes to
    // scanctl as a copy in scanctl's memory, and scanctl's answer comes back
    // as a copy in the source's TWAIN memory (scanctl's block is freed).
    TW_UINT16 CallCapability(const TW_IDENTITY* origin, TW_UINT16 MSG, TW_CAPABILITY* cap);

    void* library;
    DSENTRYPROC dsEntry;
    void* takePage;  // scanctl's in-process page entry, or null
    // The library's reference, shared with the pages handed over.
    struct LibraryHold;
    LibraryHold* hold;
    // A page handed over, with what it needs to go back (HandedPage's release).
    struct HandedOwner;
    static void ReleaseHanded(void* context, void* data);
    TW_IDENTITY appIdentity;
    TW_IDENTITY dsIdentity;
    void* callLock;  // unnamed mutex
    CTWAINDS_Vondra* owner;
};
