// Page DIBs and global-memory buffers.
#include "vazazu/scanctl/transfer/PageDib.h"

#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"
#include "platform/base/ByteOrder.h"

#include <cstdio>
#include <cstring>

// Builds the in-memory bitmap of a page: SetPageBitDepth fixes the pixel depth, then AllocPageDib
// sizes and allocates the blocks, writes both headers and has BuildPageDibPalette fill the
// colours. Resolution and colour reduction come from the current multi-image slot or from the
// working record, depending on the output mode. The blocks are unlocked again on return, so
// whoever fills the rows must lock the DIB first.
PageDib NativeXferDib;
// Only bit 0 is tested here, and it is set in 0x6B, so by default the palette count is computed
// for single-image output even with ColorReduce set.
DWORD DibOptionFlags = 0x6B;

namespace {

using plat::Put16;
using plat::Put32;

constexpr DWORD kPageDibInfoHeaderSize = 40;
constexpr DWORD kFileHeaderSize = 14;

// Output codes 0 and 22 use the working record; other codes use the multi-image slots.
bool MultiImageOutput() {
    const WORD c = GetImageOutputMode() & kOutputModeCodeMask;
    return c != 0 && c != 22;
}

// The record in force: the current multi-image slot or the working record.
const ImageSlotParam& SettingsInForce() {
    if (MultiImageOutput()) {
        const LONG slot = MultiImageParam.CurrentSlot;
        // A slot number outside 0 to 3 falls back to slot 0 instead of indexing past the array.
        return MultiImageParam.Slot[slot >= 0 && slot < 4 ? slot : 0];
    }
    return WorkingParam;
}
// Must pick the same slot as SettingsInForce, because GetReadBitDepth is given the two records as
// a pair.
const ImageSlotParamEx& ExtensionInForce() {
    if (MultiImageOutput()) {
        const LONG slot = MultiImageParam.CurrentSlot;
        return MultiImageParam.SlotEx[slot >= 0 && slot < 4 ? slot : 0];
    }
    return WorkingParamEx;
}

// Four bytes per entry: 8, 64 or 1024 bytes for 1, 4 or 8 bits. Other depths take their size from
// ColorReduce.
DWORD PaletteBytesOf(const PageDib& page) {
    if (page.BitCount == 1 || page.BitCount == 4 || page.BitCount == 8) return 4u << page.BitCount;
    return GetPaletteBytes();
}

// Entries are stored in the bitmap order blue, green, red, reserved.
void SetEntry(BYTE* palette, DWORD index, BYTE blue, BYTE green, BYTE red) {
    BYTE* e = palette + 4 * index;
    e[0] = blue, e[1] = green, e[2] = red, e[3] = 0;
}

}  // namespace

int SetPageBitDepth(WORD readBits, WORD lineFactor, PageDib& page) {
    if (readBits == 0 || readBits > 24) return 1;
    page.LineFactor = lineFactor;
    page.ReadBits = readBits;
    // Rounds up to a depth a bitmap can have: 6 becomes 8 and 9 becomes 24. ReadBits keeps the
    // original value, which the palette needs.
    page.BitCount = readBits == 1 ? 1 : readBits <= 4 ? 4 : readBits <= 8 ? 8 : 24;
    return 0;
}

// Rows are padded to whole 4-byte units: 2481 pixels at 1 bit need 78 units, or 312 bytes.
DWORD GetDibLineBytes(DWORD width, WORD bitCount) {
    switch (bitCount) {
    case 1: return 4 * ((width + 31) / 32);
    case 4: return 4 * ((width + 7) / 8);
    case 8: return 4 * ((width + 3) / 4);
    default: return 12 * ((width + 3) / 4);
    }
}

WORD GetPaletteBytes() {
    const WORD reduce = SettingsInForce().ColorReduce;
    if (reduce == 0 || reduce > 8) return 0;
    return static_cast<WORD>(4u << reduce);
}

// The caller provides room for all entries of the page's BitCount. Grey palettes return early;
// packed-colour ones are built from the index bits and may then be overwritten for ColorReduce 8
// or 4.
void BuildPageDibPalette(WORD r, const PageDib& page, BYTE* palette) {
    if (page.BitCount == 24) return;
    const WORD flavor = CapabilityValues().PixelFlavor;
    if (page.PackedColor != 1) {
        if (page.BitCount == 1) {
            // Chocolate makes entry 0 black and entry 1 white; the other flavor swaps them.
            const BYTE first = flavor == TWPF_CHOCOLATE ? 0 : 255;
            SetEntry(palette, 0, first, first, first);
            SetEntry(palette, 1, 255 - first, 255 - first, 255 - first);
        } else if (r == 4 || page.BitCount == 4) {
            // A 4-bit page has room for 16 entries only, whatever its read depth.
            for (DWORD k = 0; k < 16; ++k) {
                const BYTE v = static_cast<BYTE>(k * 255 / 15);
                SetEntry(palette, k, v, v, v);
            }
        } else {
            for (DWORD k = 0; k < 256; ++k) {
                const BYTE v = static_cast<BYTE>(flavor == 1 ? 255 - k : k);
                SetEntry(palette, k, v, v, v);
            }
        }
        return;
    }
    // c is the number of bits per colour in the read value, d the same in the page's index, and s
    // moves a component to the top of its byte. For 8 bits c is 2 and s is 6, so components are 0,
    // 64, 128 or 192.
    const DWORD c = r / 3, mask = (1u << c) - 1, s = 8 - c;
    const DWORD d = page.BitCount / 3, dmask = (1u << d) - 1;
    DWORD i = 0;
    const DWORD entries = 1u << page.BitCount;
    for (DWORD j = 0; j < entries; ++j) {
        // A page index can be wider than the read value: with 6 read bits on an 8-bit page the
        // colours start over at entry 64.
        if (i >= (1u << r)) i = 0;
        DWORD target = j;
        if (page.LineFactor == 1) {
            const DWORD field[3] = {(j >> (2 * d)) & dmask, (j >> d) & dmask, j & dmask};
            // The plane order is rotated by PlaneIndex, and the modulo keeps each field number
            // within 0 to 2. With order 2, 1, 0, index 0 and d = 2, colour 1 (blue 64) lands in
            // entry 16.
            const WORD pi = page.PlaneIndex;
            auto order = [&](int k) { return page.PlaneOrder[(pi + k) % 3] % 3; };
            target = field[order(0)] << (2 * d) | field[order(1)] << d | field[order(2)];
        }
        if (target < entries)
            SetEntry(palette, target, static_cast<BYTE>((i & mask) << s), static_cast<BYTE>(((i >> c) & mask) << s),
                     static_cast<BYTE>(((i >> (2 * c)) & mask) << s));
        ++i;
    }
    const WORD reduce = SettingsInForce().ColorReduce;
    // Replaces the whole palette with 2 bits blue, 3 green and 3 red. Index 37 gives blue 85,
    // green 36 and red 36.
    if (reduce == 8 && entries >= 256) {
        for (DWORD k = 0; k < 256; ++k)
            SetEntry(palette, k, static_cast<BYTE>((k & 3) * 255 / 3), static_cast<BYTE>(((k >> 2) & 7) * 255 / 7),
                     static_cast<BYTE>(((k >> 5) & 7) * 255 / 7));
    } else if (reduce == 4 && entries >= 8) {
        // Bits 0, 1 and 2 switch blue, green and red fully on, so entry 5 is blue plus red.
        // Entries from 8 on keep what the loop above wrote.
        for (DWORD k = 0; k < 8; ++k)
            SetEntry(palette, k, (k & 1) ? 255 : 0, (k & 2) ? 255 : 0, (k & 4) ? 255 : 0);
    }
}

// An earlier file header is freed here, but DibHandle is simply replaced, so the caller must have
// released or handed over the previous DIB block. dibWidth goes only into the header; the row size
// follows `width`.
int AllocPageDib(PageDib& page, DWORD width, DWORD height, LONG dibWidth) {
    const DWORD P = PaletteBytesOf(page);
    if (dibWidth == 0 || dibWidth == -1) dibWidth = static_cast<LONG>(width);
    if (page.FileHeaderHandle) plat::GlobalFree(page.FileHeaderHandle);
    page.FileHeaderHandle = plat::GlobalAlloc(plat::GMEM_MOVEABLE, kFileHeaderSize);
    if (!page.FileHeaderHandle) return 1;
    const DWORD line = GetDibLineBytes(width, page.BitCount);
    auto* fh = static_cast<BYTE*>(plat::GlobalLock(page.FileHeaderHandle));
    Put16(fh, 0x4D42);
    // The file size counts both headers (54 bytes), the palette and the real rows, but not the
    // spare row.
    Put32(fh + 2, line * height + P + 54);
    Put16(fh + 6, 0);
    Put16(fh + 8, 0);
    Put32(fh + 10, P + 54);
    // Computed in 64 bits so that a block beyond 32 bits is refused below rather than wrapped to a
    // small one. 2480 x 3508 at 8 bits needs 3509 rows of 2480 bytes plus 1064, or 8703384 bytes.
    const uint64_t bytes = uint64_t{height + 1} * line + P + kPageDibInfoHeaderSize;
    // GHND also zeroes the block, so rows and palette entries not yet written read as 0.
    page.DibHandle = bytes > 0xFFFFFFFFu ? nullptr : plat::GlobalAlloc(plat::GHND, static_cast<size_t>(bytes));
    if (!page.DibHandle) {
        plat::GlobalUnlock(page.FileHeaderHandle);
        plat::GlobalFree(page.FileHeaderHandle);
        page.FileHeaderHandle = nullptr;
        return 1;
    }
    auto* h = static_cast<BYTE*>(plat::GlobalLock(page.DibHandle));
    const ImageSlotParam& settings = SettingsInForce();
    Put32(h, kPageDibInfoHeaderSize);
    Put32(h + 4, static_cast<DWORD>(dibWidth));
    Put32(h + 8, height);
    Put16(h + 12, 1);
    Put16(h + 14, page.BitCount);
    Put32(h + 16, 0);
    Put32(h + 20, height * line);
    // Converts dots per inch to pixels per metre, rounding down: 300 gives 11811.
    Put32(h + 24, settings.XResolution * 10000u / 254u);
    Put32(h + 28, settings.YResolution * 10000u / 254u);
    DWORD used = 0;
    if (MultiImageOutput()) {
        if (settings.ColorReduce == 0 && P != 0) used = 1u << GetReadBitDepth(ExtensionInForce(), nullptr, 0, settings);
    } else if (P != 0 && ((DibOptionFlags & 0x1) != 0 || WorkingParam.ColorReduce == 0)) {
        const WORD depth = GetReadBitDepth(WorkingParamEx, nullptr, 0, WorkingParam);
        used = depth < 32 ? 1u << depth : 0;
    }
    // A count beyond the palette written would point past it: cut to what P holds.
    if (used > P / 4) used = P / 4;
    // With a 24-bit page and ColorReduce 4 the palette has 64 bytes, so a count of 1 << 24 is cut
    // to 16. A count of 0 stands for the full number of the bit depth.
    Put32(h + 32, used);
    Put32(h + 36, 0);
    BuildPageDibPalette(page.ReadBits, page, h + kPageDibInfoHeaderSize);
    if (page.LineFactor == 1 && page.PlaneMode < 256) page.PlaneMode = 0;
    if (page.PlaneMode != 0) {
        page.LineCursor = 0;
        page.PlaneIndex = 0;
    } else {
        page.LineCursor = static_cast<LONG>(height) - 1;
    }
    plat::GlobalUnlock(page.DibHandle);
    plat::GlobalUnlock(page.FileHeaderHandle);
    return 0;
}

// Clearing the handle makes a second call harmless. The file header and the other fields stay
// until ResetNativeXferDib.
void FreeNativeXferDib() {
    if (NativeXferDib.DibHandle != nullptr) plat::GlobalFree(NativeXferDib.DibHandle);
    NativeXferDib.DibHandle = nullptr;
}

// The DIB block must be freed or handed over before this, because its handle is forgotten when the
// record returns to its defaults.
void ResetNativeXferDib() {
    if (NativeXferDib.FileHeaderHandle) plat::GlobalFree(NativeXferDib.FileHeaderHandle);
    NativeXferDib = PageDib{};
}

