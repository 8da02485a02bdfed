// Page DIBs: the device-independent bitmap of a native-transfer page in
// movable global memory (BITMAPINFOHEADER, palette, bottom-up rows with one
// spare row) and the 14-byte BITMAPFILEHEADER block beside it, with the
// palettes of each bit depth and the DIB helpers other code shares.
#pragma once

#include "platform/base/Types.h"
#include "vazazu/scanctl/transfer/DibFile.h"

// One page buffer.
struct PageDib {
    void* DibHandle = nullptr;         // header, palette, rows; null when no page is held
    void* FileHeaderHandle = nullptr;  // the page's 14-byte file header
    void* LockedDib = nullptr;         // locked address while the page is filled
    WORD ReadBits = 8;
    WORD BitCount = 8;
    WORD LineFactor = 1;
    WORD PlaneIndex = 0;
    WORD PlaneOrder[3] = {2, 1, 0};
    WORD PackedColor = 1;
    WORD PlaneMode = 0;
    LONG LineCursor = 0;
    WORD SampleBytes = 4;
};

// The DIB of the native transfer.
extern PageDib NativeXferDib;

// 1 when readBits is 0 or above 24 (record unchanged); else sets LineFactor,
// ReadBits and BitCount (1, 4, 8 or 24) and returns 0.
int SetPageBitDepth(WORD readBits, WORD lineFactor, PageDib& page);
// Allocates the file header and the DIB block for width x height (dibWidth 0
// or -1: the width); 0 on success, 1 when a block cannot be allocated (then
// neither block is held).
int AllocPageDib(PageDib& page, DWORD width, DWORD height, LONG dibWidth);
// Bytes of one DIB row.
DWORD GetDibLineBytes(DWORD width, WORD bitCount);
// Palette bytes of a 24-bit page of the settings in force (4 << ColorReduce, 0 for 0).
WORD GetPaletteBytes();
// Fills the palette that follows the header.
void BuildPageDibPalette(WORD readBits, const PageDib& page, BYTE* palette);
// Frees the DIB block of the native transfer when one is held.
void FreeNativeXferDib();
// The load-time reset of NativeXferDib (frees its file header).
void ResetNativeXferDib();

// Bit 0 set: the palette-size count of a 24-bit page is written even when
// ColorReduce is set. MSG_OPENDS sets 0x6B.
extern DWORD DibOptionFlags;
