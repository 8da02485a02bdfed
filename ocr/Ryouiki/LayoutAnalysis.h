// Page layout analysis: one page image becomes a document structure whose
// blocks are the text blocks (also those found in figures and in reverse
// print), figures, cells and ruled and separator lines of the page, each
// with its kind, its box in page pixels and a writing-direction byte. 1-bit
// and colour pages take their own roads at a work scale of 400 dpi.
#pragma once

#include <cstdint>

struct ColorPageRecord;
struct DocumentStructure;

// The options record of the layout exports: only its mode byte is read.
struct LayoutOptions {
    uint8_t mode;  // must be 4
    uint8_t spare[3];
};

// Step flags of the analysis.
enum LayoutStepFlags : uint8_t {
    kLayoutPrepare = 1,
    kLayoutStep1 = 2,
    kLayoutStep2 = 4,
    kLayoutStep3 = 8,
    kLayoutAllSteps = 255,
};

// 0 with a new structure in *result (freed with free_document_structure);
// otherwise *result is null and the code says why: 0x6000E for a mode other
// than 4, 0x20001 when the structure cannot be had, 0x40008 for a page
// resolution out of range, 8 for a work image over 32767 pixels, 14 when
// the worker cannot be joined, or a step's code.
uint32_t ocr_layout_analysis(const ColorPageRecord* page, const LayoutOptions* options, DocumentStructure** result);

struct LayoutWork;
// The step bodies (for the thread start routine and the synchronous runs).
int layout_steps_binary(LayoutWork* work, uint8_t flags);
int layout_steps_colour(LayoutWork* work, uint8_t flags);
