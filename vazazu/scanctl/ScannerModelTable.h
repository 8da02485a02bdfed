// Records of scanctl's scanner enumeration that the support library's
// bus search (FindDevices) reads and fills: the rows of the scanner model
// table and the entries of the found-scanner list.
#pragma once

#include "platform/base/Types.h"

// One row of the scanner model table; the table ends at a row whose product
// text is null. Rows whose model id has any of bits 15-12 set are never
// matched. The row holds pointers and stays inside the process.
struct ScannerModelRow {
    WORD modelId;
    WORD vendorLength;
    const char* vendor;
    WORD productLength;
    const char* product;
    BYTE rest[290];  // the parameter model's own data
};

// One entry of the found-scanner list (no pointers: 336 bytes everywhere).
// The end entry has model id 0xFFFF.
#pragma pack(push, 1)
struct FoundScannerEntry {
    WORD modelId;
    WORD hostAdapter;
    WORD target;
    WORD reserved;
    BYTE inquiry[36];
    BYTE rest[292];
};
#pragma pack(pop)
static_assert(sizeof(FoundScannerEntry) == 336);
