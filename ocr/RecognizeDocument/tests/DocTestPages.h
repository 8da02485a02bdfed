// Small drawing helpers of the document-flow tests: a 24-bit colour page
// (rows in storage order, top row first) with its 1-bit ink plane, and
// layout trees built with the engine's allocator.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

namespace doctest_pages {

// Draws test pages in memory and builds layout nodes with blocks attached. Fill and Ring colour
// pixels through Set and mark ink pixels at the same place through Ink, so the ink plane is the
// known truth that results can be compared with. Image hands out a view of that plane. NewNode and
// AddBlock return zero-filled records, which the caller links further and releases.
struct ColourPage {
    // Rows are padded to 4 bytes: 5 pixels need 15 colour bytes and take 16, while 33 ink bits
    // take 8 bytes.
    int w, h, stride, ink_bytes, dpi;
    std::vector<uint8_t> dib;
    std::vector<uint8_t> ink;
    ColourPage(int width, int height, uint32_t paper = 0xFFFFFF, int res = 300)
        : w(width), h(height), stride((3 * width + 3) & ~3), ink_bytes((width + 31) / 32 * 4), dpi(res) {
        dib.assign(40 + static_cast<size_t>(stride) * h, 0);
        // The height goes in positive although row 0 is the top one; tests that need standard DIB
        // order flip the rows or store a negative height.
        const int32_t v[] = {40, w, h};
        std::memcpy(dib.data(), v, sizeof v);
        const uint16_t planes = 1, bits = 24;
        std::memcpy(dib.data() + 12, &planes, 2);
        std::memcpy(dib.data() + 14, &bits, 2);
        const int32_t ppm = static_cast<int32_t>(res * 100 / 2.54 + 0.5);
        std::memcpy(dib.data() + 24, &ppm, 4);
        std::memcpy(dib.data() + 28, &ppm, 4);
        ink.assign(static_cast<size_t>(ink_bytes) * h, 0);
        Fill(0, 0, w - 1, h - 1, paper, false);
    }
    void Set(int x, int y, uint32_t rgb) {
        uint8_t* p = dib.data() + 40 + static_cast<size_t>(y) * stride + 3 * x;
        // A 24-bit DIB stores blue first, so 0xRRGGBB is written from its low byte up.
        p[0] = rgb & 0xFF, p[1] = rgb >> 8 & 0xFF, p[2] = rgb >> 16 & 0xFF;
    }
    // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1. Bits are only ever set, so a
    // later Fill without ink leaves old ink standing.
    void Ink(int x, int y) { ink[static_cast<size_t>(y) * ink_bytes + x / 8] |= 0x80 >> (x % 8); }
    void Fill(int x1, int y1, int x2, int y2, uint32_t rgb, bool is_ink) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                Set(x, y, rgb);
                if (is_ink) Ink(x, y);
            }
    }
    // A ring of ink of the colour, centre (cx, cy), radii r1 < r2.
    void Ring(int cx, int cy, int r1, int r2, uint32_t rgb) {
        for (int y = cy - r2; y <= cy + r2; ++y)
            for (int x = cx - r2; x <= cx + r2; ++x) {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Squared distances avoid a root; r1 = 0 gives a full disc.
                if (d >= r1 * r1 && d <= r2 * r2) {
                    Set(x, y, rgb);
                    Ink(x, y);
                }
            }
    }
    OcrBitImage Image(int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1) {
        if (x2 < 0) x2 = w - 1;
        if (y2 < 0) y2 = h - 1;
        // The view points into the ink vector, so the page must outlive it. Low halves hold dpi
        // and x, high halves row bytes and y.
        return OcrBitImage{static_cast<uint32_t>(dpi) | static_cast<uint32_t>(ink_bytes) << 16, static_cast<uint32_t>(h),
                           ink.data(), static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16,
                           static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16, nullptr, 0};
    }
};

inline DocNode* NewNode(OcrBox box, DocBlock* owner = nullptr) {
    auto* n = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    n->box = box;
    n->owner = owner;
    return n;
}

inline DocBlock* AddBlock(DocNode* node, uint32_t kind, OcrBox box) {
    auto* b = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    b->node = node;
    b->kind = kind;
    b->box = box;
    // The first call reallocates the null pointer left by zero-filling, which acts as a plain
    // allocation.
    node->blocks = static_cast<DocBlock**>(OCR_REALLOC(node->blocks, (node->block_count + 1) * sizeof(DocBlock*)));
    node->blocks[node->block_count++] = b;
    return b;
}

}  // namespace doctest_pages
