// Image buffers over named page-file mappings.
#include "vazazu/scanctl/transfer/ImageBuffer.h"

#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kDefaultMappingSize = 65536;
constexpr char kMappingKey[] = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Mapping";

DWORD RowBytes(LONG width, int depth, int channels) {
    const uint64_t bits = static_cast<uint64_t>(std::max<LONG>(width, 0)) * depth * channels;
    return static_cast<DWORD>((bits + 31) / 32 * 4);
}

}  // namespace

CIplFunc::~CIplFunc() { CloseImageBuffer(this); }

CIplFunc* CreateImageBuffer(int kind, LONG width, LONG length, int colourKind, int bits, BYTE mark) {
    auto* b = new (std::nothrow) CIplFunc;
    if (b == nullptr) return nullptr;
    b->Kind = kind;
    b->Mark = mark;
    b->Granularity = plat::kAllocationGranularity;
    b->ViewSize = plat::kAllocationGranularity;
    b->Header.nSize = kIplHeaderSize;
    const int channels = colourKind == kColourRgb ? 3 : 1;
    if (channels == 3) std::memcpy(b->Header.colorModel, "RGB", 4);
    SetImageBufferGeometry(0, *b, width, length, bits, channels);
    return b;
}

CIplFunc* NewImageBuffer(int mark, LONG lines, int bits, LONG width) {
    const BYTE m = mark == -1 ? 0 : static_cast<BYTE>(mark);
    switch (bits) {
    case 1:
    case 4:
    case 8: return CreateImageBuffer(0, width, lines, kColourGray, bits, m);
    case 24: return CreateImageBuffer(6, width, lines, kColourRgb, 8, m);
    default: return nullptr;
    }
}

void CloseImageBuffer(CIplFunc* buffer) {
    if (buffer == nullptr || buffer->Mapping == nullptr) return;
    plat::CloseHandle(buffer->Mapping);
    buffer->Mapping = nullptr;
    buffer->MappingBytes = 0;
}

void FreeImageBuffer(CIplFunc* buffer) { delete buffer; }

DWORD ViewSizeFor(DWORD mappingSize, DWORD granularity) {
    if (granularity == 0) return mappingSize;
    if (mappingSize < granularity) return granularity;
    return mappingSize / granularity * granularity;
}

DWORD ReadMappingSize() {
    return plat::RegReadDword(plat::HKEY_USERS, kMappingKey, "MappingSize", kDefaultMappingSize);
}

int CreatePageMapping(DWORD size, CIplFunc* buffer, DWORD viewSize) {
    if (buffer == nullptr || size == 0) return 0;
    CloseImageBuffer(buffer);
    std::snprintf(buffer->MappingName, sizeof buffer->MappingName, buffer->Side == 1 ? "mfui_F_%x_%x" : "mfui_B_%x_%x",
                  static_cast<unsigned>(plat::GetCurrentProcessId()),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer)));
    void* m = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, size,
                                      buffer->MappingName);
    if (m == nullptr) return 0;
    buffer->Mapping = m;
    buffer->MappingBytes = size;
    buffer->Granularity = plat::kAllocationGranularity;
    buffer->ViewSize = ViewSizeFor(viewSize, buffer->Granularity);
    return 1;
}

MappedView::MappedView(const CIplFunc& buffer, DWORD offset, DWORD bytes) {
    if (buffer.Mapping == nullptr || bytes == 0 || uint64_t(offset) + bytes > buffer.MappingBytes) return;
    const DWORD g = buffer.Granularity ? buffer.Granularity : plat::kAllocationGranularity;
    const DWORD start = offset / g * g;
    base_ = plat::MapViewOfFile(buffer.Mapping, plat::FILE_MAP_WRITE | plat::FILE_MAP_READ, 0, start,
                                offset - start + bytes);
    if (base_ != nullptr) at_ = static_cast<BYTE*>(base_) + (offset - start);
}

MappedView::~MappedView() {
    if (base_ != nullptr) plat::UnmapViewOfFile(base_);
}

namespace {

// Walks [offset, offset+count) of the mapping in views of the buffer's view
// size, calling step(view, done, n) for each piece.
template <class Step>
int ForEachView(const CIplFunc& buffer, DWORD offset, DWORD count, Step step) {
    if (uint64_t(offset) + count > buffer.MappingBytes) return 0;
    const DWORD view = buffer.ViewSize ? buffer.ViewSize : plat::kAllocationGranularity;
    DWORD done = 0;
    while (done < count) {
        const DWORD at = offset + done;
        // A piece ends at the end of the view that holds `at`.
        const DWORD viewStart = at / view * view;
        const DWORD n = std::min(count - done, viewStart + view - at);
        MappedView v(buffer, at, n);
        if (!v) return 0;
        step(v.Data(), done, n);
        done += n;
    }
    return 1;
}

}  // namespace

int ReadMappedImage(const CIplFunc& buffer, DWORD offset, BYTE* destination, DWORD count) {
    return ForEachView(buffer, offset, count,
                       [&](BYTE* v, DWORD done, DWORD n) { std::memcpy(destination + done, v, n); });
}

int WriteMappedImage(CIplFunc& buffer, DWORD offset, const BYTE* source, DWORD count) {
    return ForEachView(buffer, offset, count, [&](BYTE* v, DWORD done, DWORD n) { std::memcpy(v, source + done, n); });
}

int FillMappedImage(CIplFunc& buffer, BYTE value, DWORD count) {
    return ForEachView(buffer, 0, count, [&](BYTE* v, DWORD, DWORD n) { std::memset(v, value, n); });
}

void SetImageBufferGeometry(DWORD bytes, CIplFunc& buffer, LONG width, LONG length, int depth, int channels) {
    IplImageHeader& h = buffer.Header;
    h.nChannels = channels;
    h.depth = depth;
    std::memcpy(h.colorModel, channels == 3 ? "RGB" : "GRAY", 4);
    h.width = width;
    h.height = length;
    h.widthStep = static_cast<int32_t>(RowBytes(width, depth, channels));
    const uint64_t size = uint64_t(h.widthStep) * static_cast<DWORD>(std::max<LONG>(length, 0));
    h.imageSize = static_cast<int32_t>(bytes != 0 ? bytes : std::min<uint64_t>(size, 0x7FFFFFFF));
}

int CopyImageBuffer(const CIplFunc& source, CIplFunc& destination) {
    const DWORD bytes = static_cast<DWORD>(std::max(source.Header.imageSize, 0));
    if (source.Mapping == nullptr || bytes > source.MappingBytes) return 0;
    if (destination.Mapping == nullptr || destination.MappingBytes < bytes) {
        if (!CreatePageMapping(std::max<DWORD>(bytes, 1), &destination,
                               destination.ViewSize ? destination.ViewSize : source.ViewSize))
            return 0;
    }
    const DWORD view = source.ViewSize ? source.ViewSize : plat::kAllocationGranularity;
    for (DWORD at = 0; at < bytes; at += view) {
        const DWORD n = std::min(view, bytes - at);
        MappedView from(source, at, n);
        MappedView to(destination, at, n);
        if (!from || !to) return 0;
        std::memcpy(to.Data(), from.Data(), n);
    }
    IplImageHeader h = source.Header;
    h.imageData = nullptr;
    destination.Header = h;
    return 1;
}

int SetJpegFrameHeight(CIplFunc& buffer, DWORD lines) {
    const DWORD size = std::min<DWORD>(static_cast<DWORD>(std::max(buffer.Header.imageSize, 0)), buffer.MappingBytes);
    auto byteAt = [&](DWORD at, BYTE* out) { return at < size && ReadMappedImage(buffer, at, out, 1) == 1; };
    BYTE b0 = 0, b1 = 0;
    if (!byteAt(0, &b0) || !byteAt(1, &b1) || b0 != 0xFF || b1 != 0xD8) return 0;
    DWORD at = 2;
    for (;;) {
        BYTE m0 = 0, m1 = 0;
        if (!byteAt(at, &m0) || !byteAt(at + 1, &m1) || m0 != 0xFF) return 0;
        if (m1 == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (m1 == 0xD9 || m1 == 0xDA) return 0;  // image end, or scan data before any frame header
        BYTE l0 = 0, l1 = 0;
        if (!byteAt(at + 2, &l0) || !byteAt(at + 3, &l1)) return 0;
        const DWORD length = DWORD(l0) << 8 | l1;
        if (length < 2) return 0;
        if (m1 == 0xC0) {
            // Length (2), precision (1), then the number of lines.
            if (length < 8 || at + 7 > size) return 0;
            const BYTE field[2] = {static_cast<BYTE>(lines >> 8), static_cast<BYTE>(lines)};
            return WriteMappedImage(buffer, at + 5, field, 2);
        }
        at += 2 + length;
    }
}
