// One page of a native transfer read from the device into the page's DIB,
// strip by strip, bottom row first, and the small read routines around it.
#pragma once

#include "platform/base/Types.h"

struct PageDib;

// The page-read state (process-wide).
struct PageReadState {
    void* bufferHandle = nullptr;  // the read buffer (global memory)
    BYTE* buffer = nullptr;
    DWORD bufferSize = 0;
    DWORD stride = 0;
    DWORD totalRows = 0;
    DWORD rowsDone = 0;
    DWORD rowsPerRead = 0;
    DWORD rowsRemaining = 0;
    BYTE* writePos = nullptr;
    DWORD pageComplete = 0;
    DWORD colorFormat = 0;  // the page's colour-format word
    DWORD emptyReads = 0;
};
PageReadState& PageRead();

// The read buffer's size when the support library cannot say (escape 3
// unanswered): this many rows of the page.
inline constexpr DWORD kFallbackBufferRows = 64;

// Bytes per DIB row for a page width and bit count (a multiple of 4);
// autoSize non-zero takes the plain form for every bit count.
DWORD PageRowStride(DWORD width, WORD bits, bool autoSize);

// Copies count rows of `stride` bytes from src to dst, each next row one
// stride lower in memory (bottom-up DIB).
void CopyRowsDown(BYTE* dst, const BYTE* src, DWORD count, DWORD stride);
// The routines of the page record: rows of the bitmap's own stride, and
// rows of the current stride at the write position. Neither moves it.
void CopyRowsBottomUp(const PageDib& page, BYTE* dst, const BYTE* src, DWORD count);
void CopyRowsAtCursor(DWORD count, const BYTE* src);

// One strip of the current page through the image reader: up to `length`
// bytes of rows padded to `rowBytes` into `buffer`; a length of 0 reads and
// converts the whole image first (the page, or the next half of a split
// page). Without an image reader the device's bytes are read as they come
// (rows of the device's own size). The
// read status: 0 more follows, 8 the page ends, else the device's code.
WORD ReadMemXferStrip(void* buffer, DWORD length, DWORD rowBytes, DWORD* delivered);
// Reads up to `length` bytes of the device's page data as they come (no
// reader, no row layout): for dropping what a page still holds.
WORD ReadDeviceStrip(void* buffer, DWORD length, DWORD* delivered);
// Whether the page's size must be known before its first row is handed
// out (size detection while reading, hardware rotation, a split page, the
// read-depth escape, the carrier-sheet modes): the page is then read whole.
bool PageSizeNeededFirst();
// The software JPEG compression of option 5 at the transfer: the option is
// installed and the front side's transfer compression is JPEG. The page
// must be read whole before its first strip goes out.
bool IsOption5ProcessingUsed();

// Reads the current page into page (the native transfer's DIB). 0 complete,
// 8 ended early (missing rows filled), 0xFFFF cancelled, 11 the RAM-cache
// front option ended it, 265 no memory, 293 too many empty reads, or the
// device status of a read.
WORD ReadPageLoop(PageDib& page);

// Prepares the read-pixel record for the next page; 0.
WORD PrepareReadInfo(int force);
// Reads and drops the rest of the current page's data.
void DiscardPendingData();
// Reads and drops rows still missing; the last status.
WORD DiscardRemainingRows(DWORD maxBytes, DWORD rowBytes, DWORD rowsPerRead, int compressed, void* buffer,
                          DWORD rowsToDiscard);
// Sends the buffered-read mode select; its result, or 0 when none is sent.
WORD SetBufferReadMode();
