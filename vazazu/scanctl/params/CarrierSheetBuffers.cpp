// The side-image buffers of the carrier-sheet modes.
#include "vazazu/scanctl/params/CarrierSheetBuffers.h"

#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindow.h"

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The longest name built below is 24 characters (a 7-character prefix, two hex numbers of at most
// 8 digits and an underscore), so it is not cut short.
constexpr size_t kMaxMappingName = 64;

DWORD CarrierSheetBuffersCeilDiv(DWORD a, DWORD b) { return (a + b - 1) / b; }

// Releases the mapping of a record and clears its size.
void CloseMapping(SideImageBuffer& b) {
    // Each handle is tested on its own, so this also works on a record whose mapping failed
    // halfway, and a second call does nothing.
    if (b.view) plat::UnmapViewOfFile(b.view);
    if (b.mapping) plat::CloseHandle(b.mapping);
    b.view = nullptr;
    b.mapping = nullptr;
    b.mappedSize = 0;
}

// Names, creates, maps and fills the record's mapping; false on failure.
bool CreateMapping(SideImageBuffer& b, DWORD bytes) {
    char name[kMaxMappingName + 1];
    std::snprintf(name, sizeof name, b.side == 1 ? "mfui_F_%x_%x" : "mfui_B_%x_%x",
                  static_cast<unsigned>(plat::GetCurrentProcessId()),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&b)));
    b.mappingName = name;
    b.mapping = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, bytes, name);
    if (!b.mapping) return false;
    b.view = static_cast<BYTE*>(plat::MapViewOfFile(b.mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, bytes));
    if (!b.view) {
        CloseMapping(b);
        return false;
    }
    // The size is set only once the view exists, so a non-zero value means that many bytes can be
    // written through it.
    b.mappedSize = bytes;
    std::memset(b.view, b.mark, bytes);
    return true;
}

}  // namespace

// Rows are padded to 4 bytes: 2480 pixels need 312 bytes at 1 bit, 2480 at 8 bits and 7440 at 24
// bits.
DWORD SideImageBufferBytes(DWORD pixels, DWORD bitsPerPixel, DWORD lines) {
    DWORD row;
    switch (bitsPerPixel) {
    case 1: row = 4 * CarrierSheetBuffersCeilDiv(pixels, 32); break;
    case 8: row = 4 * CarrierSheetBuffersCeilDiv(pixels, 4); break;
    case 4: row = 4 * CarrierSheetBuffersCeilDiv(4 * pixels, 32); break;
    default: row = 12 * CarrierSheetBuffersCeilDiv(pixels, 4); break;
    }
    const uint64_t total = static_cast<uint64_t>(row) * lines;
    // A total that does not fit a DWORD becomes 0, which the allocation below treats as failure.
    return total > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(total);
}

int AllocateSideImageBuffers(SideImageBufferList& list, BYTE side) {
    ReadParamRecord window{};
    ComputeScanWindow(&window, 8);
    const DWORD pixels = window.PixelsPerLine;
    // The depth is worked back from the row size; with no pixels it stays 0 and the byte count
    // becomes 0 too.
    const DWORD bits = pixels ? window.BytesPerLine * 8 / pixels : 0;
    const DWORD bytes = SideImageBufferBytes(pixels, bits, window.Lines);
    if (bytes == 0) return 0;
    const int count = UsesDeviceJpeg() ? 5 : 4;
    for (int i = 0; i < count; ++i) {
        auto record = std::unique_ptr<SideImageBuffer>(new (std::nothrow) SideImageBuffer);
        if (!record) return 0;
        record->side = side;
        record->mark = side;
        record->width = pixels;
        record->length = window.Lines;
        // The reference is taken before the move empties `record`; it stays valid because the list
        // moves only pointers, not the buffers themselves.
        SideImageBuffer& b = *record;
        list.buffers.push_back(std::move(record));
        if (!CreateMapping(b, bytes)) return 0;
    }
    for (DWORD& c : list.counters) c = 0;
    return 1;
}

int FreeSideImageBuffers(SideImageBufferList& list) {
    // The record has no destructor that releases its mapping, so the mappings must be closed
    // before the list is cleared.
    for (auto& b : list.buffers) CloseMapping(*b);
    list.buffers.clear();
    list.buffers.shrink_to_fit();
    return 1;
}

// The record must not still be owned by a list, or it would be freed twice.
void DeleteImageBuffer(SideImageBuffer* record) {
    if (!record) return;
    CloseMapping(*record);
    delete record;
}
