// The text-line and character-box nodes of the recognition pipeline, built
// by the line builders and the engine's line tools. Nodes are linked through
// `next` and are also laid out as one array in list order; the tools copy
// them whole.
#pragma once

#include <cstdint>

// One character box of a line: origin and size.
struct CharBoxNode {
    CharBoxNode* next;
    uint32_t word;
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    uint16_t results[6];  // result words of the recognition stages
};

// One text line: its box, its characters and its number.
struct TextLineNode {
    TextLineNode* next;
    int16_t direction;  // kVerticalLine for vertical writing, other values horizontal
    int16_t x1;         // inclusive box
    int16_t y1;
    int16_t x2;
    int16_t y2;
    int16_t spare;
    CharBoxNode* chars;
    void* lattice;  // the line's candidate lattice (recognition stages)
    int16_t charCount;
    uint16_t stage[15];  // words of the recognition stages
    int32_t lineNumber;  // bit 15 carries a flag of the line list
    uint32_t reserved;
    void* later[2];  // used by later stages
};

inline constexpr int16_t kVerticalLine = 2;
