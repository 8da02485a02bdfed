// CScanFunc as the settings code creates it to enumerate scanners: it finds
// the connected scanners through the still-image device list and asks each
// one for its 36-byte INQUIRY data, which it matches against device
// templates (rows of the model table: vendor and product identification).
#pragma once

#include "platform/base/Types.h"

struct FoundScannerEntry;
struct ScannerModelRow;

namespace plat {
class IStillImage;
}

class CScanFunc {
public:
    CScanFunc() = default;
    ~CScanFunc();

    // Sets the interface up; useWia selects the WIA side of the service,
    // which reaches the same devices here. 0 when usable, else 1.
    int Initialize(int useWia);

    // Inquires every connected device and fills one 336-byte record (model
    // id, device numbers: the position in the device list and 0, then the
    // inquiry data) for each one whose vendor and product match a template
    // row (rows ended as the model table is), at most maxEntries; the entry
    // after the last is the end entry. Returns the number of records.
    int FindDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out, int maxEntries);

    CScanFunc(const CScanFunc&) = delete;
    CScanFunc& operator=(const CScanFunc&) = delete;

private:
    plat::IStillImage* sti_ = nullptr;
};
