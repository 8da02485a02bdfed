// Horizontal lines cut into characters by the outside character cutter
// (Q9CUFOOT), each piece recognised by the single-character export, the
// lines' boxes and candidates replaced by the result.
#pragma once

#include "ocr/LineCut/CutterRequest.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct TextLineNode;

// One line handed to the cutter: its corners, its image, zero words.
struct LineImageEntry {
    int16_t corners[8];  // x1 y1, x2 y1, x1 y2, x2 y2
    CutterImageDesc image;
    uint8_t zero[8];
};

// The lines' images, owned by the calling export. mode: 2 horizontal lines
// cut, 3 vertical (not cut), 1 any other direction (not cut).
struct CharCutList {
    LineImageEntry* entries;
    uint16_t count;
    uint16_t mode;
};

// What the cutter is asked per line.
struct CharCutRequest {
    int16_t corners[8];
    uint16_t reserved[2];
    uint16_t zero;
    uint16_t params[4];
    uint16_t mode;
    const CutterImageDesc* image;
    const uint16_t* list;
    uint16_t list_count;
};

// One character the cutter delivers (the fields read here).
struct CutCharRecord {
    int16_t x, y;           // page position of its image
    const uint8_t* pixels;  // height x bytes_per_row
    int16_t width, height;
    int16_t bytes_per_row;
    int16_t swapped;  // 1: each pair of bytes stored swapped
    uint8_t unread[20];
    int16_t box_x1, box_y1, box_x2, box_y2;  // the glyph's box, page coordinates, within its image
    uint8_t unread2[24];
};

struct CharCutResult {
    CutCharRecord* chars;
    uint16_t count;
};

using CharCutFn = int (*)(const CharCutRequest* request, CharCutResult* result);
using CharCutFreeFn = void (*)(CharCutResult* result);

// True when the text call's words allow the cutter: low byte of the first
// 0 or 2, bits 0x0C000000 of the second clear.
bool lcut_mode_allowed(uint32_t mode, uint32_t category);

// Cuts the lines (horizontal text only) and recognises the pieces: 1 when the
// lines took the cutter's boxes and candidates, else 0 with the reason in
// *status (0x3FFFF no cutter or not horizontal, 0x30003 no line, 0x30001 out
// of memory, or the cutter's or the recogniser's code); the lines are left
// as they were on failure. The entry array stays in `list` until lcut_free_result.
int lcut_recognize_line(const OcrBitImage& image, uint32_t mode, uint32_t category, uint32_t language,
                        void* callback, TextLineNode* lines, int direction, const uint8_t* window, int width,
                        int rows, int row_bytes, void* options, void* list, int* status);
// Frees the line images and the entry array. Always 0.
int lcut_free_result(CharCutList* list);
