// The extended-image-information ids the source knows, with the use of each,
// and lookup, copy and release of TW_EXTIMAGEINFO records. An entry holds its
// value inline when item size x count is at most 4 bytes and the type is not
// TWTY_HANDLE; otherwise Item is a global-memory handle the record owns
// (only when the entry's ReturnCode is TWRC_SUCCESS).
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>

// Use bits of the table.
inline constexpr uint32_t EXTINFO_USE_PAGE = 1;    // offered to the application with an output page
inline constexpr uint32_t EXTINFO_USE_DEVICE = 2;  // asked from scanctl after each page

struct ExtImageInfoRow {
    TW_UINT16 id;
    uint32_t use;
};

// The byte size of a record of count entries on this platform.
inline constexpr size_t ExtImageInfoRecordBytes(uint32_t count) {
    return offsetof(TW_EXTIMAGEINFO, Info) + sizeof(TW_INFO) * count;
}

// Index of the first entry with infoId; -1 when absent or record is null.
TWSOURCE_API int FindExtImageInfo(TW_UINT16 infoId, const TW_EXTIMAGEINFO* record);
// 37.
TWSOURCE_API uint32_t GetExtImageInfoTableSize();
// The id of a row; 0xFFFF for an index above the last row.
TWSOURCE_API TW_UINT16 GetExtImageInfoTableId(uint32_t index);
// True when infoId is in the table and its mask holds every bit of use.
TWSOURCE_API bool IsExtImageInfoInUse(TW_UINT16 infoId, uint32_t use);
// The number of rows whose mask holds every bit of use, and the byte size of
// a record with one entry per such row.
TWSOURCE_API uint32_t CountExtImageInfoInUse(uint32_t use);
TWSOURCE_API uint32_t GetExtImageInfoBytes(uint32_t use);
// Whether an entry's value is held by handle.
TWSOURCE_API bool IsExtImageInfoByHandle(const TW_INFO& info);
// Frees a record made by CopyExtImageInfo (or built alike) with the handles
// of its successful by-handle entries, and sets *record to null.
TWSOURCE_API void clearExtImageInfo(TW_EXTIMAGEINFO** record);
// A deep copy of source in *out: 1, or 0 with *out null, nothing allocated
// and the Win32 error set (ERROR_INVALID_PARAMETER for a null source).
TWSOURCE_API int CopyExtImageInfo(const TW_EXTIMAGEINFO* source, TW_EXTIMAGEINFO** out);
// Hands the by-handle values of an answered record to the application: each
// successful entry's block moves into a block of the application's TWAIN
// memory (_DSM_Alloc), which the application frees; the source's own block is
// freed. False when memory fails: every by-handle entry is then released and
// emptied.
TWSOURCE_API bool MoveExtImageInfoToApplication(TW_EXTIMAGEINFO* record);
