// The extended-image-information table and record helpers.
#include "source/engine/ExtImageInfo.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/DsmMemory.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"

#include <cstring>

namespace {

// The second column is a mask of the EXTINFO_USE bits: 1 page, 2 device, 3 both. Of the 37 rows 20
// hold 1, 5 hold 2 and 12 hold 3. The closing 0xFFFF row must stay last, because the row count is
// taken as the array length minus one.
constexpr ExtImageInfoRow kExtImageInfoTable[] = {
    {TWEI_DESKEWSTATUS, 3}, {TWEI_SKEWORIGINALANGLE, 3}, {TWEI_DOCUMENTNUMBER, 3}, {TWEI_PAGENUMBER, 3},
    {TWEI_FRAMENUMBER, 3},  {TWEI_PIXELFLAVOR, 3},       {TWEI_CAMERA, 3},         {TWEI_FRAME, 3},
    {TWEI_PAGESIDE, 3},     {TWEI_PAPERCOUNT, 1},        {0x8801, 1},              {0x8805, 1},
    {0x8806, 1},            {0x8802, 1},                 {0x8803, 1},              {0x8804, 1},
    {0x8001, 2},            {0x8002, 2},                 {0x8004, 2},              {0x8005, 2},
    {TWEI_PATCHCODE, 1},    {TWEI_ENDORSEDTEXT, 1},      {TWEI_BARCODECOUNT, 1},   {TWEI_BARCODETYPE, 1},
    {TWEI_BARCODETEXTLENGTH, 1}, {TWEI_BARCODETEXT, 1},  {TWEI_BARCODEX, 1},       {TWEI_BARCODEY, 1},
    {TWEI_BARCODECONFIDENCE, 1}, {TWEI_BARCODEROTATION, 1}, {0x8000, 3},           {0x8006, 3},
    {0x8007, 3},            {0x8003, 2},                 {0x8808, 1},              {0x8809, 1},
    {0x880A, 1},            {0xFFFF, 0},
};
constexpr uint32_t kTableRows = sizeof kExtImageInfoTable / sizeof kExtImageInfoTable[0] - 1;
static_assert(kTableRows == 37);

// The size is widened to size_t before the product. Three 2-byte values give 6 bytes and need a
// handle; two give 4 and fit in Item.
size_t EntryBytes(const TW_INFO& info) {
    return static_cast<size_t>(CTWAINContainer::GetItemSize(info.ItemType)) * info.NumItems;
}

}  // namespace

// Goes through the entries in order, so with a repeated id the first one wins.
int FindExtImageInfo(TW_UINT16 infoId, const TW_EXTIMAGEINFO* record) {
    if (!record) return -1;
    for (TW_UINT32 i = 0; i < record->NumInfos; ++i)
        if (record->Info[i].InfoID == infoId) return static_cast<int>(i);
    return -1;
}

uint32_t GetExtImageInfoTableSize() { return kTableRows; }

TW_UINT16 GetExtImageInfoTableId(uint32_t index) {
    return index < kTableRows ? kExtImageInfoTable[index].id : TW_UINT16{0xFFFF};
}

// Compares the masked bits with use itself, so asking for 3 needs both bits, and asking for 0 is
// true for any id in the table.
bool IsExtImageInfoInUse(TW_UINT16 infoId, uint32_t use) {
    for (uint32_t i = 0; i < kTableRows; ++i)
        if (kExtImageInfoTable[i].id == infoId) return (kExtImageInfoTable[i].use & use) == use;
    return false;
}

// Uses the same mask test as IsExtImageInfoInUse: 1 counts 32 rows, 2 counts 17 and 3 counts 12. A
// row with both bits is therefore part of the first two results.
uint32_t CountExtImageInfoInUse(uint32_t use) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < kTableRows; ++i)
        if ((kExtImageInfoTable[i].use & use) == use) ++n;
    return n;
}

uint32_t GetExtImageInfoBytes(uint32_t use) {
    return static_cast<uint32_t>(ExtImageInfoRecordBytes(CountExtImageInfoInUse(use)));
}

// The type is tested first because a TWTY_HANDLE entry is by handle whatever its count.
bool IsExtImageInfoByHandle(const TW_INFO& info) { return info.ItemType == TWTY_HANDLE || EntryBytes(info) > 4; }

void clearExtImageInfo(TW_EXTIMAGEINFO** record) {
    if (!record || !*record) return;
    TW_EXTIMAGEINFO* r = *record;
    for (TW_UINT32 i = 0; i < r->NumInfos; ++i) {
        TW_INFO& info = r->Info[i];
        // Item is a handle only when all three tests hold; for an inline entry the same field is
        // the value itself and must not reach GlobalFree.
        if (IsExtImageInfoByHandle(info) && info.ReturnCode == TWRC_SUCCESS && info.Item)
            plat::GlobalFree(reinterpret_cast<plat::HGLOBAL>(info.Item));
    }
    // The record goes last, since its entries are read to find the blocks. It must itself be a
    // GlobalAlloc block.
    plat::GlobalFree(r);
    *record = nullptr;
}

int CopyExtImageInfo(const TW_EXTIMAGEINFO* source, TW_EXTIMAGEINFO** out) {
    if (out) *out = nullptr;
    if (!source || !out) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t bytes = ExtImageInfoRecordBytes(source->NumInfos);
    auto* copy = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GMEM_FIXED, bytes));
    if (!copy) return 0;
    // This copies the handle values too, so for a moment both records name the same blocks. The
    // next loop empties them in the copy; without it a failure below would free the source's
    // blocks.
    std::memcpy(copy, source, bytes);
    // Handle-held entries start empty so that a partial copy releases exactly.
    for (TW_UINT32 i = 0; i < copy->NumInfos; ++i)
        if (IsExtImageInfoByHandle(copy->Info[i])) copy->Info[i].Item = 0;
    for (TW_UINT32 i = 0; i < copy->NumInfos; ++i) {
        const TW_INFO& from = source->Info[i];
        // A handle-held entry without a handle (a list with no values) has
        // nothing to copy: its copy holds no handle either.
        if (!IsExtImageInfoByHandle(from) || from.ReturnCode != TWRC_SUCCESS || !from.Item) continue;
        auto* fromHandle = reinterpret_cast<plat::HGLOBAL>(from.Item);
        // A TWTY_HANDLE entry names a block of unknown content, so its length comes from the
        // block; for other types item size times count is the length.
        const size_t size = from.ItemType == TWTY_HANDLE ? plat::GlobalSize(fromHandle) : EntryBytes(from);
        plat::HGLOBAL block = plat::GlobalAlloc(plat::GPTR, size);
        const void* src = block && fromHandle ? plat::GlobalLock(fromHandle) : nullptr;
        void* dst = src ? plat::GlobalLock(block) : nullptr;
        if (!dst) {
            // The error is read before the clean-up calls, which could replace it, and is set
            // again after them.
            const plat::DWORD error = block ? plat::GetLastError() : plat::DWORD{plat::ERROR_NOT_ENOUGH_MEMORY};
            if (src) plat::GlobalUnlock(fromHandle);
            if (block) plat::GlobalFree(block);
            clearExtImageInfo(&copy);
            plat::SetLastError(error ? error : plat::ERROR_INVALID_HANDLE);
            return 0;
        }
        std::memcpy(dst, src, size);
        plat::GlobalUnlock(block);
        plat::GlobalUnlock(fromHandle);
        // Stored after the block is filled and unlocked, so clearExtImageInfo finds in the copy
        // just finished blocks or 0.
        copy->Info[i].Item = reinterpret_cast<TW_UINTPTR>(block);
    }
    *out = copy;
    return 1;
}

bool MoveExtImageInfoToApplication(TW_EXTIMAGEINFO* record) {
    if (!record) return false;
    bool ok = true;
    for (TW_UINT32 i = 0; i < record->NumInfos; ++i) {
        TW_INFO& info = record->Info[i];
        if (!IsExtImageInfoByHandle(info) || info.ReturnCode != TWRC_SUCCESS || !info.Item) continue;
        auto* own = reinterpret_cast<plat::HGLOBAL>(info.Item);
        // Emptied before the move is tried: a failed entry then stays 0, and the roll-back below
        // skips it.
        info.Item = 0;
        const size_t size = plat::GlobalSize(own);
        // After the first failure nothing more is locked or copied, but the loop goes on so that
        // the remaining source blocks are still freed.
        const void* src = ok ? plat::GlobalLock(own) : nullptr;
        // _DSM_Alloc takes a 32-bit size, so a larger block counts as a failure instead of being
        // cut short.
        TW_HANDLE copy = src && size <= 0xFFFFFFFFu ? _DSM_Alloc(static_cast<TW_UINT32>(size)) : nullptr;
        void* dst = copy ? _DSM_LockMemory(copy) : nullptr;
        if (dst) {
            std::memcpy(dst, src, size);
            _DSM_UnlockMemory(copy);
            info.Item = reinterpret_cast<TW_UINTPTR>(copy);
        } else {
            if (copy) _DSM_Free(copy);
            ok = false;
        }
        if (src) plat::GlobalUnlock(own);
        plat::GlobalFree(own);
    }
    if (ok) return true;
    // Nothing half-given: the entries moved before the failure go back too.
    for (TW_UINT32 i = 0; i < record->NumInfos; ++i) {
        TW_INFO& info = record->Info[i];
        if (!IsExtImageInfoByHandle(info) || info.ReturnCode != TWRC_SUCCESS || !info.Item) continue;
        // The first loop has replaced or emptied these entries, so what is left here came from
        // _DSM_Alloc and must go back through _DSM_Free, not GlobalFree.
        _DSM_Free(reinterpret_cast<TW_HANDLE>(info.Item));
        info.Item = 0;
    }
    return false;
}
