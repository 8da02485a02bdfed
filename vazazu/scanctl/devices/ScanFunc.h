// CScanFunc as the source creates it to enumerate scanners before a support
// library is bound: it opens scanctl's own ASPI transport, asks devices on
// the bus for their 36-byte INQUIRY data and matches it against the rows of
// the model table (vendor and product identification). A device's address
// is (host adapter, target, LUN) as on the bus.
#pragma once

#include "platform/base/Types.h"

struct FoundScannerEntry;
struct ScannerModelRow;

class CAspi32;

class CScanFunc {
public:
    CScanFunc() = default;
    ~CScanFunc();  // deletes the transport, which unloads the ASPI library

    // Opens the ASPI transport: flag 0 asks for a plain ASPI connection; any
    // other flag (a scanner reached over the network) has no transport here.
    // 0 opened; 1 when no transport could be had (no ASPI library, no entry
    // points, no host adapter, or a network flag); 2 out of memory.
    WORD Open(DWORD flag);
    bool UsesAspi() const { return aspi_ != nullptr; }

    // The address the following Inquiry goes to. Returns 1.
    int SetAddress(BYTE hostAdapter, BYTE target, BYTE lun);
    // INQUIRY of `length` bytes (EVPD flag and page code as given) from the
    // device at the address set; 1 when it answered, else 0 (also when the
    // transport is not open).
    WORD Inquiry(BYTE evpd, BYTE page, BYTE length, BYTE* out);

    // Inquires targets 0-6 of every host adapter, pausing 100 ms after each,
    // and fills one entry (model id, host adapter, target, the inquiry data)
    // for each row of the templates (ended as the model table is) whose
    // vendor and product match the reply without regard to case; the entry
    // after the last is the end entry. Returns the number of entries (0 when
    // the transport is not open).
    int FindDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out, int maxEntries);

    CScanFunc(const CScanFunc&) = delete;
    CScanFunc& operator=(const CScanFunc&) = delete;

private:
    CAspi32* aspi_ = nullptr;
    BYTE hostAdapter_ = 0;
    BYTE target_ = 0;
    BYTE lun_ = 0;
};
