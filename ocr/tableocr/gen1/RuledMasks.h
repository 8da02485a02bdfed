// The band masks of a table candidate: for every member label, the rows
// (columns) where a window of the member is dark enough to hold a
// horizontal (vertical) ruled line are copied from the noise-free page into
// the mask, so that only line-like bands remain for the run extraction.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LabelTables.h"

#include <cstdint>

// Where a member's own pixels come from: the nesting tables of the labelled
// page, or (when labelMap is set) the label map of the whole page.
struct MemberPixels {
    const LblInfo* info = nullptr;
    const LblNest* nest = nullptr;
    const LblSolo* solo = nullptr;
    int soloCount = 0;
    int nestCount = 0;
    const int32_t* labelMap = nullptr;
    int mapRowLength = 0;
};

// Horizontal bands of the members (labels[members[i]]) into mask, with band
// length L; scratch1 and scratch2 are page-sized. 0, or 10 when the profile
// array cannot be allocated (the mask is then untouched).
int SEL_mask_new(const int* members, int memberCount, const LblRect* labels, int L, const uint8_t* noiseFree,
                 uint8_t* mask, int pageWidth, const MemberPixels& source, uint8_t* scratch1, uint8_t* scratch2,
                 int pageHeight);
// The vertical twin: windows of L rows, bands of dark columns.
int SEL_mask_new_tate(const int* members, int memberCount, const LblRect* labels, int L, const uint8_t* noiseFree,
                      uint8_t* mask, int pageWidth, const MemberPixels& source, uint8_t* scratch1, uint8_t* scratch2,
                      int pageHeight);
