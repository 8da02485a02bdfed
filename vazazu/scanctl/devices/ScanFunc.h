// CScanFunc as the settings code creates it to enumerate scanners: it finds
// the connected scanners through the still-image device list and asks each
// one for its 36-byte INQUIRY data, which it matches against device
// templates (rows of the model table: vendor and product identification).
// A device's address is its position in that list (the host adapter) with
// target 0. With the WIA flag the commands go out in the WIA escape form.
#pragma once

#include "platform/base/Types.h"

struct FoundScannerEntry;
struct ScannerModelRow;

namespace plat {
class IStillImage;
}

class CAspi32;

class CScanFunc {
public:
    CScanFunc() = default;
    ~CScanFunc();

    // Opens the ASPI transport instead of the still-image list: flag 0 asks
    // for a plain ASPI connection; any other flag (a scanner reached over
    // the network) has no transport here. 0 opened; 1 when no transport
    // could be had (no ASPI library, no entry points, no host adapter, or a
    // network flag). Once opened, Inquiry and FindDevices use the ASPI bus:
    // the address is (host adapter, target, LUN) as on the bus.
    WORD Open(DWORD flag);
    bool UsesAspi() const { return aspi_ != nullptr; }

    // Sets the interface up; useWia selects the WIA side of the service
    // (commands in the WIA escape form), which reaches the same devices.
    // 0 when usable, else 1.
    int Initialize(int useWia);
    // Whether the interface was set up for the WIA side.
    bool UsesWia() const { return useWia_; }

    // The address the following Inquiry goes to. Returns 1.
    int SetAddress(BYTE hostAdapter, BYTE target, BYTE lun);
    // INQUIRY of `length` bytes (EVPD flag and page code as given) from the
    // device at the address set; 1 when it answered, else 0.
    WORD Inquiry(BYTE evpd, BYTE page, BYTE length, BYTE* out);

    // Inquires every connected device and fills one 336-byte record (model
    // id, device numbers: the position in the device list and 0, then the
    // inquiry data) for each one whose vendor and product match a template
    // row (rows ended as the model table is), at most maxEntries; the entry
    // after the last is the end entry. Returns the number of records.
    int FindDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out, int maxEntries);

    CScanFunc(const CScanFunc&) = delete;
    CScanFunc& operator=(const CScanFunc&) = delete;

private:
    int FindAspiDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out,
                        int maxEntries);

    plat::IStillImage* sti_ = nullptr;
    CAspi32* aspi_ = nullptr;
    bool useWia_ = false;
    BYTE hostAdapter_ = 0;
    BYTE target_ = 0;
    BYTE lun_ = 0;
};
